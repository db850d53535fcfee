// The main window's program buttons on a simulated ZRN-HV: the job files the jobs write, the link
// handed to the loader and taken back, the compile against the real compiler, the program editor
// and the compiled-program view.
#include <gmock/gmock.h>

#include <QTextCursor>
#include <functional>
#include <map>

#include "common/controls/ProgramText.h"
#include "common/link/UsbDevices.h"
#include "common/jobs/compileDecompile.h"
#include "hvconsole/ProgramEditForm.h"
#include "hvconsole/ViewCompiledForm.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"

namespace cd = compileDecompile;
using programText::BoxText;
using programText::SetBoxText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Two compiled lines and a closing empty line. Total Lines reads 2 for this text, while the
// compiled-program view lists 3 entries, so a change here moves both expectations.
const std::string kCompiled = "&01$000005\r\n&02$000000\r\n\r\n";

// Swaps the launch of the batch programs for start(), so a click on a program button runs through
// the console's own job code up to the launch, then a lambda from `actions` plays the program.
// Each launch leaves a snapshot in `runs`; tests compare that snapshot with the state after the
// click to see what was handed over and taken back.
class ProgramJobs : public rig::Fixture {
  protected:
    ProgramJobs() {
        // The lambda keeps a raw pointer to this fixture, which is why the destructor has to take
        // it out again.
        cd::setProgramStarter([this](const std::string& path) { return start(path); });
    }
    ~ProgramJobs() override {
        // `main` is the first member declared here and would be destroyed last of them. Resetting
        // it by hand makes the window go while the starter, the actions and the base fixture's
        // link are still there.
        main.reset();
        cd::setProgramStarter({});
    }

    // The main window after its load over RS-485 at COM1, address 01.
    void loadSerial() {
        // The device and the link settings come before loadMain(), which expects the link to be
        // open once Form_Load() has run; this helper opens nothing itself.
        device = addSerialDevice(1);
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        state.SerialPortNumber = 1;
        state.SerialBaud = "9600";
        state.DeviceAddress = "01";
        loadMain();
    }
    // The main window after the device choice opened USB device `chosen` of two.
    void loadUsb(int chosen) {
        usbDevicesOnBus = {hv("01"), hv("02")};
        setUsbDevices({usbDevicesOnBus[0], usbDevicesOnBus[1]});
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        // `chosen` counts from 0: loadUsb(1) opens the device made with "02". The window is loaded
        // after the open, as it would be after the device choice.
        ASSERT_TRUE(usbDevices::OpenDevice(chosen, state));
        state.Linked();
        loadMain();
    }
    // Returns void, as the helpers above do, because ASSERT_TRUE leaves its function with a plain
    // return.
    void loadMain() {
        main = std::make_unique<frmMain>(hvLink);
        main->Form_Load();
        ASSERT_TRUE(state.Open());
    }

    // A stand-in batch program: records what the job found and writes what its action writes.
    bool start(const std::string& path) {
        // Keeps what follows the last slash, so "/x/progloader" gives "progloader". Without a
        // slash rfind gives npos, npos + 1 wraps to 0 and the whole path is the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        Run run;
        run.program = name;
        // Read at launch, because a later job may write the same file again: an upload starts the
        // loader and then the compiler. A file that is absent is recorded as an empty string.
        run.jobFile =
            readExeFile(name == "progloader" ? cd::kLoaderJobFile : cd::kCompilerJobFile).value_or("");
        run.portOpen = portOpen(1);
        // Copied, not referenced, so handles closed after this launch don't show up in the record.
        run.closedUsbHandles = usbCalls ? usbCalls->closed : std::vector<platform::UsbHandleT>{};
        run.pausePolling = main && main->PausePolling;
        // Recorded before the action is looked up, so a launch that fails counts as a run too.
        // Tests that expect `runs` to be empty, or to hold one failed launch, depend on this
        // order.
        runs.push_back(run);
        auto action = actions.find(name);
        // A name without an action stands for a program that isn't there; the job then reports
        // "File not found".
        if (action == actions.end())
            return false;
        // Runs inside the launch, so the output file is written before the job code gets control
        // back.
        action->second();
        return true;
    }
    // Name and bytes are captured by value, since the action runs long after this call has
    // returned.
    std::function<void()> writes(const std::string& name, const std::string& bytes) {
        return [this, name, bytes] { writeExeFile(name, bytes); };
    }

