// progloader as a process against zrnsim as a process: the job file in, the device's frame log and the
// result files out, compared byte for byte. The batch programs' refusal of files above their bounds,
// each program under a memory limit.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "progloader/Initial.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using testsupport::SimProcess;

class LoaderE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loader finds its job beside the link it is started by, in the test's own folder.
        folder.linkBatchPrograms();
    }
    void TearDown() override {
        ::unsetenv("ZRN_COM1");
        ::unsetenv("ZRN_USB_DIR");
    }
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes));
    }
    std::string result(const std::string& name) const {
        return platform::readFile(folder.exeFile(name)).value_or("<none>");
    }
    // Writes the job and runs the loader process to its end.
    void runLoader(const std::string& job) {
        write("progloader_setup.txt", job);
        std::remove(folder.exeFile("DownloadOut.txt").c_str());
        std::remove(folder.exeFile("UploadOut.txt").c_str());
        ASSERT_TRUE(platform::ShellAndWait(folder.exeFile("progloader"), {}, folder.exe()));
    }
    static std::string serialJob(const std::string& operation, const std::string& model, int lines,
                                 const std::string& address = "01") {
        return "LIN:" + std::to_string(lines) + "\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:" + address +
               "\r\nIPA:\r\nOPE:" + operation + "\r\nFIL:CompileOut.txt\r\nMOD:" + model + "\r\n";
    }
    static std::string usbJob(const std::string& operation, const std::string& model, int lines,
                              const std::string& address) {
        return "LIN:" + std::to_string(lines) + "\r\nCOM:USB\r\nPOR:0\r\nBAU:9600\r\nDEV:" + address +
               "\r\nOPE:" + operation + "\r\nFIL:CompileOut.txt\r\nMOD:" + model + "\r\n";
    }
    std::unique_ptr<SimProcess> sim(const std::vector<std::string>& options) {
        auto s = std::make_unique<SimProcess>(folder.path(), options);
        s->exportEnv();
        return s;
    }

    testsupport::TempProgramFolder folder;
};

// A compiled ZRN-HV program as the compiler leaves it: one instruction per line, then an empty line.
const std::string kProgram = "&12$3000\r\n&40$1\r\nJC1$14\r\nWX0\r\nSE\r\n\r\n";

std::vector<std::string> frames(const std::string& address, const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back("@" + address + c + "<CR>");
    return out;
}

