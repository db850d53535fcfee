// The whole loader (job file, window, link, result file) against simulated devices on serial, USB and
// TCP: a result says success only when the device holds what the run sent or read, and a failure
// always names its reason.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>

#include "ModalWait.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "progloader/Initial.h"
#include "sim/Bus.h"
#include "sim/Clock.h"
#include "sim/Fault.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "sim/InProcessUsb.h"
#include "sim/StoreDevice.h"
#include "sim/TcpServer.h"
#include "tests/support/Printable.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace {

enum class Link { Serial, Usb, Tcp };

const char* nameOf(Link link) {
    return link == Link::Serial ? "serial" : link == Link::Usb ? "USB" : "TCP";
}

// One device reached over one link for as long as the object lives.
class Wired {
  public:
    Wired(Link link, std::shared_ptr<sim::Device> device, std::shared_ptr<sim::SteadyClock> clock)
        : link_(link), bus_(clock, log_) {
        if (link == Link::Serial) {
            bus_.add(device);
            serial_ = std::make_unique<sim::InProcessSerial>(bus_, 1);
        } else if (link == Link::Usb) {
            usb_ = std::make_unique<sim::InProcessUsb>(std::vector<std::shared_ptr<sim::Device>>{device}, log_);
        } else {
            tcp_ = std::make_unique<sim::TcpServer>(device, log_);
        }
    }
    std::string jobLines() const {
        if (link_ == Link::Serial)
            return "COM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\n";
        if (link_ == Link::Usb)
            return "COM:USB\r\nPOR:0\r\nDEV:01\r\n";
        return "COM:ETHERNET\r\nIPA:127.0.0.1\r\nPOR:" + std::to_string(tcp_->port()) + "\r\nDEV:01\r\n";
    }
    std::vector<std::string> commands() const { return log_->commandsIn(); }

  private:
    Link link_;
    std::shared_ptr<sim::FrameLog> log_ = std::make_shared<sim::FrameLog>();
    sim::Bus bus_;
    std::unique_ptr<sim::InProcessSerial> serial_;
    std::unique_ptr<sim::InProcessUsb> usb_;
    std::unique_ptr<sim::TcpServer> tcp_;
};

class DeviceTruth : public ::testing::Test {
  protected:
    void SetUp() override { platform::setSleepHook([](int) {}); }
    void TearDown() override { platform::setSleepHook(nullptr); }