    // The state at the moment of a launch. The port and polling flags have changed back by the
    // time the click returns, so they can't be checked afterwards.
    struct Run {
        std::string program;
        std::string jobFile;
        bool portOpen = false;
        std::vector<platform::UsbHandleT> closedUsbHandles;
        bool pausePolling = false;
    };

    std::unique_ptr<frmMain> main;
    std::shared_ptr<sim::HvDevice> device;
    // Same order as the bus, so the index given to loadUsb() also picks the device that gets a
    // fault.
    std::vector<std::shared_ptr<sim::Device>> usbDevicesOnBus;
    // Keyed by bare program name and looked up anew at each launch, so a test can replace an entry
    // between two clicks, even while the editor is open.
    std::map<std::string, std::function<void()>> actions;
    std::vector<Run> runs;
};

TEST_F(ProgramJobs, DownloadOverSerialStopsTheProgramAndHandsThePortToTheLoader) {
    loadSerial();
    writeExeFile("CompileOut.txt", kCompiled);
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!");
    // Commands sent before the click are counted first and cut off below, so the comparison covers
    // the download's own commands.
    const auto sentBefore = serialCommands().size();
    main->DownloadSAP->click();
    const std::vector<std::string> all = serialCommands();
    EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(sentBefore), all.end()),
                ElementsAre("SR=0"));
    // An ASSERT, since the next lines index runs[0].
    ASSERT_EQ(runs.size(), 1u);
    // Compared as one string, so the order of the lines counts too: a download writes DEV after
    // BAU, while the erase and the upload write it before POR.
    EXPECT_EQ(runs[0].jobFile,
              "LIN:1785\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut."
              "txt\r\nMOD:ZRN-HV\r\n");
    EXPECT_FALSE(runs[0].portOpen);
    EXPECT_TRUE(runs[0].pausePolling);
    EXPECT_TRUE(portOpen(1));
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(ProgramJobs, DownloadGoesOnWhateverTheProgramStopAnswersButNotOnALostLink) {
    // An error reply to the stop command still lets the loader run once. With no reply at all the
    // job ends with that message and the loader isn't started.
    const struct {
        sim::FaultKind reply;
        std::vector<std::string> messages;
        size_t loaderRuns;
    } cases[] = {
        {sim::FaultKind::ErrorReply, {"Done!"}, 1},
        {sim::FaultKind::Silence, {"No Reply to Command: SR=0"}, 0},
    };
    loadSerial();
    writeExeFile("CompileOut.txt", kCompiled);
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    for (const auto& c : cases) {  // in this order: the error reply leaves the link usable
        // Makes loaderRuns a count for this case alone.
        runs.clear();
        device->faults().add(rig::MakeFault(c.reply, "SR=0", 1));
        for (const auto& m : c.messages)
            ui->expectMessage(m);
        main->DownloadSAP->click();
        EXPECT_EQ(runs.size(), c.loaderRuns) << c.messages.back();
        // Holds for the case that gives up early as well: polling has to resume on that path too.
        EXPECT_FALSE(main->PausePolling);
    }
}

