// The whole loader process in the test: job file, window, link to the simulated ZRN-HV, result.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ModalWait.h"
#include "platform/ProgramFolder.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "progloader/CompilerForm.h"
#include "progloader/DownloadForm.h"
#include "progloader/Initial.h"
#include "progloader/modVeltrunic.h"
#include "sim/Bus.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "sim/InProcessUsb.h"
#include "sim/StoreDevice.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Drives the loader from job file to result file, with simulated serial and USB links in place of
// hardware. A test puts a device on the bus, opens a wire on the port its job names, sets what
// happens in the modal window and calls Form_Load, which returns when the run is over. The outcome
// is then read from DownloadOut.txt or UploadOut.txt, the bus log and the device's store. Clearing
// reports in DownloadOut.txt, as a download does. The two form tests and the layout test at the
// end build the windows directly, without a job file.
class InitialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loader's sleeps return at once, so waits cost no real time. The hook outlives the
        // fixture object, so TearDown has to take it out again for later tests.
        platform::setSleepHook([](int) {});
    }
    void TearDown() override { platform::setSleepHook(nullptr); }
    void writeJob(const std::string& lines) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/progloader_setup.txt", lines));
    }
    std::string result(const std::string& name) {
        return platform::readFile(folder.path() + "/" + name).value_or("<none>");
    }
    // Static, so that it can be handed to onModal as a plain function.
    static void untilClosed(QDialog& w) { loadertest::runUntilClosed(w); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    // Not on the bus yet: a test that wants the device to answer adds it itself.
    std::shared_ptr<sim::HvDevice> hv = std::make_shared<sim::HvDevice>(clock);
};

TEST_F(InitialTest, JobThatCannotRunStillLeavesAResult) {
    struct Case {
        std::optional<std::string> job;  // none: no job file
        std::string download;
        std::string upload;
    };
    const std::string tooLarge =
        "File " + folder.path() +
        "/progloader_setup.txt is larger than 65536 bytes, more than any job file: it "
        "was not read.";
    // When the operation is unknown, both files get the failure, since either caller may be
    // waiting; "upload" in small letters is unknown too. Otherwise only the operation's own file
    // is written. The first fault found is reported: LIN:many also lacks a COM line, yet the
    // number is named. In the long LIN case the 64 characters are "LIN:1", the control character
    // and 58 twos; the control character counts but is not written.
    const Case cases[] = {
        {std::nullopt, "DOWNLOAD FAILED!\r\nCould not find configuration file\r\n",
         "UPLOAD FAILED!\r\nCould not find configuration file\r\n"},
        {"OPE:upload\r\nCOM:SERIAL\r\n", "DOWNLOAD FAILED!\r\nUnknown operation!\r\n",
         "UPLOAD FAILED!\r\nUnknown operation!\r\n"},
        {"OPE:UPLOAD\r\nLIN:many\r\n", "<none>",
         "UPLOAD FAILED!\r\nInvalid number in job file: LIN:many\r\n"},
        {"OPE:CLEAR\r\nLIN:85\r\nCOM:RS232\r\n", "DOWNLOAD FAILED!\r\nUnknown communication method!\r\n",
         "<none>"},
        {"OPE:UPLOAD\r\nLIN:85\r\n", "<none>", "UPLOAD FAILED!\r\nUnknown communication method!\r\n"},
        // a failure line quotes at most 64 characters of what it names
        {"OPE:UPLOAD\r\nLIN:1\x01" + std::string(60000, '2') + "\r\n", "<none>",
         "UPLOAD FAILED!\r\nInvalid number in job file: LIN:1" + std::string(58, '2') + "\r\n"},
        // a job file above its bound is not read: its operation is not known either
        {"OPE:UPLOAD\r\nLIN:1" + std::string(65536, '2') + "\r\n", "DOWNLOAD FAILED!\r\n" + tooLarge + "\r\n",
         "UPLOAD FAILED!\r\n" + tooLarge + "\r\n"},
        // a device address that is not two digits never reaches a frame
        {"OPE:CLEAR\r\nLIN:85\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:0\x01\r\n",
         "DOWNLOAD FAILED!\r\nInvalid device address in job file: DEV:0\r\n", "<none>"},
        {"OPE:UPLOAD\r\nLIN:85\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:1\r\n", "<none>",
         "UPLOAD FAILED!\r\nInvalid device address in job file: DEV:1\r\n"},
        {"OPE:DOWNLOAD\r\nLIN:85\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\n",
         "DOWNLOAD FAILED!\r\nInvalid device address in job file: DEV:\r\n", "<none>"},
        {"OPE:DOWNLOAD\r\nLIN:85\r\nCOM:USB\r\nDEV:1A\r\nMOD:ZRN-HV\r\n",
         "DOWNLOAD FAILED!\r\nInvalid device address in job file: DEV:1A\r\n", "<none>"},
        // on USB no address means the model's first device
        {"OPE:DOWNLOAD\r\nLIN:85\r\nCOM:USB\r\nDEV:\r\nMOD:ZRN-HV\r\n",
         "DOWNLOAD FAILED!\r\nCould not find USB device!\r\n", "<none>"},
    };
    for (const Case& c : cases) {
        // Leftovers of the previous case would hide a result that was not written, or supply a job
        // file to a case that has none. Removing a missing file does no harm.
        std::remove((folder.path() + "/DownloadOut.txt").c_str());
        std::remove((folder.path() + "/UploadOut.txt").c_str());
        std::remove((folder.path() + "/progloader_setup.txt").c_str());
        if (c.job)
            writeJob(*c.job);
        Initial().Form_Load();
        // The job names the failing case, cut to 80 characters because some jobs are tens of
        // thousands long.
        EXPECT_EQ(result("DownloadOut.txt"), c.download) << c.job.value_or("no job").substr(0, 80);
        EXPECT_EQ(result("UploadOut.txt"), c.upload) << c.job.value_or("no job").substr(0, 80);
    }
    // Every one of these jobs fails before a window is made.
    EXPECT_TRUE(ui->modalWindows().empty());
}

