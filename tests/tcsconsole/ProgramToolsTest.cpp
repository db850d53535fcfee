// The ZRN-TC-S main window's program tools with stand-in batch programs: the job files they write,
// the port handed over around the loader, and what they show.
#include <gmock/gmock.h>

#include <QTextCursor>

#include "common/controls/ProgramText.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "tests/tcsconsole/TcsRig.h"

namespace cd = compileDecompile;
using ::testing::ElementsAre;
using Frames = std::vector<std::string>;

namespace {

// Tests the main window's compile, download, upload, clear and view tools with the batch programs
// replaced by a callback. Each start is logged with the state of port 3 and of polling, the job
// file is kept, and the output planned in results is written for the window to read. Download,
// upload and clear question the device first, hand the port to the loader and take it back; a
// compile uses files only. The tests check that order, and that a refusal comes before the loader
// starts.
class TcsTools : public tcsrig::Fixture {
  protected:
    TcsTools() {
        // Port 3, address 07 and 19200 baud all appear in the job files, so a job built from fixed
        // values instead of the link's own would not match.
        linePort = 3;
        addPort(3);
        device = addDevice("07", 19200);
        main = loadMain("07", "19200");
        cd::setProgramStarter([this](const std::string& path) {
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string job = name == "progloader" ? cd::kLoaderJobFile : cd::kCompilerJobFile;
            starts.push_back(name + (portOpen(3) ? " (port open)" : " (port closed)") +
                             (main->PausePolling ? " paused" : ""));
            jobs.push_back(platform::readFile(folder.exeFile(job)).value_or("<none>"));
            // A program without an entry writes nothing, which is how a run that leaves no result
            // is played.
            auto it = results.find(name);
            if (it != results.end()) {
                for (const auto& [file, bytes] : it->second)
                    put(file, bytes);
            }
            return true;
        });
        clearLog();
    }
    // The callback refers to this fixture and its window, so it is removed before the members are
    // destroyed.
    ~TcsTools() override { cd::setProgramStarter({}); }

    // Returns void because ASSERT_TRUE may only be used in such a function. A failure leaves put()
    // alone; the calling test goes on.
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes));
    }
    // Empty when the file cannot be read, which lets a test check that a file was removed.
    std::optional<std::string> file(const std::string& name) {
        return platform::readFile(folder.exeFile(name));
    }

    std::shared_ptr<sim::TcsDevice> device;
    std::unique_ptr<MainControlForm> main;
    std::vector<std::string> starts, jobs;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> results;
};

TEST_F(TcsTools, DownloadWritesItsJobWithTheDevicesOwnAddressAndBaud) {
    // A download works from this file, so putting it in place does the job of a compile.
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    results["progloader"] = {{"DownloadOut.txt", "Download Done!\r\n"}};
    ui->expectMessage("Done!");
    click(main->DownloadSAP);
    // The device is checked against the link before its threads are stopped.
    EXPECT_EQ(commands(), (Frames{"DN", "DB", "SR0=0", "SR1=0"}));
    // The port is closed for the loader and polling is paused, so the timer does not use the port
    // in the meantime.
    EXPECT_THAT(starts, ElementsAre("progloader (port closed) paused"));
    EXPECT_EQ(
        jobs[0],
        "LIN: 510\r\nCOM:SERIAL\r\nPOR: 3\r\nBAU:19200\r\nDEV:07\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\n"
        "MOD:ZRN-TC-S\r\n");
    EXPECT_TRUE(portOpen(3));
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(TcsTools, UploadAndClearWriteTheirJobs) {
    // One entry serves both jobs: each loader run writes both files, and the clear and the upload
    // find the one they need.
    results["progloader"] = {{"DownloadOut.txt", "Done\r\n"}, {"UploadOut.txt", "&01$000000\r\n"}};
    results["progcompiler"] = {{"DecompileOut.prg", "X1000\r\nEND\r\n"}};
    ui->expectMessage("Done!");
    click(main->clearSpace);
    EXPECT_EQ(jobs[0],
              "LIN: 510\r\nCOM:SERIAL\r\nPOR: 3\r\nBAU:19200\r\nDEV:07\r\nOPE:CLEAR\r\nFIL:CompileOut.txt\r\n"
              "MOD:ZRN-TC-S\r\n");
    // Drops what the clear sent, so the next check sees the upload's queries only.
    clearLog();
    ui->expectMessage("Done!");
    click(main->UploadSAP);
    EXPECT_EQ(commands(), (Frames{"DN", "DB"}));  // the threads are not stopped for an upload
    EXPECT_EQ(jobs[1],
              "LIN:510\r\nCOM:SERIAL\r\nPOR: 3\r\nBAU:19200\r\nDEV:07\r\nOPE:UPLOAD\r\nFIL:CompileOut.txt\r\n"
              "MOD:ZRN-TC-S\r\n");
    EXPECT_EQ(jobs[2], "MOD:ZRN-TC-S\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "X1000\r\nEND\r\n");
    EXPECT_TRUE(portOpen(3));
}

TEST_F(TcsTools, AFailedDecompileKeepsTheText) {
    programText::SetBoxText(*main->OrgProgram, "MY PROGRAM\r\n");
    results["progloader"] = {{"UploadOut.txt", "&01$000000\r\n"}};
    results["progcompiler"] = {{"DecompileOut.prg", "FAILED DECOMPILE\r\nBad record\r\n"}};
    ui->expectMessage("FAILED DECOMPILE\r\nBad record\r\n");
    click(main->UploadSAP);
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "MY PROGRAM\r\n");
}

TEST_F(TcsTools, ASilentDeviceRunsNoLoaderAndStopsNothing) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "DN", 1));
    ui->expectMessage("No Communication with device!\r\nNothing was downloaded.");
    click(main->DownloadSAP);
    EXPECT_TRUE(starts.empty());
    // Silence to the first query ends the job: DB is not asked and no thread is stopped.
    EXPECT_EQ(commands(), Frames{"DN"});
    EXPECT_EQ(main->ComStatusDisplay->text(), "No Communication");
    // Not linked now: the console's message, and an upload says nothing.
    ui->expectMessage("Communication not open!");
    click(main->DownloadSAP);
    click(main->UploadSAP);
    EXPECT_TRUE(starts.empty());
}