TEST_F(ProgramJobs, EraseAndUploadOverSerialReopenThePortAlsoAfterAFailure) {
    loadSerial();
    // No loader in the folder: the job fails half-way.
    ui->expectMessage("File not found: " + folder.exeFile("progloader"));
    // Command24 is the erase button; its job file carries OPE:CLEAR.
    main->Command24->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].jobFile,
              "LIN:1785\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:CLEAR\r\nFIL:CompileOut."
              "txt\r\nMOD:ZRN-HV\r\n");
    EXPECT_FALSE(runs[0].portOpen);
    EXPECT_TRUE(runs[0].pausePolling);
    EXPECT_TRUE(portOpen(1));
    EXPECT_FALSE(main->PausePolling);

    actions["progloader"] = writes("UploadOut.txt", "UPLOAD FAILED!\r\nCould not open serial port!\r\n");
    // A marker text: if the failed upload touched the box, the check for "MINE" below would fail.
    SetBoxText(*main->OrgProgram, "MINE\r\n");
    ui->expectMessage("UPLOAD FAILED!\r\nCould not open serial port!\r\n");
    main->UploadSAP->click();
    ASSERT_EQ(runs.size(), 2u);  // no decompile after a failed upload
    EXPECT_EQ(runs[1].jobFile,
              "LIN:1785\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:UPLOAD\r\nFIL:CompileOut."
              "txt\r\nMOD:ZRN-HV\r\n");
    EXPECT_FALSE(runs[1].portOpen);
    EXPECT_TRUE(runs[1].pausePolling);
    EXPECT_TRUE(portOpen(1));
    EXPECT_EQ(BoxText(*main->OrgProgram), "MINE\r\n");
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(ProgramJobs, UploadPutsTheDecompiledProgramIntoTheMainWindow) {
    loadSerial();
    actions["progloader"] = writes("UploadOut.txt", kCompiled);
    actions["progcompiler"] = writes("DecompileOut.prg", "VR1=5\r\nEND\r\n\r\n");
    ui->expectMessage("Done!");
    main->UploadSAP->click();
    // An upload is two launches: the loader fetches the compiled lines, then the compiler turns
    // UploadOut.txt into program text.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].jobFile, "MOD:ZRN-HV\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
    EXPECT_FALSE(runs[1].portOpen);
    EXPECT_EQ(BoxText(*main->OrgProgram), "VR1=5\r\nEND\r\n");
    EXPECT_TRUE(portOpen(1));
}