TEST_F(InitialTest, DownloadWindowWritesTheDevice) {
    bus.add(hv);
    // The wire carries port 1, the POR of the job, and has to exist for as long as the loader
    // runs.
    sim::InProcessSerial wire(bus, 1);
    writeJob(
        "LIN:1785\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:"
        "ZRN-HV\r\n");
    ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/CompileOut.txt", "&12$3000\r\nSE\r\n\r\n"));
    ui->onModal([](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "SA Download");
        untilClosed(w);
    });
    Initial().Form_Load();
    EXPECT_EQ(ui->modalWindows(), std::vector<std::string>{"DownloadForm"});
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_EQ((hv->storedLines()), (std::map<int, std::string>{{0, "&12$3000"}, {1, "SE"}}));
    const auto commands = bus.log().commandsIn();
    // Two program lines and 83 blank ones fill SA0 to SA84, although the job allows 1785 lines.
    // The blank ones do not appear among the stored lines.
    ASSERT_EQ(commands.size(), 85u);
    EXPECT_EQ(commands[2], "SA2=      ");
    EXPECT_EQ(commands[84], "SA84=      ");
    EXPECT_FALSE(wire.isOpen(1));  // handed back by the window's unload
}

TEST_F(InitialTest, CancelButtonEndsTheRun) {
    bus.add(hv);
    sim::InProcessSerial wire(bus, 1);
    writeJob("LIN:1785\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:CLEAR\r\nMOD:ZRN-HV\r\n");
    ui->onModal([](QDialog& w) {
        auto* cancel = w.findChild<QPushButton*>("Cancel");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        // Clicked before the window has run any events, so no command has gone out yet, which the
        // empty bus log confirms. The click closes the window before it returns.
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    Initial().Form_Load();
    EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nCancelled by the user!\r\n");
    EXPECT_TRUE(bus.log().commandsIn().empty());
}

TEST_F(InitialTest, TitleBarCloseIsCancel) {
    bus.add(hv);
    sim::InProcessSerial wire(bus, 1);
    writeJob("LIN:85\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:UPLOAD\r\nMOD:ZRN-HV\r\n");
    // The handler returns without running the job, and closing the window then has the same result
    // as the Cancel button, except that no button was pressed.
    ui->onModal([](QDialog& w) { EXPECT_EQ(w.windowTitle(), "SA Upload"); });  // closed at once
    Initial().Form_Load();
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCancelled by the user!\r\n");
}

TEST_F(InitialTest, PortThatCannotOpenShowsNoWindow) {
    // The job asks for port 7 while the only wire is on port 1. The port is opened before the
    // window is made, so the failure leaves just the result file.
    writeJob("LIN:85\r\nCOM:SERIAL\r\nPOR:7\r\nBAU:9600\r\nDEV:01\r\nOPE:UPLOAD\r\nMOD:ZRN-HV\r\n");
    sim::InProcessSerial wire(bus, 1);
    Initial().Form_Load();
    EXPECT_TRUE(ui->modalWindows().empty());
    EXPECT_EQ(result("UploadOut.txt"), "UPLOAD FAILED!\r\nCould not open serial port!\r\n");
}

// A compiled file goes into the device's store and comes back in UploadOut.txt.
TEST_F(InitialTest, DownloadThenUploadThroughTheStore) {
    std::string records;
    for (int i = 0; i < 36; ++i)
        records += std::string("^S") + char(i) + "\xff\xff\xff\r\n";
    // These literals contain zero bytes, so their length of 8 is given: six bytes of record and
    // the line end. With the 36 above and the "$$$$$$" record this makes 39, the count expected in
    // the store.
    records += std::string("&\x0c\x00\x05\x00\x00\r\n", 8) + std::string("SE\0\0\0\0\r\n", 8) +
               std::string("$$$$$$\r\n");
    struct Case {
        const char* model;
        const char* link;
        std::string compiled;
        std::size_t stored;
        std::string uploaded;
    };
    // Records hold CR and zero bytes, which only the USB block carries through.
    const Case cases[] = {
        {"KVX-42", "SERIAL", "A1\r\nB2\r\n\r\n", 2, "A1\r\nB2\r\n\r\n"},
        {"KVX-44F", "USB", records, 39, records},
    };
    for (const Case& c : cases) {
        // Each model gets its own device, bus and links, so nothing stored by one case can be
        // uploaded by the next. Both links are present and the COM line of the job picks one.
        auto kvx = std::make_shared<sim::StoreDevice>(clock, c.model);
        sim::Bus kvxBus{clock};
        kvxBus.add(kvx);
        sim::InProcessSerial wire(kvxBus, 1);
        sim::InProcessUsb usb({kvx});
        const std::string link = std::string("LIN:1700\r\nCOM:") + c.link +
                                 "\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nFIL:CompileOut.txt\r\n";
        writeJob(link + "OPE:DOWNLOAD\r\nMOD:" + c.model + "\r\n");
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/CompileOut.txt", c.compiled));
        ui->onModal(untilClosed);
        // Kept in a variable, unlike elsewhere, because its USB handle is needed after the run.
        Initial download;
        download.Form_Load();
        EXPECT_EQ(result("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << c.model;
        EXPECT_EQ(kvx->storedLines().size(), c.stored) << c.model;
        platform::fnVeltrunicComClose(download.link().state.UsbHandle);  // as the loader process's end does

        writeJob(link + "OPE:UPLOAD\r\nMOD:" + c.model + "\r\n");
        ui->onModal(untilClosed);
        Initial().Form_Load();
        // The upload must give back the compiled file byte for byte, including the empty line that
        // ends the serial program.
        EXPECT_EQ(result("UploadOut.txt"), c.uploaded) << c.model;
    }
}

TEST(DownloadFormTest, Controls) {
    const modVeltrunic::LoaderJob job;
    modVeltrunic::LoaderLink link(job);
    // The window is only built here, never shown, so neither a port nor a device is needed.
    DownloadForm w(job, link);
    EXPECT_EQ(w.windowTitle(), "SA Download");
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "Overall:");
    EXPECT_EQ(w.findChild<QLabel*>("Label2")->text(), "Current Task:");
    EXPECT_EQ(w.findChild<QLabel*>("ProgressLabel")->text(), "Progress");
    // Progress is counted in thousandths of the whole, whatever the number of lines.
    EXPECT_EQ(w.Progress->maximum(), 1000);
}

TEST(CompilerFormTest, Controls) {
    const modVeltrunic::LoaderJob job;
    modVeltrunic::LoaderLink link(job);
    CompilerForm w(job, link);
    EXPECT_EQ(w.windowTitle(), "SA Upload");
    EXPECT_EQ(w.findChild<QLabel*>("label")->text(), "Uploading the program...");
    EXPECT_EQ(w.findChild<QLabel*>("ProgressLabel")->text(), "Progress");
    EXPECT_EQ(w.findChild<QPushButton*>("Cancel")->text(), "Cancel");
    // Building the window must not start the timer; a job begins only once the window runs.
    EXPECT_FALSE(w.StatusTimer->isActive());
}

}  // namespace

// Both windows take their size limits from their layout when they are made: the window system has
// nothing to complain about when they open, and they open at their layout's size.
TEST(LoaderWindowTest, OpensAtItsLayoutSizeWithoutAWarning) {
    // Static because Qt takes the message handler as a plain function pointer, so the lambda
    // cannot capture a local list.
    static std::vector<std::string> warnings;
    const modVeltrunic::LoaderJob job;
    modVeltrunic::LoaderLink link(job);
    DownloadForm download(job, link);
    CompilerForm upload(job, link);
    for (QDialog* w : {static_cast<QDialog*>(&download), static_cast<QDialog*>(&upload)}) {
        warnings.clear();
        // Installed just around the showing of one window and put back before the checks, so other
        // messages are not counted. Debug and info messages are let go; warnings and worse are
        // collected.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    warnings.push_back(text.toStdString());
            });
        w->show();
        // Handles the events that showing has queued, so that complaints made while the window is
        // laid out and placed are caught too.
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        EXPECT_EQ(warnings, std::vector<std::string>{}) << w->objectName().toStdString();
        EXPECT_GE(w->width(), 420) << w->objectName().toStdString();
        // expandedTo takes the larger value in each direction: a hint of 400 by 200 with a minimum
        // of 420 by 150 would give 420 by 200.
        EXPECT_EQ(w->size(), w->sizeHint().expandedTo(w->minimumSize())) << w->objectName().toStdString();
        w->hide();
    }
}
