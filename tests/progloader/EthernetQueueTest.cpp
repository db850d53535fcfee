// The TCP command queue against a loopback server: one command outstanding, order kept, replies
// collected up to their zero byte however the segments fall, the reply time-out.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>

#include "platform/WinsockControl.h"
#include "progloader/Ethernet.h"
#include "progloader/modVeltrunic.h"

namespace {

// Answers each command (no terminator: one read is one command) through `answer`, which writes
// the reply bytes in the pieces it chooses.
class ScriptedDevice : public QObject {
  public:
    using Answer = std::function<void(QTcpSocket&, const std::string& command)>;
    // Listening without naming a port lets the system pick a free one, which port() then reports.
    // A null `answer` gives a device that records commands and stays silent.
    explicit ScriptedDevice(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            client_ = server_.nextPendingConnection();
            connect(client_, &QTcpSocket::readyRead, this, [this] {
                const QByteArray data = client_->readAll();
                const std::string command(data.constData(), static_cast<std::size_t>(data.size()));
                // Recorded before the answer runs, so a command still being answered, even by an
                // answer that waits, already counts.
                commands.push_back(command);
                if (answer_)
                    answer_(*client_, command);
            });
        });
    }
    int port() const { return server_.serverPort(); }
    QTcpSocket* client() { return client_; }
    std::vector<std::string> commands;

  private:
    QTcpServer server_;
    // Null until a connection has been accepted. The server is the socket's parent and deletes it.
    QTcpSocket* client_ = nullptr;
    Answer answer_;
};

// The length comes from the string, so zero bytes go out too. The flush sends each piece at once
// instead of letting Qt join it to the next.
void write(QTcpSocket& s, const std::string& bytes) {
    s.write(bytes.data(), static_cast<qint64>(bytes.size()));
    s.flush();
}

class EthernetQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        job = {};
        queue.ResetQueue();
        // As the upload run writes them: a reply that is not empty is a line, an empty one ends.
        queue.setUploadReply([this](const std::string& reply) {
            if (reply.empty())
                return false;
            upload += reply + "\r\n";
            return true;
        });
        // The byte count is ignored: the queue takes what has arrived from the socket itself.
        socket.DataArrival = [this](long) { queue.DataArrival(); };
    }
    void connectTo(ScriptedDevice& device) {
        job.DeviceIP = "127.0.0.1";
        job.LinkPort = device.port();
        ASSERT_EQ(queue.OpenEthernet(false), 1);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return socket.State() == platform::WinsockControl::sckConnected; }));
        // The client side can be connected before the server has handed over its socket, and tests
        // write through device.client().
        ASSERT_TRUE(QTest::qWaitFor([&] { return device.client() != nullptr; }));
    }
    // Runs sending steps as the timer would, until the queue stops; records what was outstanding.
    void runQueue(ScriptedDevice& device) {
        // qWaitFor calls the condition again and again and handles events in between, so replies
        // arrive between sending steps. Only a step that returns true has sent a command, so the
        // device can never have seen more commands than `steps`.
        int steps = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (queue.SendingStep())
                    ++steps;
                EXPECT_LE(static_cast<int>(device.commands.size()), steps);
                return !queue.running();
            },
            5000));
    }
    modVeltrunic::LoaderJob job;
    platform::WinsockControl socket;
    // Declared after job and socket, which it is built from, so it is destroyed before them.
    Ethernet::NetQueue queue{job, socket};
    std::string upload;
};

TEST_F(EthernetQueue, SendsOneAtATimeInOrder) {
    ScriptedDevice device([](QTcpSocket& s, const std::string&) { write(s, std::string("OK\0", 3)); });
    connectTo(device);
    queue.QueueFrom(Ethernet::kKindDownload, [](std::int32_t p) { return "SA" + std::to_string(p) + "=X"; });
    // The number is one past the last position: 4 sends positions 1, 2 and 3, hence SA1 to SA3.
    // Position 0 afterwards means the queue is at rest.
    queue.StartNetQueue(4);
    runQueue(device);
    EXPECT_EQ(device.commands, (std::vector<std::string>{"SA1=X", "SA2=X", "SA3=X"}));
    EXPECT_EQ(queue.position(), 0);
    EXPECT_EQ(upload, "");
}