TEST_F(ProgramJobs, APortThatCannotBeOpenedAgainIsReported) {
    loadSerial();
    // The port has to vanish while the loader runs, after the console has given it up and before
    // it takes it back. The erase reads its result from DownloadOut.txt, as a download does, so
    // "Done!" still comes before the port error.
    actions["progloader"] = [this] {
        writeExeFile("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
        vanishPort(1);
    };
    ui->expectMessage("Done!").expectMessage(
        "Communication Error! Port COM1 does not exist (COM1, address 01)");
    main->Command24->click();
    EXPECT_FALSE(state.Open());
    EXPECT_FALSE(portOpen(1));
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(ProgramJobs, OverUsbTheChosenDeviceIsClosedAndOpenedAgain) {
    loadUsb(1);
    // Kept to show that the handle is closed before the loader starts and that another one is in
    // use afterwards.
    const platform::UsbHandleT before = state.UsbHandle;
    writeExeFile("CompileOut.txt", kCompiled);
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD FAILED!\r\nNo Response!\r\n");
    ui->expectMessage("DOWNLOAD FAILED!\r\nNo Response!\r\n");
    main->DownloadSAP->click();
    ASSERT_EQ(runs.size(), 1u);
    // The port, baud rate and address lines are written for USB too, although loadUsb() sets none
    // of them.
    EXPECT_EQ(runs[0].jobFile,
              "LIN:1785\r\nCOM:USB\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut."
              "txt\r\nMOD:ZRN-HV\r\n");
    EXPECT_THAT(runs[0].closedUsbHandles, Contains(before));
    EXPECT_NE(state.UsbHandle, before);
    EXPECT_TRUE(state.Open());
    std::string reply;
    ASSERT_EQ(modVeltrunic::SendReceive(hvLink, "DN", reply), 1);
    EXPECT_EQ(reply, "HVQ02");  // the device of the choice, not the first one
    // The handle in the file must be the one from after the job, not the closed one.
    EXPECT_EQ(readExeFile("USBHandle.ini"), "1," + std::to_string(state.UsbHandle) + "\r\n");
}

TEST_F(ProgramJobs, AUsbDeviceThatCannotBeOpenedAgainIsReported) {
    loadUsb(0);
    // Added after loadUsb(), so the first open succeeds and the fault meets the one that follows
    // the erase. Index 0 is the device chosen above.
    usbDevicesOnBus[0]->faults().add({sim::FaultKind::UsbOpenFail, "*", 0, 0, ""});
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!").expectMessage("Error opening device. Reset hardware and try again. (USB)");
    main->Command24->click();
    EXPECT_EQ(runs[0].jobFile,
              "LIN:1785\r\nCOM:USB\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:CLEAR\r\nFIL:CompileOut.txt\r\nMOD:"
              "ZRN-HV\r\n");
    EXPECT_FALSE(state.Open());
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(ProgramJobs, DownloadAndUploadNeedAUsableLinkEraseDoesNot) {
    loadSerial();
    // Marks the link as failed without any exchange, so the clicks below start from a loss the
    // user hasn't been told about.
    state.ExchangeFailed();
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!");
    main->Command24->click();
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].portOpen);  // the port is handed over only while the link is usable
    ui->expectMessage("Communication Error! (COM1, address 01)");  // the loss said once
    main->DownloadSAP->click();
    main->UploadSAP->click();
    // Once the loss is said, an erase on the lost link runs no loader and says nothing more.
    main->Command24->click();
    // Still the one run of the first erase: the download, the upload and the second erase added
    // none.
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ProgramJobs, ADownloadOfAFailedCompileIsRefusedWithItsLinesAndStopsNothing) {
    loadSerial();
    writeExeFile("CompileOut.txt", "Failed Compile!\r\nUnknown Error!\r\nLine: 2\r\n");
    // The compiler's own lines come first, then the sentence about the download.
    ui->expectMessage("Failed Compile!\r\nUnknown Error!\r\nLine: 2\r\nNothing was downloaded.");
    const auto sentBefore = serialCommands().size();
    main->DownloadSAP->click();
    EXPECT_EQ(serialCommands().size(), sentBefore);  // no "SR=0": the running program goes on
    // start() records a launch even when it has no action for it, so an empty list shows that the
    // loader wasn't tried.
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(portOpen(1));
}

TEST_F(ProgramJobs, TheLineCountIsThatOfTheLastCompile) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "VR1=5\r\nEND");
    actions["progcompiler"] = writes("CompileOut.txt", kCompiled);
    ui->expectMessage("Done!");
    main->CompileAll->click();
    // Two, not three: the closing empty line of kCompiled isn't counted.
    ASSERT_EQ(main->CompiledTotal->text(), "Total Lines: 2");
    actions["progcompiler"] = writes("CompileOut.txt", "Failed Compile!\r\nbad\r\nLine: 1\r\n");
    ui->expectMessage("Failed Compile!\r\nbad\r\nLine: 1\r\n");
    main->CompileAll->click();
    // The number from the first compile must go, or it would stand beside a program that failed to
    // compile.
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: ");
}

TEST_F(ProgramJobs, CompileShowsTheLineCountOnTheMainWindow) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "VR1=5\r\nEND");
    actions["progcompiler"] = writes("CompileOut.txt", kCompiled);
    ui->expectMessage("Done!");
    main->CompileAll->click();
    // The box text has no line end after END; the file written for the compiler gets one.
    EXPECT_EQ(readExeFile("Program.prg"), "VR1=5\r\nEND\r\n");
    EXPECT_EQ(runs.at(0).jobFile, "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    EXPECT_TRUE(runs[0].portOpen);  // a compile leaves the link alone
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: 2");
}

// The real compiler in the job folder.
class RealCompiler : public ProgramJobs {
  protected:
    RealCompiler() {
        cd::setProgramStarter({});
        folder.linkBatchPrograms();
    }
};