    // Runs the job (the link's lines and `rest`) to its end: the window closes itself. `whileShown` sees
    // the window before it runs; without it no result file of an earlier run is left for the run.
    void run(const Wired& wired, const std::string& rest, const std::function<void()>& whileShown = {}) {
        if (!whileShown) {
            std::remove((folder.path() + "/DownloadOut.txt").c_str());
            std::remove((folder.path() + "/UploadOut.txt").c_str());
        }
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/progloader_setup.txt", wired.jobLines() + rest));
        ui->onModal([whileShown](QDialog& window) {
            if (whileShown)
                whileShown();
            loadertest::runUntilClosed(window);
        });
        Initial initial;
        initial.Form_Load();
        platform::fnVeltrunicComClose(initial.link().state.UsbHandle);  // as the process's end does
    }
    void compiled(const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/CompileOut.txt", bytes));
    }
    std::string result(const std::string& name) {
        return platform::readFile(folder.path() + "/" + name).value_or("<none>");
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::shared_ptr<sim::SteadyClock> clock = std::make_shared<sim::SteadyClock>();
};

// Two programs and a subroutine: a cut at a program boundary looks like the end of the store.
const std::vector<std::string> kStore = {"PS0", "&84$1000", "GS1", "XX",  "PS1", "&84$500",
                                         "XX",  "SS1",      "CV1", "VR1", "AM",  "SE"};

std::shared_ptr<sim::HvDevice> storeDevice(std::shared_ptr<sim::SteadyClock> clock) {
    auto hv = std::make_shared<sim::HvDevice>(clock);
    for (std::size_t i = 0; i < kStore.size(); ++i)
        hv->respond("SA" + std::to_string(i) + "=" + kStore[i], sim::Link::Serial);
    return hv;
}

// The whole store as an upload writes it on every link: with the empty reply that ends it.
std::string wholeUpload() {
    std::string out;
    for (const auto& line : kStore)
        out += line + "\r\n";
    return out + "\r\n";
}

// A reply lost at any index of the store is never taken for its end.
TEST_F(DeviceTruth, UploadCutAtEveryIndexIsNeverComplete) {
    const std::string job = "LIN:1785\r\nOPE:UPLOAD\r\nMOD:ZRN-HV\r\n";
    for (Link link : {Link::Serial, Link::Usb, Link::Tcp}) {
        for (std::size_t k = 0; k <= kStore.size(); ++k) {
            const std::string at = "SA" + std::to_string(k);
            const std::string where = std::string(nameOf(link)) + " " + at;
            // An index that always answers empty, before a line: a failure that names both.
            // (Past the last line an empty index is where the store ends for any reader.)
            if (k + 1 < kStore.size()) {
                auto hv = storeDevice(clock);
                hv->faults().add(sim::parseFault("empty:" + at));
                Wired wired(link, hv, clock);
                run(wired, job);
                EXPECT_EQ(result("UploadOut.txt"),
                          "UPLOAD FAILED!\r\nEmpty Reply to Command: " + at + ", but SA" + std::to_string(k + 1) +
                              " holds a line: the program store was not read to its end.\r\n")
                    << where;
            }
            // One empty reply: asked again, the line is read and the upload is whole.
            {
                auto hv = storeDevice(clock);
                hv->faults().add(sim::parseFault("empty:" + at + ":1"));
                Wired wired(link, hv, clock);
                run(wired, job);
                EXPECT_EQ(result("UploadOut.txt"), wholeUpload()) << where;
            }
            // The device goes away at the index.
            {
                auto hv = storeDevice(clock);
                hv->faults().add(sim::parseFault("vanish:" + at));
                Wired wired(link, hv, clock);
                run(wired, job);
                const std::string out = result("UploadOut.txt");
                EXPECT_EQ(out.rfind("UPLOAD FAILED!\r\n", 0), 0u) << where << printable::Quoted(out);
                EXPECT_GT(out.size(), std::string("UPLOAD FAILED!\r\n\r\n").size()) << where << " names no reason";
            }
        }
    }
}

// A device that ends each reply with a line feed, or answers an empty line with one.
TEST_F(DeviceTruth, LineFeedAfterTheReplyIsNoPartOfIt) {
    for (Link link : {Link::Serial, Link::Usb}) {
        auto hv = storeDevice(clock);
        hv->faults().add(sim::parseFault("lf"));
        Wired wired(link, hv, clock);
        run(wired, "LIN:1785\r\nOPE:UPLOAD\r\nMOD:ZRN-HV\r\n");
        EXPECT_EQ(result("UploadOut.txt"), wholeUpload()) << nameOf(link);
        EXPECT_EQ(wired.commands().size(), kStore.size() + 3) << nameOf(link);
    }
}

// Records of six bytes over USB: a reply of any other length is a failed exchange, not a line.
TEST_F(DeviceTruth, UsbRecordReplyOfAnotherLengthFails) {
    struct Case {
        const char* fault;
        std::string reason;
    };
    const Case cases[] = {
        {"empty:SA2", "Reply of 0 bytes to Command: SA2 (a program line is six bytes)"},
        {"garbage:SA2", "Reply of 7 bytes to Command: SA2 (a program line is six bytes)"},
    };
    for (const Case& c : cases) {
        auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-44F");
        kvx->putLine(0, "ABCDEF");
        kvx->putLine(1, std::string("\0\r\0\0\0\0", 6));
        kvx->putLine(2, "GHIJKL");
        kvx->putLine(3, "$$$$$$");
        kvx->faults().add(sim::parseFault(c.fault));
        Wired wired(Link::Usb, kvx, clock);
        run(wired, "LIN:1275\r\nOPE:UPLOAD\r\nMOD:KVX-44F\r\n");
        EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\n" + c.reason + "\r\n") << c.fault;
    }
}

// Download jobs that must be refused before the first command, and files whose every line must reach
// the device.
TEST_F(DeviceTruth, DownloadJobs) {
    std::string records;
    for (int i = 0; i < 36; ++i)
        records += std::string("^S") + char(i) + std::string("\0\0\0\r\n", 5);  // the 14th holds 0x0D
    records += std::string("$$$$$$\r\n");
    const std::string failedCompile = "Failed Compile!\r\nError with :\r\nLine: 3\r\n";
    const std::string path = folder.path() + "/CompileOut.txt";
    struct Case {
        const char* name;
        const char* model;
        Link link;
        std::string job;  // beside the link's lines
        std::string file;
        std::string result;
        std::map<long long, std::string> stored;  // the device's store after the run
        std::size_t commands;                     // the commands the device received
    };
    const std::string download = "LIN:1785\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\n";
    const std::string recordCr =
        "DOWNLOAD FAILED!\r\nRecord 14 (SA13) holds the byte 0x0D, which ends a serial frame: this program "
        "can be downloaded over USB or Ethernet only. Nothing was sent.\r\n";
    const std::string refusedCompile = "DOWNLOAD FAILED!\r\nFile " + path +
                                       " holds a failed compile (Failed Compile! / Error with : / Line: 3). "
                                       "Nothing was sent.\r\n";
    const std::map<long long, std::string> none;
    std::map<long long, std::string> allRecords;
    for (int i = 0; i < 37; ++i)
        allRecords[i] = records.substr(static_cast<std::size_t>(i) * 8, 6);
    const Case cases[] = {
        {"record with CR over serial", "KVX-44F", Link::Serial, download, records, recordCr, none, 0},
        {"record with CR over USB", "KVX-44F", Link::Usb, download, records, "DOWNLOAD SUCCESS!\r\n",
         allRecords, 85},
        {"failed compile", "KVX-43", Link::Serial, download, failedCompile, refusedCompile, none, 0},
        {"failed compile, record model", "KVX-44F", Link::Usb, download, failedCompile, refusedCompile, none,
         0},
        {"failed compile over TCP", "KVX-43", Link::Tcp, download, failedCompile, refusedCompile, none, 0},
        {"file name with *", "KVX-43", Link::Serial, "LIN:1785\r\nOPE:DOWNLOAD\r\nFIL:Compile*.txt\r\n",
         "A1\r\n\r\n", "DOWNLOAD FAILED!\r\nInvalid file name in job file: FIL:Compile*.txt\r\n", none, 0},
    };
    for (const Case& c : cases) {
        auto kvx = std::make_shared<sim::StoreDevice>(clock, c.model);
        Wired wired(c.link, kvx, clock);
        compiled(c.file);
        run(wired, c.job + "MOD:" + c.model + "\r\n");
        EXPECT_EQ(result("DownloadOut.txt"), c.result) << c.name;
        EXPECT_EQ(kvx->storedLines(), c.stored) << c.name;
        EXPECT_EQ(wired.commands().size(), c.commands) << c.name;
    }
}

// A capacity of any size costs no time or memory before the first command; the run ends where the
// device does.
TEST_F(DeviceTruth, AnyCapacity) {
    struct Case {
        Link link;
        std::string job;
        std::string file;
        std::string result;
        std::size_t commands;
    };
    const std::string uploaded = wholeUpload();
    const Case cases[] = {
        {Link::Tcp, "LIN:2000000000\r\nOPE:UPLOAD\r\n", "UploadOut.txt", uploaded, kStore.size() + 3},
        {Link::Tcp, "LIN:99999999\r\nOPE:CLEAR\r\n", "DownloadOut.txt",
         "DOWNLOAD FAILED!\r\nError Reply to Command: SA1785= Reply: ?SA1785=\r\n", 1786},
        {Link::Serial, "LIN:-5\r\nOPE:UPLOAD\r\n", "UploadOut.txt",
         "UPLOAD FAILED!\r\nNothing to upload: the capacity is -5 lines.\r\n", 0},
        {Link::Tcp, "LIN:-5\r\nOPE:UPLOAD\r\n", "UploadOut.txt",
         "UPLOAD FAILED!\r\nNothing to upload: the capacity is -5 lines.\r\n", 0},
    };
    for (const Case& c : cases) {
        auto hv = storeDevice(clock);
        Wired wired(c.link, hv, clock);
        run(wired, c.job + "MOD:ZRN-HV\r\n");
        EXPECT_EQ(result(c.file), c.result) << c.job;
        EXPECT_EQ(wired.commands().size(), c.commands) << c.job;
    }
}

// A compiled file's lines reach the device whatever ends them, the last one without a line end too, and
// are read back as stored; blank lines at its end, however many, are no lines of the program.
TEST_F(DeviceTruth, EveryLineOfTheCompiledFileIsSent) {
    struct Case {
        const char* ending;
        std::string file;
    };
    const Case cases[] = {
        {"CR LF", "PS0\r\n&84$1\r\nXX\r\n"},
        {"CR", "PS0\r&84$1\rXX\r"},
        {"LF", "PS0\n&84$1\nXX\n"},
        {"no line end", "PS0\r\n&84$1\r\nXX"},
        {"LF, none after the last", "PS0\n&84$1\nXX"},
        {"empty last line", "PS0\r\n&84$1\r\nXX\r\n\r\n"},
        {"empty last line, LF", "PS0\n&84$1\nXX\n\n"},
        {"two empty last lines", "PS0\r\n&84$1\r\nXX\r\n\r\n\r\n"},
        {"five empty last lines", "PS0\r\n&84$1\r\nXX\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"spaces, control bytes and empty lines last", "PS0\n&84$1\nXX\n   \n\x01\x7f\n\n\r"},
    };
    std::vector<std::string> sent = {"SA0=PS0", "SA1=&84$1", "SA2=XX"};
    for (int n = 3; n < 85; ++n)
        sent.push_back("SA" + std::to_string(n) + "=      ");  // the rest of the page
    const std::map<long long, std::string> stored = {{0, "PS0"}, {1, "&84$1"}, {2, "XX"}};
    for (Link link : {Link::Serial, Link::Usb, Link::Tcp}) {
        for (const Case& c : cases) {
            const std::string where = std::string(nameOf(link)) + ", " + c.ending;
            auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-43");
            Wired wired(link, kvx, clock);
            compiled(c.file);
            run(wired, "LIN:1785\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:KVX-43\r\n");
            EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << where;
            EXPECT_EQ(wired.commands(), sent) << where;
            EXPECT_EQ(kvx->storedLines(), stored) << where;
            run(wired, "LIN:1785\r\nOPE:UPLOAD\r\nMOD:KVX-43\r\n");
            EXPECT_EQ(result("UploadOut.txt"), "PS0\r\n&84$1\r\nXX\r\n\r\n") << where;  // and its end
        }
    }
}

// A line whose command the link cannot carry, or a blank line that the device would store as the end of
// its program, refuses the file before anything is sent, naming the line; the longest line that fits is
// stored and read back whole.
TEST_F(DeviceTruth, LinesTheLinkCannotCarryOrAnUploadWouldEndAtAreRefused) {
    const std::string fits(60, '1');  // SA1= and 60 characters: the 64 of every link's command
    struct Case {
        const char* what;
        std::string file;
        std::string refusal;  // the reason after "Line 2 of File <path>"; empty: sent
    };
    const std::string blank =
        " is blank: the device would store an empty line there, and an upload ends at the first one. Nothing "
        "was sent.";
    const Case cases[] = {
        {"just under", "PS0\r\n" + fits + "\r\nXX\r\n\r\n", ""},
        {"just over", "PS0\r\n" + fits + "1\r\nXX\r\n\r\n",
         " is too long: its command SA1= would have 65 characters, more than the 64 LINK carries. Nothing "
         "was "
         "sent."},
        {"empty", "PS0\r\n\r\nXX\r\n\r\n", blank},
        {"control bytes only", "PS0\r\n\x01\t\x7f\r\nXX\r\n", blank},
        {"spaces only", "PS0\r\n      \r\nXX", blank},
        {"LF CR", "PS0\n\rXX\n", blank},
    };
    for (Link link : {Link::Serial, Link::Usb, Link::Tcp}) {
        for (const Case& c : cases) {
            const std::string where = std::string(nameOf(link)) + ", " + c.what;
            auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-43");
            Wired wired(link, kvx, clock);
            compiled(c.file);
            run(wired, "LIN:1785\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:KVX-43\r\n");
            if (c.refusal.empty()) {
                EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << where;
                run(wired, "LIN:1785\r\nOPE:UPLOAD\r\nMOD:KVX-43\r\n");
                EXPECT_EQ(result("UploadOut.txt"), c.file) << where;
                continue;
            }
            std::string refusal = c.refusal;
            const std::size_t at = refusal.find("LINK");
            if (at != std::string::npos)
                refusal.replace(at, 4,
                                link == Link::Serial ? "a serial frame"
                                : link == Link::Usb  ? "a USB block"
                                                     : "a TCP command");
            EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nLine 2 of File " + folder.path() +
                                                     "/CompileOut.txt" + refusal + "\r\n")
                << where;
            EXPECT_TRUE(wired.commands().empty()) << where;
        }
    }
}

// A file of blank lines only holds no compiled line, whichever blanks they are: refused alike, naming
// it, before anything is sent.
TEST_F(DeviceTruth, FileOfBlankLinesOnlyIsRefused) {
    const std::string blanks[] = {
        "      \r\n   ",          // spaces only
        "\x01\t\x7f\r\n\x1b",     // control bytes only
        "\r\n\r\n\n\r",           // empty lines only
        "  \r\n\x02\r\n\r\n",     // all three
    };
    const std::string refused =
        "DOWNLOAD FAILED!\r\nFile " + folder.path() + "/CompileOut.txt holds no compiled line!\r\n";
    for (Link link : {Link::Serial, Link::Usb, Link::Tcp}) {
        for (const std::string& file : blanks) {
            const std::string where = std::string(nameOf(link)) + ", " + printable::Quoted(file);
            auto kvx = std::make_shared<sim::StoreDevice>(clock, "KVX-43");
            Wired wired(link, kvx, clock);
            compiled(file);
            run(wired, "LIN:1785\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:KVX-43\r\n");
            EXPECT_EQ(result("DownloadOut.txt"), refused) << where;
            EXPECT_TRUE(wired.commands().empty()) << where;
        }
    }
}

// The result file an earlier run left is replaced before the run begins: a run that never gets to its
// end (the process killed, the machine off) leaves a failure, never the earlier success.
TEST_F(DeviceTruth, EarlierResultIsGoneWhileTheRunIsUnderWay) {
    struct Case {
        const char* operation;
        const char* file;
        std::string earlier;
        std::string underWay;
        std::string after;
    };
    const Case cases[] = {
        {"DOWNLOAD", "DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n",
         "DOWNLOAD FAILED!\r\nprogloader ended before the run was over.\r\n", "DOWNLOAD SUCCESS!\r\n"},
        {"UPLOAD", "UploadOut.txt", "PS0\r\nXX\r\n\r\n",
         "UPLOAD FAILED!\r\nprogloader ended before the run was over.\r\n", wholeUpload()},
    };
    for (Link link : {Link::Serial, Link::Usb, Link::Tcp}) {
        for (const Case& c : cases) {
            const std::string where = std::string(nameOf(link)) + " " + c.operation;
            auto hv = storeDevice(clock);
            Wired wired(link, hv, clock);
            compiled("PS0\r\nXX\r\n\r\n");
            ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/" + c.file, c.earlier));
            std::string seen;
            run(wired,
                "LIN:1785\r\nOPE:" + std::string(c.operation) + "\r\nFIL:CompileOut.txt\r\nMOD:ZRN-HV\r\n",
                [&] { seen = result(c.file); });
            EXPECT_EQ(seen, c.underWay) << where;
            EXPECT_EQ(result(c.file), c.after) << where;
        }
    }
}

}  // namespace