std::vector<std::string> fill(long long from, long long to, const std::string& tail) {
    std::vector<std::string> out;
    for (long long i = from; i <= to; ++i)
        out.push_back("SA" + std::to_string(i) + "=" + tail);
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LoaderE2e, HvDownloadUploadAndErase) {
    auto s = sim({"--hv", "01:9600:COM1"});
    ASSERT_TRUE(s->serving());
    write("CompileOut.txt", kProgram);
    runLoader(serialJob("DOWNLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    const std::vector<std::string> program{"SA0=&12$3000", "SA1=&40$1", "SA2=JC1$14", "SA3=WX0", "SA4=SE"};
    EXPECT_EQ(s->framesIn(), frames("01", program + fill(5, 84, "      ")));

    // The upload stops at the first empty reply once that index and the next one have answered empty
    // again; it is the file's empty last line.
    runLoader(serialJob("UPLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("UploadOut.txt"), kProgram);
    EXPECT_EQ(s->framesIn().size(), 85u + 8u);

    runLoader(serialJob("CLEAR", "ZRN-HV", 170));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    const auto all = s->framesIn();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 93, all.end()), frames("01", fill(0, 169, "")));
    runLoader(serialJob("UPLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("UploadOut.txt"), "\r\n");
}

TEST_F(LoaderE2e, CapacityFailureSendsNothing) {
    auto s = sim({"--hv", "01:9600:COM1"});
    write("CompileOut.txt", kProgram);
    runLoader(serialJob("DOWNLOAD", "ZRN-HV", 4));
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nController can only support up to 4 lines of compiled code.\r\n");
    EXPECT_TRUE(s->framesIn().empty());
}

TEST_F(LoaderE2e, SilentOnTheFifthLine) {
    auto s = sim({"--hv", "01:9600:COM1", "--fault", "01:silence:SA4=*"});
    write("CompileOut.txt", kProgram);
    runLoader(serialJob("DOWNLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nNo Reply to Command: SA4=SE\r\n");
    EXPECT_EQ(s->framesIn().size(), 5u);
}

// A device that answers every program line with "?": no success, and nothing written after the
// first refused line; the upload keeps none of the error replies.
TEST_F(LoaderE2e, RefusedLinesFailDownloadEraseAndUpload) {
    auto s = sim({"--hv", "01:9600:COM1", "--fault", "01:error:SA*"});
    write("CompileOut.txt", kProgram);
    runLoader(serialJob("DOWNLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nError Reply to Command: SA0=&12$3000 Reply: ?SA0=&12$3000\r\n");
    runLoader(serialJob("CLEAR", "ZRN-HV", 1785));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nError Reply to Command: SA0= Reply: ?SA0=\r\n");
    runLoader(serialJob("UPLOAD", "ZRN-HV", 1785));
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nError Reply to Command: SA0 Reply: ?SA0\r\n");
    EXPECT_EQ(s->framesIn(), frames("01", {"SA0=&12$3000", "SA0=", "SA0"}));
}

// A result file that cannot be written is said on standard error and in the exit status.
TEST_F(LoaderE2e, UnwritableResultEndsWithStatusOne) {
    auto s = sim({"--hv", "01:9600:COM1"});
    write("CompileOut.txt", kProgram);
    write("progloader_setup.txt", serialJob("DOWNLOAD", "ZRN-HV", 1785));
    std::filesystem::create_directory(folder.exeFile("DownloadOut.txt"));
    QProcess loader;
    loader.setWorkingDirectory(QString::fromStdString(folder.exe()));
    loader.start(QString::fromStdString(folder.exeFile("progloader")), {});
    ASSERT_TRUE(loader.waitForFinished(30000));
    EXPECT_EQ(loader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(loader.exitCode(), 1);
    EXPECT_TRUE(loader.readAllStandardError().contains(
        QByteArray::fromStdString("Could not write " + folder.exeFile("DownloadOut.txt"))));
    std::filesystem::remove(folder.exeFile("DownloadOut.txt"));
    loader.start(QString::fromStdString(folder.exeFile("progloader")), {});
    ASSERT_TRUE(loader.waitForFinished(30000));
    EXPECT_EQ(loader.exitCode(), 0);
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
}

TEST_F(LoaderE2e, PagesAndRecordModels) {
    auto s = sim({"--store", "KVX-42:02:9600:COM1", "--store-usb", "KVX-44F:03"});
    // 170-line pages.
    write("CompileOut.txt", "A1\r\nB2\r\n\r\n");
    runLoader(serialJob("DOWNLOAD", "KVX-42", 1700, "02"));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_EQ(s->framesIn(),
              frames("02", std::vector<std::string>{"SA0=A1", "SA1=B2"} + fill(2, 169, "      ")));
    runLoader(serialJob("UPLOAD", "KVX-42", 1700, "02"));
    EXPECT_EQ(result("UploadOut.txt"), "A1\r\nB2\r\n\r\n");

    // Binary records over USB, zero bytes and CR among them; the upload stops at the end record, so
    // what comes back is the compiled file itself.
    std::string records;
    for (int i = 0; i < 4; ++i)
        records += std::string("^P") + char(i) + std::string("\x24\0\0\r\n", 5);
    for (int i = 0; i < 32; ++i)
        records += std::string("^S") + char(i) + "\xff\xff\xff\r\n";
    records += std::string("&\x0c\xb8\x0b\0\0\r\n", 8) + std::string("SE\0\0\0\0\r\n", 8) + "$$$$$$\r\n";
    write("CompileOut.txt", records);
    runLoader(usbJob("DOWNLOAD", "KVX-44F", 1785, "03"));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    runLoader(usbJob("UPLOAD", "KVX-44F", 1785, "03"));
    EXPECT_EQ(result("UploadOut.txt"), records);
}

// A KVX-44T upload is the decompile's input as it is: six-byte records, the 36 headers first; each
// program's end record sends the upload to the next block, and the decompile gives every program.
TEST_F(LoaderE2e, BlockModelUploadDecompiles) {
    std::vector<std::string> options{"--store", "KVX-44T:04:9600:COM1"};
    std::string headers;
    for (int i = 0; i < 36; ++i) {
        char line[8];
        std::snprintf(line, sizeof line, "HDR%03d", i);
        headers += line;
        options.insert(options.end(), {"--line", "04:" + std::to_string(i) + ":" + line});
    }
    const std::string first("&\x54\x01\x01\x01\x01", 6);   // HSPD=16843009
    const std::string second("&\x54\x02\x02\x02\x02", 6);  // HSPD=33686018
    const std::string programEnd = "XX    ";
    options.insert(options.end(), {"--line", "04:36:" + first, "--line", "04:37:" + programEnd, "--line",
                                   "04:2097152:" + second, "--line", "04:2097153:" + programEnd});
    auto s = sim(options);
    runLoader(serialJob("UPLOAD", "KVX-44T", 6291460, "04"));
    const std::string blank(6, ' ');
    EXPECT_EQ(result("UploadOut.txt"), headers + first + programEnd + second + programEnd + blank + blank);
    const auto sent = s->framesIn();
    // SA0 to SA37, SA2097152 and SA2097153, then the first line of each further block.
    ASSERT_EQ(sent.size(), 42u);
    EXPECT_EQ(sent[37], "@04SA37<CR>");
    EXPECT_EQ(sent[38], "@04SA2097152<CR>");
    EXPECT_EQ(sent[40], "@04SA4194304<CR>");
    EXPECT_EQ(sent[41], "@04SA6291456<CR>");

    write("progcompiler_setup.txt", "MOD:KVX-44T\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
    ASSERT_TRUE(platform::ShellAndWait(folder.exeFile("progcompiler"), {}, folder.exe()));
    const std::string rule = ";*****************************\r\n";
    EXPECT_EQ(result("DecompileOut.prg"), "TEACH PROGRAM 0\r\nHSPD=16843009\r\nEND\r\n" + rule +
                                              "TEACH PROGRAM 1\r\nHSPD=33686018\r\nEND\r\n" + rule +
                                              "TEACH PROGRAM 2\r\n\r\n");
}

TEST_F(LoaderE2e, MissingDevices) {
    auto s = sim({"--hv", "01:9600:COM1", "--hv-usb", "01"});
    write("CompileOut.txt", kProgram);
    runLoader(usbJob("DOWNLOAD", "ZRN-HV", 1785, "02"));  // the device at 01 only
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nCould not find USB device!\r\n");
    std::string job = serialJob("UPLOAD", "ZRN-HV", 1785);
    job.replace(job.find("POR:1"), 5, "POR:9");
    ::setenv("ZRN_COM9", (folder.path() + "/nothing").c_str(), 1);
    runLoader(job);
    ::unsetenv("ZRN_COM9");
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCould not open serial port!\r\n");
    EXPECT_TRUE(s->framesIn().empty());

    // The same device on USB does answer.
    runLoader(usbJob("DOWNLOAD", "ZRN-HV", 1785, "01"));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_EQ(s->framesIn().size(), 85u);
}

// Cancel needs a hand on the window, so the loader runs in this process; the device is still zrnsim.
TEST_F(LoaderE2e, CancelInTheMiddle) {
    auto s = sim({"--hv", "01:9600:COM1"});
    std::string program;
    for (int i = 0; i < 1000; ++i)
        program += "&12$" + std::to_string(i) + "\r\n";
    write("CompileOut.txt", program + "\r\n");
    write("progloader_setup.txt", serialJob("DOWNLOAD", "ZRN-HV", 1020));
    platform::setProgramFolder(folder.exe());
    testsupport::ScriptedUiScope ui;
    std::size_t sentAtClick = 0;
    ui->onModal([&](QDialog& w) {
        auto* cancel = w.findChild<QPushButton*>("Cancel");
        QTimer watch;
        watch.setInterval(2);
        // The user clicks Cancel once the device has seen 250 lines.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const std::size_t sent = s->framesIn().size();
            if (sentAtClick == 0 && sent >= 250) {
                sentAtClick = sent;
                cancel->click();
            }
        });
        watch.start();
        QEventLoop loop;
        QObject::connect(&w, &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    });
    Initial().Form_Load();
    // Cancel is taken at a yield, every hundredth line; nothing is sent after it, and the result names
    // the Cancel and the line it stopped at.
    const std::string last = std::to_string(sentAtClick - 1);
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nCancelled by the user, at Command: SA" + last + "=&12$" + last + "\r\n");
    EXPECT_EQ(s->framesIn().size(), sentAtClick);
    EXPECT_EQ(sentAtClick % 100, 0u);
    EXPECT_GE(sentAtClick, 300u);
    EXPECT_LT(sentAtClick, 1000u);
}

}  // namespace

namespace {

class LoaderEthernetE2e : public LoaderE2e {
  protected:
    static std::string job(const std::string& operation, const std::string& model, int lines, int port) {
        return "LIN:" + std::to_string(lines) +
               "\r\nCOM:ETHERNET\r\nIPA:127.0.0.1\r\nPOR:" + std::to_string(port) +
               "\r\nDEV:01\r\nOPE:" + operation + "\r\nFIL:CompileOut.txt\r\nMOD:" + model + "\r\n";
    }
    static int port(const SimProcess& s, const std::string& address) {
        const std::string value = s.env("ZRN_TCP_" + address);
        return value.empty() ? 0 : std::stoi(value.substr(value.find(':') + 1));
    }
    // The log alternates command and reply: never more than one command outstanding.
    static void expectOneOutstanding(const SimProcess& s) {
        char last = '>';
        for (const auto& line : s.logLines()) {
            EXPECT_NE(line[0], last) << line;
            last = line[0];
        }
    }
};

TEST_F(LoaderEthernetE2e, DownloadUploadEraseWholeAndSplit) {
    for (const char* delivery : {"", ":split"}) {
        auto s = sim({"--store", "KVX-43:01:9600:COM1", "--tcp", std::string("01:0") + delivery});
        ASSERT_TRUE(s->serving());
        const int p = port(*s, "01");
        write("CompileOut.txt", kProgram);
        runLoader(job("DOWNLOAD", "KVX-43", 170, p));
        EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << delivery;
        const std::vector<std::string> program{"SA0=&12$3000", "SA1=&40$1", "SA2=JC1$14", "SA3=WX0",
                                               "SA4=SE"};
        EXPECT_EQ(s->framesIn(), program + fill(5, 84, "      ")) << delivery;

        // The empty reply that ends the upload is its last line, as on serial and USB.
        runLoader(job("UPLOAD", "KVX-43", 170, p));
        EXPECT_EQ(result("UploadOut.txt"), kProgram) << delivery;

        runLoader(job("CLEAR", "KVX-43", 170, p));
        EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << delivery;
        const auto all = s->framesIn();
        ASSERT_EQ(all.size(), 85u + 8u + 170u);
        EXPECT_EQ(std::vector<std::string>(all.begin() + 93, all.end()), fill(0, 169, "")) << delivery;
        expectOneOutstanding(*s);
        runLoader(job("UPLOAD", "KVX-43", 170, p));
        EXPECT_EQ(result("UploadOut.txt"), "\r\n") << delivery;  // the empty store, as on every link
    }
}

TEST_F(LoaderEthernetE2e, RefusedAndDroppedConnections) {
    int closed = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closed = probe.serverPort();
    }
    write("CompileOut.txt", kProgram);
    runLoader(job("DOWNLOAD", "ZRN-HV", 1785, closed));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nCould not open TCP/IP socket!\r\n");
    runLoader(job("UPLOAD", "ZRN-HV", 1785, closed));
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCould not open TCP/IP socket!\r\n");

    auto s = sim({"--hv", "01:9600:COM1", "--tcp", "01:0", "--fault", "01:vanish:SA20=*"});
    runLoader(job("CLEAR", "ZRN-HV", 1785, port(*s, "01")));
    EXPECT_EQ(result("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nTCP/IP connection lost during the transfer, at Command: SA20=\r\n");
    EXPECT_EQ(s->framesIn().size(), 21u);
}

// The device goes away in the middle of a job (its serial line or USB socket closed, its TCP peer
// gone): the job fails with the link's failure text, and the loader ends instead of waiting on it.
TEST_F(LoaderEthernetE2e, ADeviceGoneMidJobFailsTheJob) {
    struct Case {
        const char* name;
        int link;  // 1 USB, 2 serial, 3 Ethernet
        const char* operation;
        const char* vanishAt;
        const char* result;
        std::string failure;
        std::size_t frames;
    };
    const Case cases[] = {
        {"serialDownload", 2, "DOWNLOAD", "SA20=*", "DownloadOut.txt", "Communication Error! ", 21},
        {"serialErase", 2, "CLEAR", "SA30=*", "DownloadOut.txt", "Communication Error! ", 31},
        {"serialUpload", 2, "UPLOAD", "SA0", "UploadOut.txt", "Communication Error! ", 1},
        {"usbDownload", 1, "DOWNLOAD", "SA20=*", "DownloadOut.txt", "No Reply to Command: SA20=      ", 21},
        {"usbUpload", 1, "UPLOAD", "SA0", "UploadOut.txt", "No Reply to Command: SA0", 1},
        {"tcpDownload", 3, "DOWNLOAD", "SA20=*", "DownloadOut.txt",
         "TCP/IP connection lost during the transfer, at Command: SA20=      ", 21},
        {"tcpUpload", 3, "UPLOAD", "SA0", "UploadOut.txt",
         "TCP/IP connection lost during the transfer, at Command: SA0", 1},
    };
    std::string program;
    for (int i = 0; i < 10; ++i)
        program += "&12$" + std::to_string(i) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sim({"--hv", "01:9600:COM1", "--hv-usb", "01", "--tcp", "01:0", "--fault",
                      std::string("01:vanish:") + c.vanishAt});
        ASSERT_TRUE(s->serving());
        write("CompileOut.txt", program + "\r\n");
        const std::string jobText = c.link == 1   ? usbJob(c.operation, "ZRN-HV", 1785, "01")
                                    : c.link == 2 ? serialJob(c.operation, "ZRN-HV", 1785)
                                                  : job(c.operation, "ZRN-HV", 1785, port(*s, "01"));
        write("progloader_setup.txt", jobText);
        std::remove(folder.exeFile(c.result).c_str());
        QProcess loader;
        loader.setWorkingDirectory(QString::fromStdString(folder.exe()));
        loader.start(QString::fromStdString(folder.exeFile("progloader")), {});
        const bool ended = loader.waitForFinished(20000);
        if (!ended)
            loader.kill();
        EXPECT_TRUE(ended) << "the loader still waits on a device that is gone";
        const std::string head = std::string(c.result[0] == 'U' ? "UPLOAD" : "DOWNLOAD") + " FAILED!\r\n";
        EXPECT_EQ(result(c.result).substr(0, head.size() + c.failure.size()), head + c.failure);
        EXPECT_EQ(s->framesIn().size(), c.frames);
    }
}

// A line of 40 MB in a compiled file: refused on every link before anything is sent, by the loader under
// a memory limit of a tenth of what holding it in the window would take, and named by its number.
TEST_F(LoaderEthernetE2e, AVeryLongLineIsRefusedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limit";
#else
    auto s = sim({"--hv", "01:9600:COM1", "--hv-usb", "01", "--tcp", "01:0"});
    ASSERT_TRUE(s->serving());
    write("CompileOut.txt", "PS0\r\n&84$" + std::string(40000000, '1') + "\r\nXX\r\n\r\n");
    struct Case {
        const char* link;
        std::string job;
        const char* carrier;
    };
    const Case cases[] = {
        {"serial", serialJob("DOWNLOAD", "ZRN-HV", 1785), "a serial frame"},
        {"USB", usbJob("DOWNLOAD", "ZRN-HV", 1785, "01"), "a USB block"},
        {"TCP", job("DOWNLOAD", "ZRN-HV", 1785, port(*s, "01")), "a TCP command"},
    };
    for (const Case& c : cases) {
        write("progloader_setup.txt", c.job);
        std::remove(folder.exeFile("DownloadOut.txt").c_str());
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(folder.exe()));
        p.start("/bin/sh", {"-c", "ulimit -v 512000 && exec \"$0\"",
                            QString::fromStdString(folder.exeFile("progloader"))});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.link;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.link;
        EXPECT_EQ(p.exitCode(), 0) << c.link << p.readAllStandardError().toStdString();
        EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nLine 2 of File " + folder.exe() +
                                                 "/CompileOut.txt is too long: its command SA1= would have "
                                                 "40000008 characters, more than the 64 " +
                                                 c.carrier + " carries. Nothing was sent.\r\n")
            << c.link;
    }
    EXPECT_TRUE(s->framesIn().empty());
#endif
}

TEST_F(LoaderEthernetE2e, SilentDeviceTimesOut) {
    auto s = sim({"--hv", "01:9600:COM1", "--tcp", "01:0", "--fault", "01:silence:SA7=*"});
    write("CompileOut.txt", kProgram);
    runLoader(job("DOWNLOAD", "ZRN-HV", 1785, port(*s, "01")));
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nNo Reply to Command: SA7=      \r\n");
    EXPECT_EQ(s->framesIn().size(), 8u);
}

// A job file or a compiled program above its bound is refused unread, with a failure that names the
// bound: each program runs under a memory limit far below the size of the file (a sparse one), and no
// earlier result is left behind.
TEST_F(LoaderE2e, FilesAboveTheirBoundsAreRefusedUnread) {
    auto s = sim({"--hv", "01:9600:COM1"});
    ASSERT_TRUE(s->serving());
    const std::string exe = folder.exe();
    const std::string jobBound = " is larger than 65536 bytes, more than any job file: it was not read.";
    const std::string fileBound =
        " is larger than 100000000 bytes, more than any compiled program: it was not read.";
    const std::string sourceBound =
        " is larger than 200000000 bytes, more than any program source: it was not read.";
    struct Case {
        const char* program;
        std::string job;    // empty: the job file itself is the large one
        const char* large;  // the file made large
        std::map<std::string, std::string> results;
    };
    const Case cases[] = {
        {"progloader",
         "",
         "progloader_setup.txt",
         {{"DownloadOut.txt",
           "DOWNLOAD FAILED!\r\nFile " + exe + "/progloader_setup.txt" + jobBound + "\r\n"},
          {"UploadOut.txt", "UPLOAD FAILED!\r\nFile " + exe + "/progloader_setup.txt" + jobBound + "\r\n"}}},
        {"progloader",
         serialJob("DOWNLOAD", "ZRN-HV", 1785),
         "CompileOut.txt",
         {{"DownloadOut.txt",
           "DOWNLOAD FAILED!\r\nFile " + exe + "/CompileOut.txt" + fileBound + " Nothing was sent.\r\n"}}},
        {"progcompiler",
         "",
         "progcompiler_setup.txt",
         {{"CompileOut.txt",
           "Failed Compile!\r\nFile " + exe + "/progcompiler_setup.txt" + jobBound + "\r\n"},
          {"DecompileOut.prg",
           "FAILED DECOMPILE\r\nFile " + exe + "/progcompiler_setup.txt" + jobBound + "\r\n"}}},
        {"progcompiler",
         "MOD:ZRN-HV\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n",
         "UploadOut.txt",
         {{"DecompileOut.prg", "FAILED DECOMPILE\r\nFile " + exe + "/UploadOut.txt" + fileBound + "\r\n"}}},
        // The earlier compile's line count goes with its program.
        {"progcompiler",
         "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n",
         "Program.prg",
         {{"CompileOut.txt", "Failed Compile!\r\nFile " + exe + "/Program.prg" + sourceBound + "\r\n"},
          {"CompileOut_LineCount.txt", "<none>"}}},
    };
    for (const Case& c : cases) {
        const std::string jobFile = std::string(c.program) + "_setup.txt";
        std::remove(folder.exeFile(jobFile).c_str());
        std::remove(folder.exeFile(c.large).c_str());
        if (!c.job.empty())
            write(jobFile, c.job);
        // An earlier run's success in every result file the run may write.
        for (const auto& [name, text] : c.results)
            write(name, name == "DownloadOut.txt" ? "DOWNLOAD SUCCESS!\r\n" : "PS0\r\nXX\r\n\r\n");
        {
            std::FILE* f = std::fopen(folder.exeFile(c.large).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        ASSERT_EQ(::truncate(folder.exeFile(c.large).c_str(), 4LL << 30), 0);  // 4 GiB of nothing on disk

        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(exe));
        const QString program = QString::fromStdString(folder.exeFile(c.program));
#if defined(__SANITIZE_ADDRESS__)
        p.start(program, {});  // the sanitizer's shadow memory takes more address space than any limit
#else
        p.start("/bin/sh", {"-c", "ulimit -v 2097152 && exec \"$0\"", program});  // 2 GiB
#endif
        ASSERT_TRUE(p.waitForFinished(60000)) << c.large;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.large;
        EXPECT_EQ(p.exitCode(), 0) << c.large << p.readAllStandardError().toStdString();
        for (const auto& [name, text] : c.results)
            EXPECT_EQ(result(name), text) << c.large << " " << name;
        std::remove(folder.exeFile(c.large).c_str());
    }
    EXPECT_TRUE(s->framesIn().empty());
}

// A path that exists but is no regular file is refused by what it is, never opened to be read (a FIFO
// with no writer would block that read), while a missing one keeps the program's text for it.
TEST_F(LoaderE2e, PathsThatAreNoRegularFileAreNamed) {
    auto s = sim({"--hv", "01:9600:COM1"});
    ASSERT_TRUE(s->serving());
    const std::string exe = folder.exe();
    const auto notAFile = [&](const std::string& name, const std::string& kind) {
        return "File " + exe + "/" + name + " is " + kind + ", not a regular file: it was not read.";
    };
    enum Kind { Folder, Fifo, Device, Missing };
    struct Case {
        const char* program;
        std::string job;  // empty: the job file itself is the odd one
        const char* odd;  // the path made a folder, a FIFO or a link to /dev/zero, or removed
        Kind kind;
        std::map<std::string, std::string> results;
    };
    const std::string loaderJob = serialJob("DOWNLOAD", "ZRN-HV", 1785);
    const std::string compileJob = "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n";
    const std::string decompileJob = "MOD:ZRN-HV\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n";
    const Case cases[] = {
        {"progloader",
         "",
         "progloader_setup.txt",
         Fifo,
         {{"DownloadOut.txt", "DOWNLOAD FAILED!\r\n" + notAFile("progloader_setup.txt", "a FIFO") + "\r\n"},
          {"UploadOut.txt", "UPLOAD FAILED!\r\n" + notAFile("progloader_setup.txt", "a FIFO") + "\r\n"}}},
        {"progloader",
         loaderJob,
         "CompileOut.txt",
         Fifo,
         {{"DownloadOut.txt",
           "DOWNLOAD FAILED!\r\n" + notAFile("CompileOut.txt", "a FIFO") + " Nothing was sent.\r\n"}}},
        {"progloader",
         loaderJob,
         "CompileOut.txt",
         Folder,
         {{"DownloadOut.txt",
           "DOWNLOAD FAILED!\r\n" + notAFile("CompileOut.txt", "a folder") + " Nothing was sent.\r\n"}}},
        {"progloader",
         loaderJob,
         "CompileOut.txt",
         Missing,
         {{"DownloadOut.txt", "DOWNLOAD FAILED!\r\nFile " + exe + "/CompileOut.txt does not exist!\r\n"}}},
        {"progcompiler",
         "",
         "progcompiler_setup.txt",
         Folder,
         {{"CompileOut.txt", "Failed Compile!\r\n" + notAFile("progcompiler_setup.txt", "a folder") + "\r\n"},
          {"DecompileOut.prg",
           "FAILED DECOMPILE\r\n" + notAFile("progcompiler_setup.txt", "a folder") + "\r\n"},
          {"CompileOut_LineCount.txt", "<none>"}}},
        {"progcompiler",
         compileJob,
         "Program.prg",
         Fifo,
         {{"CompileOut.txt", "Failed Compile!\r\n" + notAFile("Program.prg", "a FIFO") + "\r\n"},
          {"CompileOut_LineCount.txt", "<none>"}}},
        {"progcompiler",
         compileJob,
         "Program.prg",
         Device,
         {{"CompileOut.txt", "Failed Compile!\r\n" + notAFile("Program.prg", "a device") + "\r\n"}}},
        {"progcompiler",
         compileJob,
         "Program.prg",
         Missing,
         {{"CompileOut.txt", "Failed Compile!\r\nCould not find .prg file!\r\n"},
          {"CompileOut_LineCount.txt", "<none>"}}},
        {"progcompiler",
         decompileJob,
         "UploadOut.txt",
         Folder,
         {{"DecompileOut.prg", "FAILED DECOMPILE\r\n" + notAFile("UploadOut.txt", "a folder") + "\r\n"}}},
        {"progcompiler",
         decompileJob,
         "UploadOut.txt",
         Missing,
         {{"DecompileOut.prg", "FAILED DECOMPILE\r\nNothing to decompile!\r\n"}}},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.program) + " " + c.odd + " " + std::to_string(c.kind);
        const std::string jobFile = std::string(c.program) + "_setup.txt";
        const std::string odd = folder.exeFile(c.odd);
        std::filesystem::remove_all(folder.exeFile(jobFile));
        std::filesystem::remove_all(odd);
        if (!c.job.empty())
            write(jobFile, c.job);
        // An earlier run's success in every result file the run may write.
        for (const auto& [name, text] : c.results)
            write(name, name == "DownloadOut.txt" ? "DOWNLOAD SUCCESS!\r\n" : "PS0\r\nXX\r\n\r\n");
        if (c.kind == Folder) {
            ASSERT_TRUE(std::filesystem::create_directory(odd)) << where;
        }
        if (c.kind == Fifo) {
            ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0) << where;
        }
        if (c.kind == Device)
            std::filesystem::create_symlink("/dev/zero", odd);

        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(exe));
        p.start(QString::fromStdString(folder.exeFile(c.program)), {});
        const bool ended = p.waitForFinished(20000);
        if (!ended)
            p.kill();
        EXPECT_TRUE(ended) << where << ": the program waits on the path";
        EXPECT_EQ(p.exitCode(), 0) << where << p.readAllStandardError().toStdString();
        for (const auto& [name, text] : c.results)
            EXPECT_EQ(result(name), text) << where << " " << name;
        std::filesystem::remove_all(odd);
    }
    EXPECT_TRUE(s->framesIn().empty());
}

}  // namespace