TEST_F(RealCompiler, AFailingCompileSelectsTheFailingLine) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "PRG 0\r\nHSPD=12AB\r\nEND\r\n");
    ui->expectMessage("Failed Compile!\r\nError not number or Var!\r\nLine: 2\r\n");
    main->CompileAll->click();
    // The job file stays in the folder after the job, so it can be read here without a launch
    // record.
    EXPECT_EQ(readExeFile("progcompiler_setup.txt"), "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    EXPECT_EQ(readExeFile("Program.prg"), "PRG 0\r\nHSPD=12AB\r\nEND\r\n");
    // In CR LF text line 2 runs from the LF after "PRG 0" (offset 6) for 10 characters; the box holds
    // LF alone, so it selects from the newline at 5 through "HSPD=12AB".
    const QTextCursor cursor = main->OrgProgram->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 5);
    EXPECT_EQ(cursor.selectionEnd(), 15);
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: ");
}

TEST_F(RealCompiler, ASuccessfulCompileShowsTotalLines) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "PRG 0\r\nIF V1 = 1\r\nV3 = ~V4\r\nENDIF\r\nEND");
    // Messages are collected and checked afterwards, so a compile that fails shows its own text in
    // the test output.
    ui->allowAnyMessages();
    main->CompileAll->click();
    const std::string out = readExeFile("CompileOut.txt").value_or("");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "Done!");
    EXPECT_EQ(readExeFile("Program.prg"), "PRG 0\r\nIF V1 = 1\r\nV3 = ~V4\r\nENDIF\r\nEND\r\n");
    // PS0 through XX are 11 lines. The closing empty line is in the file but not in the total
    // below.
    EXPECT_EQ(out, "PS0\r\nVR1\r\nCV1\r\nJI3$2\r\nJR6\r\nCV0\r\nVR4\r\nVR3\r\nOX10\r\nEI0\r\nXX\r\n\r\n");
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: 11");
}

TEST_F(RealCompiler, LongProgramsCompileAndTheirLateLinesAreSelected) {
    loadSerial();
    std::string text = "PRG 0\r\n";
    for (int i = 0; i < 4000; ++i)
        text += "V1 = V1 + 1\r\n";  // 13 characters a line: the text passes 32767 characters
    SetBoxText(*main->OrgProgram, text + "END\r\n");
    ui->expectMessage("Done!");
    main->CompileAll->click();
    // 16002 = 4000 x 4 + 2: four compiled lines for each assignment, and one each for PRG 0 and
    // END.
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: 16002");

    SetBoxText(*main->OrgProgram, text + "HSPD=12AB\r\nEND\r\n");
    ui->expectMessage("Failed Compile!\r\nError not number or Var!\r\nLine: 4002\r\n");
    main->CompileAll->click();
    const QTextCursor cursor = main->OrgProgram->textCursor();
    // Qt gives a line break inside selectedText() as U+2029, so a comparison with a newline would
    // fail.
    EXPECT_EQ(cursor.selectedText(), QString(QChar::ParagraphSeparator) + "HSPD=12AB");
    EXPECT_EQ(cursor.selectionStart(), static_cast<int>(text.size() - 4001 - 1));
}

// The program editor.
class Editor : public ProgramJobs {
  protected:
    // Opens the editor from the main window's ">" and runs `inEditor` inside it.
    void openEditor(std::function<void(ProgramEditForm&)> inEditor) {
        // The handler is set before the click, because the click returns only after the window has
        // closed. Values a test captures by reference are therefore filled when openEditor()
        // returns. A handler that doesn't click Close leaves the window to be closed as by its
        // title bar. The reference cast throws if another window opens.
        ui->onModal([inEditor](QDialog& w) { inEditor(dynamic_cast<ProgramEditForm&>(w)); });
        main->Command25->click();
    }
};

