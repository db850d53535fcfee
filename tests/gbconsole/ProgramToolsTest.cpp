// The loader tools of the main window and the program editor, with the batch programs played by the test.
#include <gmock/gmock.h>

#include <cstdio>
#include <optional>

#include "common/core/JobFiles.h"
#include "gbconsole/ProgramEditForm.h"
#include "tests/gbconsole/GbFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Presses the clear, download, upload and compile buttons of the main window and the program
// editor while the test stands in for the batch programs. A click writes a job file and starts a
// program; the starter set here copies that job and the link's state into runs, then onRun plays
// the program by writing its result file, which the window reads when the start returns. runs,
// waits and the closed handles pile up during a test, so a loop that counts them clears them on
// each pass.
class ProgramTools : public gbtest::Fixture {
  protected:
    // The starter runs inside the button's click, so what it reads is the window's state in the
    // middle of the job, which can no longer be seen once click() returns.
    ProgramTools() {
        compileDecompile::setProgramStarter([this](const std::string& path) {
            // With no slash in the path rfind gives npos, and npos + 1 wraps to 0, so the whole
            // path is then the name.
            const std::string program = path.substr(path.rfind('/') + 1);
            // The snapshot is taken before onRun, so the job text is what the window wrote, not
            // what the played program leaves. A missing job file gives an empty text, and without
            // a main window paused is false.
            Run run{program,
                    readExeFile(program == "progloader" ? "progloader_setup.txt" : "progcompiler_setup.txt")
                        .value_or(""),
                    window ? window->PausePolling : false, usbCalls->closed, waits.size()};
            runs.push_back(run);
            // A test that sets no onRun still gets its run recorded and a start that succeeds, but
            // no result file is written.
            if (onRun)
                onRun(program);
            return true;
        });
    }
    // The starter holds this fixture's this pointer and is kept outside the fixture, so it must go
    // before the fixture does; a later start would otherwise call into a destroyed object.
    ~ProgramTools() override { compileDecompile::setProgramStarter({}); }

    // State at one program start. The lists that go on growing are kept as a copy or a length, so
    // a test can tell what came before the job from what came after it.
    struct Run {
        std::string program;
        std::string job;
        bool paused;
        std::vector<platform::UsbHandleT> closedSoFar;
        std::size_t waitsSoFar;
    };
    std::vector<Run> runs;
    std::function<void(const std::string&)> onRun;
};

// The count is passed as text because its spacing differs by operation: a clear and a download
// write " 1275" with a leading space, an upload writes "1275".
std::string LoaderJob(const char* count, const char* operation) {
    return std::string("LIN:") + count + "\r\nCOM:USB\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:" + operation +
           "\r\nFIL:CompileOut.txt\r\nMOD:ZRN-GB\r\n";
}

// Both operations must let go of the USB handle before the loader starts and take a new one
// afterwards, with polling held back for as long as the window has no handle of its own.
TEST_F(ProgramTools, ClearAndDownloadCloseTheHandleAroundTheJobAndReopenTheChosenDevice) {
    auto& w = polling();
    // The download is refused when no compile output exists, so the file has to be there before
    // the click.
    writeExeFile("CompileOut.txt", "A00001\r\n\r\n");
    onRun = [this](const std::string&) { writeExeFile("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n"); };
    for (auto [button, operation] : {std::pair{w.Command7, "CLEAR"}, {w.DownloadSAP, "DOWNLOAD"}}) {
        SCOPED_TRACE(operation);
        // Without these clears the second pass would count the first pass's run and waits as well.
        runs.clear();
        waits.clear();
        // The handle is noted before the click, to be found among the closed ones at the job's
        // start and to differ from the one in use afterwards.
        const auto handle = state().UsbHandle;
        usbCalls->closed.clear();
        // Group 3 is chosen so that the return to group 1 after the job shows; from group 1
        // nothing would be seen to change.
        w.SetAuxPhase(3);
        const std::size_t before = usbCommands().size();
        ui->expectMessage("Done!");
        button->click();
        ui->verify();
        // The name is asked first and both programs are stopped next; all three need the handle,
        // so they come before it is closed.
        EXPECT_THAT(commandsSince(before), ElementsAre("DN", "SR0=0", "SR1=0"));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].program, "progloader");
        EXPECT_EQ(runs[0].job, LoaderJob(" 1275", operation));
        EXPECT_TRUE(runs[0].paused);
        // Exactly one handle is closed when the loader starts, the one the window was using.
        EXPECT_EQ(runs[0].closedSoFar, std::vector<platform::UsbHandleT>{handle});
        EXPECT_THAT(waits, ElementsAre(100, 100));
        EXPECT_EQ(runs[0].waitsSoFar, 2u) << "both waits before the job";
        EXPECT_NE(state().UsbHandle, handle) << "reopened";
        EXPECT_EQ(state().UsbDeviceIndex, 0);
        EXPECT_FALSE(w.PausePolling);
        EXPECT_EQ(w.AuxPhase(), 1);
        EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST")) << "the reopened handle polls";
    }
}

