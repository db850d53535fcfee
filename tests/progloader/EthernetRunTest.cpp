// Download, erase and upload over Ethernet against the simulator's TCP server on the loopback address:
// one command outstanding, the order kept, replies whole or split, refused and dropped connections,
// a silent device.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ModalWait.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "progloader/Initial.h"
#include "progloader/LoaderWindow.h"
#include "progloader/modVeltrunic.h"
#include "sim/Clock.h"
#include "sim/Fault.h"
#include "sim/HvDevice.h"
#include "sim/StoreDevice.h"
#include "sim/TcpServer.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Direction = sim::LoggedFrame::Direction;

// Runs whole loader jobs in the test process: run() writes the job file, Initial reads it and
// opens a window, and the window talks over a real socket to a simulated device behind
// sim::TcpServer. What happened is then read from three places: the result file in the temporary
// folder, the frame log and the device's stored lines. The log belongs to the fixture and keeps
// growing over several runs, so a test that counts commands clears it between runs. Faults are set
// on the device before the run they should hit.
class EthernetRun : public ::testing::Test {
  protected:
    // Runs one job against the server's port; `inside` acts in the window, which then runs until it
    // closes itself. However the run ended, the window has dropped its connection by then.
    void run(const std::string& operation, const std::string& model, int capacity, int port,
             const std::function<void(QDialog&)>& inside = {}) {
        const std::string job = "LIN:" + std::to_string(capacity) +
                                "\r\nCOM:ETHERNET\r\nIPA:127.0.0.1\r\nPOR:" + std::to_string(port) +
                                "\r\nDEV:01\r\nOPE:" + operation + "\r\nFIL:CompileOut.txt\r\nMOD:" + model +
                                "\r\n";
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/progloader_setup.txt", job));
        // Stays at -1 if no window opens, so the check at the end also fails for a job that never
        // got as far as its window.
        int socketLeft = -1;
        ui->onModal([&](QDialog& w) {
            if (inside)
                inside(w);
            loadertest::runUntilClosed(w);
            // Read inside the handler, while the window and its socket still exist. The cast
            // throws if the window is not a LoaderWindow.
            socketLeft = dynamic_cast<LoaderWindow&>(w).Winsock1.State();
        });
        // Returns only when the window has closed, so the result file can be read straight after
        // run().
        Initial().Form_Load();
        EXPECT_EQ(socketLeft, platform::WinsockControl::sckClosed) << operation << " left its socket";
    }
    void compiled(const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/CompileOut.txt", bytes));
    }
    std::string result(const std::string& name) {
        return platform::readFile(folder.path() + "/" + name).value_or("<none>");
    }
    // Every command got its reply before the next one went out.
    static void expectOneOutstanding(const sim::FrameLog& log) {
        // Starting from Out makes the first frame have to be a command. In, Out, In passes; In, In
        // fails at the second frame. An empty log passes, so tests check the commands as well.
        Direction last = Direction::Out;
        for (const auto& e : log.entries()) {
            EXPECT_NE(e.direction, last) << "two frames the same way in a row: " << e.bytes;
            last = e.direction;
        }
    }
    // A KVX-43 holding ten lines, which never answers `command`.
    std::shared_ptr<sim::StoreDevice> holdingTenLinesSilentOn(const std::string& command) {
        auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-43");
        for (int i = 0; i < 10; ++i)
            kvx->putLine(i, "L" + std::to_string(i));
        kvx->faults().add(sim::parseFault("silence:" + command));
        return kvx;
    }
    // In is the direction towards the device, so this leaves the commands in the order they
    // arrived, without the replies.
    static std::vector<std::string> commandsIn(const sim::FrameLog& log) {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e.direction == Direction::In)
                out.push_back(e.bytes);
        return out;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::shared_ptr<sim::SteadyClock> clock = std::make_shared<sim::SteadyClock>();
    std::shared_ptr<sim::FrameLog> log = std::make_shared<sim::FrameLog>();
};

// The program lines come first, then lines of six spaces up to and including `pageEnd`. With 10
// and 84 that is SA0 to SA9 with text and SA10 to SA84 blank, 85 commands in all.
std::vector<std::string> expectedDownload(int lines, int pageEnd) {
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i)
        out.push_back("SA" + std::to_string(i) + "=L" + std::to_string(i));
    for (int i = lines; i <= pageEnd; ++i)
        out.push_back("SA" + std::to_string(i) + "=      ");
    return out;
}