TEST_F(Editor, ShowsTheMainTextAndCopiesItBackOnlyWithClose) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "VR1=5\r\nEND\r\n");
    std::string shown;
    // Each starts as the opposite of what is expected, so the checks fail if the handler doesn't
    // run.
    bool paused = false, editorOpen = false, portWhileOpen = true;
    openEditor([&](ProgramEditForm& e) {
        shown = BoxText(*e.OrgProgram);
        paused = main->PausePolling;
        editorOpen = main->EditorOpen;
        portWhileOpen = portOpen(1);
        SetBoxText(*e.OrgProgram, "EDITED\r\n");
        e.Close->click();
    });
    EXPECT_EQ(shown, "VR1=5\r\nEND\r\n");
    EXPECT_TRUE(paused);
    EXPECT_TRUE(editorOpen);
    EXPECT_FALSE(portWhileOpen);
    EXPECT_EQ(BoxText(*main->OrgProgram), "EDITED\r\n");
    EXPECT_FALSE(main->EditorOpen);
    EXPECT_FALSE(main->PausePolling);
    EXPECT_TRUE(portOpen(1));

    // Closed by its title bar, edits are dropped only when the user says so.
    const char kAsk[] = "The program was changed in the editor. Copy it to the main window?";
    // The refusal comes first: it must leave "EDITED" from the Close above, which the accepted
    // copy then replaces.
    for (const bool copy : {false, true}) {
        ui->expectQuestion(kAsk, copy);
        openEditor([](ProgramEditForm& e) { SetBoxText(*e.OrgProgram, "CHANGED\r\n"); });
        EXPECT_EQ(BoxText(*main->OrgProgram), copy ? "CHANGED\r\n" : "EDITED\r\n");
        // Settles this pass's question before the next pass scripts its own.
        ui->verify();
    }
    openEditor([](ProgramEditForm&) {});  // unchanged: nothing to ask
}

TEST_F(Editor, CompilesAndHighlightsInTheEditorAndCountsOnTheMainWindow) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "MAIN\r\n");
    actions["progcompiler"] = writes("CompileOut.txt", "Failed Compile!\r\nbad\r\nLine: 2\r\n");
    // Both messages are scripted up front, since both compiles happen within one opening of the
    // editor.
    ui->expectMessage("Failed Compile!\r\nbad\r\nLine: 2\r\n").expectMessage("Done!");
    QString selected;
    openEditor([&](ProgramEditForm& e) {
        SetBoxText(*e.OrgProgram, "VR1=5\r\nBAD\r\n");
        // Command1 is the editor's compile button, as the OPE:COMPILE job file below shows.
        e.Command1->click();
        // Read between the two compiles, while the failing line is still the latest result.
        selected = e.OrgProgram->textCursor().selectedText();
        actions["progcompiler"] = writes("CompileOut.txt", kCompiled);
        e.Command1->click();
        e.Close->click();
    });
    EXPECT_EQ(runs.at(0).jobFile, "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    // The editor's text was compiled, not the "MAIN" left in the main window.
    EXPECT_EQ(readExeFile("Program.prg"), "VR1=5\r\nBAD\r\n");
    EXPECT_EQ(selected, QString(QChar::ParagraphSeparator) + "BAD");
    EXPECT_FALSE(main->OrgProgram->textCursor().hasSelection());
    // The count of the second compile; the failing one before it gave no number.
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: 2");
}

TEST_F(Editor, UploadAndDownloadFromTheEditorLeaveThePortOpenAfterClose) {
    loadSerial();
    writeExeFile("CompileOut.txt", kCompiled);
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!").expectMessage("Done!");
    std::string editorText;
    const auto sentBefore = serialCommands().size();
    openEditor([&](ProgramEditForm& e) {
        e.DownloadSAP->click();
        actions["progloader"] = writes("UploadOut.txt", kCompiled);
        actions["progcompiler"] = writes("DecompileOut.prg", "VR1=5\r\nEND\r\n\r\n");
        e.UploadSAP->click();
        editorText = BoxText(*e.OrgProgram);
    });  // closed by its title bar: the main window keeps the upload all the same
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].portOpen);
    EXPECT_TRUE(runs[2].pausePolling);               // the launcher holds it, the editor's jobs leave it
    EXPECT_EQ(serialCommands().size(), sentBefore);  // no "SR=0" from the editor
    EXPECT_EQ(editorText, "VR1=5\r\nEND\r\n");
    EXPECT_EQ(BoxText(*main->OrgProgram), "VR1=5\r\nEND\r\n");
    EXPECT_TRUE(portOpen(1));
    EXPECT_FALSE(main->PausePolling);
    EXPECT_TRUE(state.Open());
}