// The job goes to the verified link only: a "DN" or "DB" reply naming another device or rate refuses
// it before anything else is sent, with a message naming both.
TEST_F(TcsTools, RepliesNamingAnotherDeviceRefuseTheJob) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    // The DN replies are a proper name with address 05, a name with one digit too few and a name
    // with another prefix. The DB replies are a code for 38400 baud and an error text that gives
    // no rate. The message ends with the verb of the button pressed.
    struct Case {
        const char* query;
        const char* reply;
        QPushButton* button;
        std::string message;
    } cases[] = {
        {"DN", "TCQ05", main->DownloadSAP,
         "The device answered \"DN\" with \"TCQ05\" (address 05), but the link is at address 07.\r\n"
         "Nothing was downloaded."},
        {"DN", "TCQ7", main->UploadSAP,
         "The device answered \"DN\" with \"TCQ7\", which is no ZRN-TC-S name.\r\nNothing was uploaded."},
        {"DN", "HVQ07", main->clearSpace,
         "The device answered \"DN\" with \"HVQ07\", which is no ZRN-TC-S name.\r\nNothing was erased."},
        {"DB", "3", main->DownloadSAP,
         "The device answered \"DB\" with \"3\" (38400 baud), but the link runs at 19200 baud.\r\n"
         "Nothing was downloaded."},
        {"DB", "?DB", main->clearSpace,
         "The device answered \"DB\" with \"?DB\" (no baud rate), but the link runs at 19200 baud.\r\n"
         "Nothing was erased."},
    };
    for (const Case& c : cases) {
        // The fault's text is replaced, so the device can give any wrong answer, even one that
        // looks valid like TCQ05.
        sim::Fault wrong = testsupport::MakeFault(sim::FaultKind::ErrorReply, c.query, 1);
        wrong.text = c.reply;
        device->faults().add(wrong);
        clearLog();
        ui->expectMessage(c.message);
        click(c.button);
        EXPECT_TRUE(starts.empty()) << c.reply;
        // The same window serves all five cases, so a refusal must leave the link up; otherwise
        // the next click would only report that communication is not open.
        const Frames sent = commands();
        EXPECT_TRUE(std::find(sent.begin(), sent.end(), "SR0=0") == sent.end()) << c.reply;
        ui->verify();
    }
}

TEST_F(TcsTools, AFailedCompileIsNotDownloaded) {
    put("CompileOut.txt", "Failed Compile!\r\nUnknown command\r\nLine: 3\r\n");
    // The compiler's own text is shown with the refusal added. The file is checked before the
    // device, so no query goes out either.
    ui->expectMessage("Failed Compile!\r\nUnknown command\r\nLine: 3\r\nNothing was downloaded.");
    click(main->DownloadSAP);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(commands().empty());
}

