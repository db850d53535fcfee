/*
 * Connects the control to a loopback socket and checks when DataArrival is raised, what GetData
 * hands over and which state follows a failed connection. Bytes written by deviceSends on the
 * accepted socket reach the control through the Qt event loop, so the tests wait with qWaitFor or
 * qWait to let that loop run.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "platform/WinsockControl.h"

using platform::WinsockControl;

namespace {

// The control connected to a loopback server; the test plays the device on the server's side.
class WinsockLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { peer = server.nextPendingConnection(); });
        control.RemoteHost = "127.0.0.1";
        // listen was given no port, so the system chose a free one, known only after it succeeded.
        control.RemotePort = server.serverPort();
        control.Connect();
        // The control can be connected before the server has handed over its socket; deviceSends
        // needs both, as it writes through peer.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return control.State() == WinsockControl::sckConnected && peer; }));
    }

    void deviceSends(const char* bytes) {
        peer->write(bytes);
        peer->flush();
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    WinsockControl control;
};

TEST_F(WinsockLoopback, DataArrivingWhileTheHandlerRunsRaisesTheEventAgainAfterIt) {
    int calls = 0, depth = 0, deepest = 0;
    std::string got;
    control.DataArrival = [&](long) {
        ++calls;
        // Were the event raised again inside the handler's wait, depth would reach 2 and deepest
        // would keep that.
        deepest = std::max(deepest, ++depth);
        std::string data;
        control.GetData(data);
        got += data;
        if (calls == 1) {
            // The handler lets events run (a message box, a yield) while more data comes.
            deviceSends("second");
            QTest::qWait(100);
        }
        --depth;
    };
    deviceSends("first");
    EXPECT_TRUE(QTest::qWaitFor([&] { return got == "firstsecond"; }, 2000)) << got;
    EXPECT_EQ(deepest, 1) << "the event was entered again while it ran";
    EXPECT_EQ(calls, 2);
}

TEST_F(WinsockLoopback, DataLeftInTheControlArrivesWithTheNextData) {
    std::vector<long> announced;
    std::string got;
    bool take = false;
    control.DataArrival = [&](long bytesTotal) {
        announced.push_back(bytesTotal);
        if (take)
            control.GetData(got);
    };
    deviceSends("#01");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.empty(); }, 2000));
    // Leaves time for a wrongly repeated announcement to show up in the list.
    QTest::qWait(50);
    EXPECT_EQ(announced, std::vector<long>{3}) << "unread data is announced once, not over and over";
    take = true;
    deviceSends("OK");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty(); }, 2000));
    EXPECT_EQ(got, "#01OK");
    // The event announces all that is waiting, not just the new part: 3 unread bytes and 2 new
    // ones make 5.
    EXPECT_EQ(announced.back(), 5);
}

TEST(Winsock, CloseAfterAFailedConnectionGivesTheClosedState) {
    QTcpServer unused;  // a port that nobody listens on: bound, then released
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    unused.close();

    WinsockControl control;
    control.RemoteHost = "127.0.0.1";
    control.RemotePort = port;
    control.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.State() == WinsockControl::sckError; }, 2000))
        << control.State();
    control.Close();
    EXPECT_EQ(control.State(), WinsockControl::sckClosed);
}

}  // namespace