TEST_F(Editor, FileButtonsUseTheModelName) {
    loadSerial();
    const std::string file = folder.path() + "/p.prg";
    ui->answerSave(file).expectMessage("Save Done!").answerOpen(file);
    openEditor([](ProgramEditForm& e) {
        SetBoxText(*e.OrgProgram, "END");
        e.SaveProg->click();
        // Empties the box first, so the text seen after OpenProg must have come from the file.
        e.NewProg->click();
        EXPECT_EQ(BoxText(*e.OrgProgram), "");
        e.OpenProg->click();
        // "END" was entered without a line end and comes back from the file with one.
        EXPECT_EQ(BoxText(*e.OrgProgram), "END\r\n");
        e.Close->click();
    });
    EXPECT_EQ(ui->saveDialogs().at(0).title, "Save ZRN-HV Program As");
    EXPECT_EQ(ui->saveDialogs().at(0).filter, "ZRN-HV Program Files (*.prg)|*.prg");
    EXPECT_EQ(ui->openDialogs().at(0).title, "Open ZRN-HV Program");
}

TEST_F(ProgramJobs, MainFileButtonsUseTheMainTexts) {
    loadSerial();
    SetBoxText(*main->OrgProgram, "END\r\n");
    ui->cancelSave().cancelOpen();
    main->SaveProg->click();
    main->OpenProg->click();
    // The main window's dialogs say "ZRN", where the editor's say "ZRN-HV".
    EXPECT_EQ(ui->saveDialogs().at(0).title, "Save ZRN Program As");
    EXPECT_EQ(ui->saveDialogs().at(0).filter, "ZRN Program Files (*.prg)|*.prg");
    EXPECT_EQ(ui->openDialogs().at(0).title, "Open ZRN Program");
    // A cancelled open must leave the text as it was.
    EXPECT_EQ(BoxText(*main->OrgProgram), "END\r\n");
    main->NewProg->click();
    EXPECT_EQ(BoxText(*main->OrgProgram), "");
}

TEST_F(ProgramJobs, TheViewListsTheLastCompileAndSavesIt) {
    loadSerial();
    main->ViewCompiled->click();  // no compile yet: no window
    writeExeFile("CompileOut.txt", kCompiled);
    const std::string listing = folder.path() + "/p.cpg";
    std::vector<int> counts;
    // One handler serves both openings. It counts the entries before saving, and the save dialog's
    // scripted answer decides whether a file is written.
    auto inView = [&](QDialog& w) {
        auto& view = dynamic_cast<ViewCompiledForm&>(w);
        counts.push_back(view.viewList->count());
        view.Save->click();
        view.Close->click();
    };
    ui->onModal(inView).answerSave(listing).expectMessage("Save Done!");
    ui->onModal(inView).cancelSave();
    main->ViewCompiled->click();
    main->ViewCompiled->click();
    // The two compiled lines and the closing empty one. The second opening shows 3 again, so
    // entries don't pile up between openings.
    EXPECT_THAT(counts, ElementsAre(3, 3));
    // The listing lies one level above the program folder, hence the "..". It must match the
    // compile output byte for byte, closing empty line included.
    EXPECT_EQ(readExeFile("../p.cpg"), kCompiled);
    // Two windows for three clicks: the click before the first compile opened none.
    EXPECT_THAT(ui->modalWindows(), ElementsAre("ViewCompiledForm", "ViewCompiledForm"));
}

}  // namespace