TEST_F(EthernetRun, DownloadWholeAndSplitReplies) {
    for (auto delivery : {sim::TcpServer::Delivery::Whole, sim::TcpServer::Delivery::Split}) {
        log->clear();
        // A new device for each delivery, so the stored lines counted below come from this round
        // alone.
        auto hv = std::make_shared<sim::HvDevice>(clock);
        sim::TcpServer server(hv, log);
        server.setDelivery(delivery);
        std::string program;
        for (int i = 0; i < 10; ++i)
            program += "L" + std::to_string(i) + "\r\n";
        // The extra empty line ends the program.
        compiled(program + "\r\n");
        run("DOWNLOAD", "ZRN-HV", 510, server.port());
        EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
        EXPECT_EQ(commandsIn(*log), expectedDownload(10, 84));
        expectOneOutstanding(*log);
        // The 75 blank lines were sent but do not count as stored; only the ten with text do.
        EXPECT_EQ(hv->storedLines().size(), 10u);
    }
}

// A "?" reply over Ethernet stops the queue and fails the run, a download as well as an upload.
TEST_F(EthernetRun, RefusedLineFailsTheRun) {
    auto hv = std::make_shared<sim::HvDevice>(clock);
    sim::TcpServer server(hv, log);
    compiled("L0\r\nL1\r\nL2\r\nL3\r\n\r\n");
    hv->faults().add(sim::parseFault("error:SA2=*"));
    run("DOWNLOAD", "ZRN-HV", 510, server.port());
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nError Reply to Command: SA2=L2 Reply: ?SA2=L2\r\n");
    // SA3 never goes out: the refusal of SA2 ends the queue at once.
    EXPECT_EQ(commandsIn(*log), (std::vector<std::string>{"SA0=L0", "SA1=L1", "SA2=L2"}));

    hv->faults().clear();
    hv->faults().add(sim::parseFault("error:SA1"));
    log->clear();
    run("UPLOAD", "ZRN-HV", 510, server.port());
    // The failure text is the whole file; the line already received for SA0 is not kept in it.
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nError Reply to Command: SA1 Reply: ?SA1\r\n");
    EXPECT_EQ(commandsIn(*log), (std::vector<std::string>{"SA0", "SA1"}));
}

TEST_F(EthernetRun, EraseAndUpload) {
    auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-43");
    sim::TcpServer server(kvx, log);
    // Split delivery makes the upload put every reply together from pieces, the empty one
    // included.
    server.setDelivery(sim::TcpServer::Delivery::Split);
    compiled("A1\r\nB2\r\nC3\r\n\r\n");
    run("DOWNLOAD", "KVX-43", 170, server.port());
    ASSERT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");

    log->clear();
    run("UPLOAD", "KVX-43", 170, server.port());
    EXPECT_EQ(result("UploadOut.txt"), "A1\r\nB2\r\nC3\r\n\r\n");  // the empty reply ends it, as on serial
    // once it has been asked again, and the index after it
    EXPECT_EQ(commandsIn(*log), (std::vector<std::string>{"SA0", "SA1", "SA2", "SA3", "SA3", "SA4"}));
    expectOneOutstanding(*log);

    log->clear();
    run("CLEAR", "KVX-43", 170, server.port());
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    const auto erase = commandsIn(*log);
    // An erase covers the full capacity of the job, 170 lines from SA0 to SA169, with nothing
    // after the equals sign, although only three lines were stored.
    ASSERT_EQ(erase.size(), 170u);
    EXPECT_EQ(erase.front(), "SA0=");
    EXPECT_EQ(erase.back(), "SA169=");
    EXPECT_TRUE(kvx->storedLines().empty());
}

TEST_F(EthernetRun, RecordDownloadWaitsForItsQueue) {
    auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-44");
    sim::TcpServer server(kvx, log);
    std::string records;
    // Six bytes and a line end for each record, and no empty line at the end: for this model the
    // file's end closes the program.
    for (int i = 0; i < 85; ++i)
        records += "ABCDEF\r\n";
    compiled(records);
    run("DOWNLOAD", "KVX-44", 1275, server.port());
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_EQ(commandsIn(*log).size(), 85u);  // every record went out before the result
    EXPECT_EQ(kvx->storedLines().size(), 85u);
}