TEST_F(TcsTools, AMissingResultIsAFailureAndThePortComesBack) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    put("DownloadOut.txt", "Download Done!\r\n");  // an earlier run's: removed first
    // No output is planned, so the loader leaves nothing behind. Had the old file stayed, its
    // "Download Done!" would have passed for this run's result.
    ui->expectMessage("File " + folder.exeFile("DownloadOut.txt") + " does not exist!\r\n");
    click(main->DownloadSAP);
    EXPECT_FALSE(file("DownloadOut.txt"));
    EXPECT_TRUE(portOpen(3));
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(TcsTools, APortThatCannotBeReopenedShowsAnInvalidPort) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    results["progloader"] = {{"DownloadOut.txt", "Download Done!\r\n"}};
    // The result is written before the port vanishes, so the download itself counts as done and
    // only the reopening fails.
    cd::setProgramStarter([this](const std::string&) {
        put("DownloadOut.txt", "Download Done!\r\n");
        vanishPort(3);
        return true;
    });
    ui->expectMessage("Done!");
    // The second message comes from the failed reopening. Any text is accepted, since only its
    // appearance matters here.
    ui->expectMessage(::testing::_);  // the control's description
    click(main->DownloadSAP);
    EXPECT_EQ(main->ComStatusDisplay->text(), "Invalid Port");
    EXPECT_FALSE(main->ComPortStatus);
    // Polling must resume even though the port did not come back.
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(TcsTools, CompileShowsTheLineCountAndHighlightsAFailingLine) {
    programText::SetBoxText(*main->OrgProgram, "X1000\r\nBAD\r\nEND\r\n");
    results["progcompiler"] = {{"CompileOut.txt", std::string(57 * 12, 'x')}};
    std::string listing;
    // Builds 57 records; the blank line added below ends the listing and is not counted, so the
    // label shows 57 and the last item is number 56.
    for (int i = 0; i < 57; ++i)
        listing += "&01$000000\r\n";
    results["progcompiler"] = {{"CompileOut.txt", listing + "\r\n"}};
    ui->expectMessage("Done!");
    click(main->CompileAll);
    EXPECT_EQ(main->CompiledLines->text(), "Lines:  57");
    ASSERT_EQ(main->CompileList->count(), 57);
    EXPECT_EQ(main->CompileList->item(56)->text(), "&01$000000");
    EXPECT_EQ(jobs[0], "MOD:ZRN-TC-S\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    // The box text is saved byte for byte as the compiler's input, line ends included.
    EXPECT_EQ(file("Program.prg"), "X1000\r\nBAD\r\nEND\r\n");
    EXPECT_TRUE(commands().empty());  // a compile leaves the device alone
    results["progcompiler"] = {{"CompileOut.txt", "Failed Compile!\r\nUnknown command\r\nLine: 2\r\n"}};
    ui->expectMessage("Failed Compile!\r\nUnknown command\r\nLine: 2\r\n");
    click(main->CompileAll);
    EXPECT_EQ(main->OrgProgram->textCursor().selectedText().toStdString(), "\u2029BAD");
    // The results are the failed compile's, not the earlier one's.
    EXPECT_EQ(main->CompiledLines->text(), "Lines:");
    EXPECT_EQ(main->CompileList->count(), 0);
}

TEST_F(TcsTools, ViewPausesPollingAndSavesTheListing) {
    put("CompileOut.txt", "&01$000005\r\n\r\n");
    const std::string saved = folder.path() + "/listing.cpg";
    ui->answerSave(saved).expectMessage("Save Done!");
    bool pausedInside = false;
    // Runs inside the click on ViewCompiled, while the dialog is open, which is the only time the
    // pause can be seen.
    ui->onModal([&](QDialog& w) {
        pausedInside = main->PausePolling;
        // A timer tick during the pause must send nothing; the empty command list below proves it.
        main->Timer1_Timer();
        w.findChild<QPushButton*>("Save")->click();
    });
    click(main->ViewCompiled);
    EXPECT_TRUE(pausedInside);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(main->PausePolling);
    // The saved listing must equal CompileOut.txt exactly, closing blank line included.
    EXPECT_EQ(platform::readFile(saved), "&01$000005\r\n\r\n");
}

}  // namespace