TEST_F(EthernetQueue, UploadRepliesHowEverTheSegmentsFall) {
    struct Case {
        const char* name;
        std::function<void(QTcpSocket&, const std::string&)> answer;
    };
    auto reply = [](const std::string& command) { return "L" + command.substr(2); };
    const Case cases[] = {
        {"whole", [&](QTcpSocket& s, const std::string& c) { write(s, reply(c) + '\0'); }},
        {"split",
         [&](QTcpSocket& s, const std::string& c) {
             write(s, reply(c).substr(0, 1));
             // The wait runs the event loop, so the queue sees "L", then "1", then the zero byte
             // as separate arrivals and must join them into "L1".
             QTest::qWait(20);
             write(s, reply(c).substr(1));
             QTest::qWait(20);
             write(s, std::string(1, '\0'));
         }},
    };
    for (const Case& c : cases) {
        // Queue and job start afresh for each case; SetUp does not empty `upload`, so that is done
        // separately.
        SetUp();
        upload.clear();
        ScriptedDevice device([&](QTcpSocket& s, const std::string& command) {
            if (command == "SA3") {
                write(s, std::string(1, '\0'));  // nothing more: the upload ends here
            } else {
                c.answer(s, command);
            }
        });
        connectTo(device);
        // Positions count from 1 but device lines from 0, hence p - 1. Ten would allow nine
        // commands, yet the empty reply to SA3 ends the queue after four.
        queue.QueueFrom(Ethernet::kKindUpload, [](std::int32_t p) { return "SA" + std::to_string(p - 1); });
        queue.StartNetQueue(10);
        runQueue(device);
        EXPECT_EQ(upload, "L0\r\nL1\r\nL2\r\n") << c.name;
        EXPECT_EQ(device.commands.size(), 4u) << c.name;
        socket.Close();
    }
}

TEST_F(EthernetQueue, DataWithoutQueueIsDropped) {
    ScriptedDevice device(nullptr);
    connectTo(device);
    write(*device.client(), std::string("STRAY\0", 6));
    // Gives the stray bytes time to arrive while no queue runs. Were they kept, they would turn up
    // in `upload` ahead of "AB".
    QTest::qWait(50);
    queue.QueueFrom(Ethernet::kKindUpload, [](std::int32_t) { return "SA0"; });
    queue.StartNetQueue(2);
    ASSERT_TRUE(queue.SendingStep());
    // The reply may only be written once the command has arrived, or it would be stray data as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.commands.size() == 1; }));
    write(*device.client(), std::string("AB\0", 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.running(); }));
    EXPECT_EQ(upload, "AB\r\n");
}

TEST_F(EthernetQueue, SilentDeviceIsOverdue) {
    ScriptedDevice device(nullptr);
    connectTo(device);
    queue.QueueFrom(Ethernet::kKindDownload, [](std::int32_t) { return "SA0=X"; });
    queue.StartNetQueue(2);
    ASSERT_TRUE(queue.SendingStep());
    EXPECT_FALSE(queue.ReplyOverdue());
    EXPECT_FALSE(queue.SendingStep());  // no second command while one is outstanding
    // The two seconds on top are slack for a slow machine; the check just after sending shows that
    // the time-out does not fire early.
    EXPECT_TRUE(QTest::qWaitFor([this] { return queue.ReplyOverdue(); }, Ethernet::kReplyTimeoutMs + 2000));
}

// A queue with no position to send, or nothing to make its commands, does not run.
TEST_F(EthernetQueue, EmptyQueueDoesNotRun) {
    for (const bool withSource : {true, false}) {
        // Clears the command source of the first round, so the second really has none. With a
        // source, 1 leaves no position to send; without one, 2 leaves a single position but no
        // command for it.
        queue.ResetQueue();
        if (withSource)
            queue.QueueFrom(Ethernet::kKindDownload, [](std::int32_t) { return "SA0=X"; });
        queue.StartNetQueue(withSource ? 1 : 2);
        EXPECT_FALSE(queue.running()) << withSource;
        EXPECT_FALSE(queue.SendingStep()) << withSource;
    }
}

}  // namespace