TEST_F(EthernetRun, SixByteRecordsGoAndComeBack) {
    auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-44F");
    sim::TcpServer server(kvx, log);
    std::string records;
    for (int i = 0; i < 36; ++i)
        records += std::string("^S") + char(i) + std::string("\0\0\0\r\n", 5);
    records += std::string("&\x0c\0\x05\0\0\r\n", 8) + "$$$$$$\r\n";
    compiled(records);
    run("DOWNLOAD", "KVX-44F", 170, server.port());
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    // Compares the 38 records, 304 bytes, and leaves out what the upload appends after the end
    // marker.
    run("UPLOAD", "KVX-44F", 170, server.port());
    // Every reply is written, the end marker too; the queue runs on until a reply of one byte.
    EXPECT_EQ(result("UploadOut.txt").substr(0, records.size()), records);
}

TEST_F(EthernetRun, ConnectionFailures) {
    int closedPort = 0;
    {
        // The server lives only in this block. Its port was valid a moment ago and has no listener
        // afterwards, so connecting is refused.
        sim::TcpServer gone(std::make_shared<sim::HvDevice>(clock), log);
        closedPort = gone.port();
    }
    compiled("L0\r\n\r\n");
    run("DOWNLOAD", "ZRN-HV", 85, closedPort);
    // Unlike a serial port that cannot be opened, a refused connection is reported after the
    // window has opened; run() checks that a window was there.
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nCould not open TCP/IP socket!\r\n");
    run("UPLOAD", "ZRN-HV", 85, closedPort);
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCould not open TCP/IP socket!\r\n");

    // Dropped in the middle of the run.
    auto hv = std::make_shared<sim::HvDevice>(clock);
    hv->faults().add(sim::parseFault("vanish:SA5=*"));
    sim::TcpServer server(hv, log);
    run("CLEAR", "ZRN-HV", 85, server.port());
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nTCP/IP connection lost during the transfer, at Command: SA5=\r\n");
    // SA0 to SA5: the command on which the device vanishes is logged too. The two refused runs
    // reached no server, so the log needed no clearing before this one.
    EXPECT_EQ(commandsIn(*log).size(), 6u);

    // A download of 400 lines whose device goes away after 132 of them.
    hv->faults().clear();
    hv->faults().add(sim::parseFault("vanish:SA132=*"));
    log->clear();
    std::string program;
    for (int i = 0; i < 400; ++i)
        program += "L" + std::to_string(i) + "\r\n";
    compiled(program + "\r\n");
    run("DOWNLOAD", "ZRN-HV", 510, server.port());
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nTCP/IP connection lost during the transfer, at Command: SA132=L132\r\n");
    // SA0 to SA132 is 133 commands, so none of the remaining lines was sent after the loss. The
    // same server takes this new connection after having dropped the last one.
    EXPECT_EQ(commandsIn(*log).size(), 133u);
}

TEST_F(EthernetRun, SilentDeviceTimesOut) {
    sim::TcpServer server(holdingTenLinesSilentOn("SA3"), log);
    run("UPLOAD", "KVX-43", 85, server.port());
    // SA0 to SA2 are answered first, so the message must name the command that is waiting, not the
    // first or the last of the job.
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nNo Reply to Command: SA3\r\n");
}

// Cancel while a reply is awaited ends the run and drops the connection.
TEST_F(EthernetRun, CancelWhileAReplyIsAwaited) {
    sim::TcpServer server(holdingTenLinesSilentOn("SA1"), log);
    run("UPLOAD", "KVX-43", 85, server.port(), [&](QDialog& w) {
        // Two commands in the log mean that SA0 was answered and SA1 is waiting. Clicking earlier
        // could cancel at another command and change the message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return commandsIn(*log).size() == 2; }));
        QTest::mouseClick(w.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCancelled by the user, at Command: SA1\r\n");
    EXPECT_EQ(commandsIn(*log), (std::vector<std::string>{"SA0", "SA1"}));
}

}  // namespace