// An upload starts two programs: the loader fetches the code, then the compiler program turns it
// back into text. Here the second one fails, so its file is shown as the message and the box keeps
// the user's own text.
TEST_F(ProgramTools, UploadKeepsTheGroupAndFillsTheBoxOnlyAfterADecompile) {
    auto& w = polling();
    w.OrgProgram->setPlainText("mine");
    w.SetAuxPhase(3);
    onRun = [this](const std::string& program) {
        if (program == "progloader")
            writeExeFile("UploadOut.txt", "A00001\r\n");
        else
            writeExeFile("DecompileOut.prg", "FAILED DECOMPILE\r\nbad line\r\n");
    };
    const std::size_t before = usbCommands().size();
    ui->expectMessage("FAILED DECOMPILE\r\nbad line\r\n");
    w.UploadSAP->click();
    // Only the name is asked; the running programs are not stopped, unlike for a clear or a
    // download.
    EXPECT_THAT(commandsSince(before), ElementsAre("DN"));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].job, LoaderJob("1275", "UPLOAD"));
    EXPECT_EQ(runs[1].job, "MOD:ZRN-GB\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
    EXPECT_TRUE(waits.empty()) << "no waits around an upload";
    EXPECT_EQ(w.OrgProgram->toPlainText(), "mine");
    EXPECT_EQ(w.AuxPhase(), 3);
    EXPECT_FALSE(w.PausePolling);
}

// After one empty reply has cost the link, clear and upload do nothing at all, while a download
// says that the communication is not open. None of them sends a command or starts a program.
TEST_F(ProgramTools, WithoutALink) {
    auto& w = polling();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "PX", 1));
    ui->expectMessage("Communication Error!");
    tick();
    ui->verify();
    const std::size_t before = usbCommands().size();
    w.Command7->click();
    w.UploadSAP->click();
    ui->expectMessage("Communication not open!");
    w.DownloadSAP->click();
    EXPECT_THAT(commandsSince(before), IsEmpty());
    EXPECT_TRUE(runs.empty());
}

// The job itself succeeds and only the reopening after it fails, so the user gets both messages.
// Polling must be released all the same, or the window would stay paused after the failure.
TEST_F(ProgramTools, AFailedReopenMarksTheLinkUnusable) {
    auto& w = polling();
    onRun = [this](const std::string&) {
        writeExeFile("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
        // The fault is added while the loader is running, after the DN and stop commands have been
        // answered, so that it meets the reopening.
        gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbOpenFail, "*", 1));
    };
    ui->expectMessage("Done!");
    ui->expectMessage("Communication Error! (USB)");
    w.Command7->click();
    EXPECT_FALSE(w.linkOpen());
    EXPECT_FALSE(w.PausePolling);
}

// The editor and the main window share CompileOut.txt in the program folder: what the editor
// compiles is what the main window's download sends, although the main window's own text was never
// compiled.
TEST_F(ProgramTools, TheEditorStartsEmptyAndItsCompileFeedsTheMainDownload) {
    auto& w = polling();
    w.OrgProgram->setPlainText("main text");
    onRun = [this](const std::string& program) {
        if (program == "progcompiler")
            writeExeFile("CompileOut.txt", "A00001\r\nA00002\r\n\r\n");
        else
            writeExeFile("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    };
    bool pausedInside = false;
    // The handler acts as the user while the editor is open, within the click on Command8, which
    // is why the pause can be seen from here and is over after that click.
    ui->onModal([&](QDialog& d) {
        auto& editor = dynamic_cast<ProgramEditForm&>(d);
        pausedInside = w.PausePolling;
        EXPECT_EQ(editor.OrgProgram->toPlainText(), "");
        editor.OrgProgram->setPlainText("A\nB");
        ui->expectMessage("Done!");
        editor.CompileAll->click();
        editor.Close->click();
    });
    w.Command8->click();
    EXPECT_TRUE(pausedInside);
    EXPECT_FALSE(w.PausePolling);
    // The two lines "A\nB" are saved with a carriage return and line feed after each, the last one
    // included.
    EXPECT_EQ(readExeFile("Program.prg").value_or(""), "A\r\nB\r\n");
    ui->expectMessage("Done!");
    w.DownloadSAP->click();
    // The first run is the editor's compile, the second the main window's loader.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].program, "progloader");

    ui->onModal([&](QDialog& d) {
        EXPECT_EQ(dynamic_cast<ProgramEditForm&>(d).OrgProgram->toPlainText(), "") << "a fresh editor";
    });
    w.Command8->click();
    EXPECT_EQ(w.OrgProgram->toPlainText(), "main text");
}

// The editor has its own ComStatus but uses the main window's link. A failed exchange in the
// editor therefore has to end the link for both windows, with the message shown just once.
TEST_F(ProgramTools, TheEditorAfterAFailedExchange) {
    polling();
    ProgramEditForm editor(window->ChildLink(), window.get());
    editor.ComStatus = true;
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "SR=1", 1));
    ui->expectMessage("Communication Error!");
    editor.RunProg->click();
    EXPECT_FALSE(editor.ComStatus);
    // Counting starts after the failed exchange, so the SR=1 that lost the link is not among the
    // commands that must be absent.
    const std::size_t before = usbCommands().size();
    editor.RunProg->click();
    editor.StopProg->click();
    editor.UploadSAP->click();
    ui->expectMessage("Communication not open!");
    editor.DownloadSAP->click();
    EXPECT_THAT(commandsSince(before), IsEmpty());
    // The main window finds the link lost: nothing sent, no second message, the lost link shown.
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_FALSE(window->linkOpen());
    EXPECT_EQ(window->Pos->text(), "COM ERR");
}

// The checks run in a fixed order: the compile output first, which needs no device, then the name
// by DN. That is why the first two cases send nothing and the other three send DN alone. A refusal
// leaves the link open and polling free.
TEST_F(ProgramTools, ARefusedJobSendsNothingThatChangesTheDevice) {
    auto& w = polling();
    const struct {
        const char* what;
        std::optional<std::string> compileOut;  // nothing: no CompileOut.txt
        const char* dnReply;                    // nothing: the device's own
        QPushButton* button;
        std::string message;
        std::vector<std::string> sent;
    } cases[] = {
        {"no compile",
         std::nullopt,
         nullptr,
         w.DownloadSAP,
         "File " + folder.exeFile("CompileOut.txt") + " does not exist!\r\nNothing was downloaded.",
         {}},
        {"a failed compile",
         "Failed Compile!\r\nLine: 2\r\n",
         nullptr,
         w.DownloadSAP,
         "Failed Compile!\r\nLine: 2\r\nNothing was downloaded.",
         {}},
        {"another device's name",
         "A00001\r\n\r\n",
         "GBQ07",
         w.DownloadSAP,
         "The device answered DN with \"GBQ07\", but the chosen device is \"ZRN-GB GBQ01\". Nothing was "
         "downloaded.",
         {"DN"}},
        {"a name of no address",
         "A00001\r\n\r\n",
         "GBQ",
         w.Command7,
         "The device answered DN with \"GBQ\", but the chosen device is \"ZRN-GB GBQ01\". Nothing was "
         "erased.",
         {"DN"}},
        {"an upload from another device",
         std::nullopt,
         "GBQ02",
         w.UploadSAP,
         "The device answered DN with \"GBQ02\", but the chosen device is \"ZRN-GB GBQ01\". Nothing was "
         "uploaded.",
         {"DN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the case before must not stay, or a case meant to have no compile output
        // would find one.
        std::remove(folder.exeFile("CompileOut.txt").c_str());
        if (c.compileOut)
            writeExeFile("CompileOut.txt", *c.compileOut);
        // The fault kind serves only to give one DN a chosen text as its answer; the text itself
        // may look like a proper name.
        if (c.dnReply)
            gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "DN", 1, c.dnReply));
        const std::size_t before = usbCommands().size();
        ui->expectMessage(c.message);
        c.button->click();
        ui->verify();
        EXPECT_EQ(commandsSince(before), c.sent);
        // runs is never cleared in this loop, so it stays empty over all the cases so far.
        EXPECT_TRUE(runs.empty());
        EXPECT_TRUE(w.linkOpen());
        EXPECT_FALSE(w.PausePolling);
    }
}

// Stop sends SR=0 and then ABORT, Run sends SR=1, and no speed is written with either.
TEST_F(ProgramTools, TheEditorsStopHasNoSpeeds) {
    polling();
    ProgramEditForm editor(window->ChildLink(), window.get());
    editor.ComStatus = true;
    const std::size_t before = usbCommands().size();
    editor.StopProg->click();
    editor.RunProg->click();
    EXPECT_THAT(commandsSince(before), ElementsAre("SR=0", "ABORT", "SR=1"));
}

// The line count shown is the last compile's: a failed compile leaves none of the one before.
TEST_F(ProgramTools, AFailedCompileLeavesNoLineCount) {
    // The first compile gives two code lines and an empty one, and the empty one is not counted,
    // hence 2. The failure's own "Line: 2" must not be taken for a count.
    auto& w = polling();
    w.OrgProgram->setPlainText("A\nB");
    std::string result = "A00001\r\nA00002\r\n\r\n";
    // result is captured by reference, so changing the string below changes what the next compile
    // writes.
    onRun = [&](const std::string&) { writeExeFile("CompileOut.txt", result); };
    ui->expectMessage("Done!");
    w.CompileAll->click();
    EXPECT_EQ(w.CompiledTotal->text(), "Lines:  2");
    result = "Failed Compile!\r\nSyntax error\r\nLine: 2\r\n";
    ui->expectMessage(result);
    w.CompileAll->click();
    EXPECT_EQ(w.CompiledTotal->text(), "Lines:");
}

}  // namespace
