// The main window's program tools and child windows on a simulated ZRN-TC-L: the job files, the port
// around the loader, the editor's hand-over and the setup window's.
#include <gmock/gmock.h>

#include <QTest>

#include "common/controls/ProgramText.h"
#include "common/jobs/compileDecompile.h"
#include "platform/TextFile.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/ProgramEditForm.h"
#include "tclconsole/SetupParameters.h"
#include "tests/tclconsole/TclRig.h"

namespace cd = compileDecompile;
using Strings = std::vector<std::string>;

namespace {

// Drives a real main window against the simulated device while playing the external compiler and
// loader itself. The program starter is replaced by start(), which keeps the job file the window
// wrote, notes whether the port was free, and writes the output files the test put in results. A
// test therefore sets results and the expected message boxes first, clicks a button, and then
// reads the recorded jobs, the window's fields and the port state. Child windows are handled in
// onModal callbacks, which have to be registered before the click that opens the dialog.
struct Tools : tclrig::Fixture {
    Tools() {
        cd::setProgramStarter([this](const std::string& path) { return start(path); });
        main = std::make_unique<MainControlForm>(tclrig::StartLink());
        main->Form_Load();
        main->Timer1->stop();
        clearLog();
    }
    // The starter is a global hook holding this fixture's address, so it is emptied here; left in
    // place, it would point at a destroyed object. The window goes first, while the hook is still
    // valid.
    ~Tools() override {
        main.reset();
        cd::setProgramStarter({});
    }
    // A batch program run: records its job file and whether the port was free, writes `result`.
    bool start(const std::string& path) {
        const bool loader = path.find("progloader") != std::string::npos;
        const auto job =
            platform::readFile(folder.exeFile(loader ? "progloader_setup.txt" : "progcompiler_setup.txt"));
        // A missing job file is kept as an empty string, so jobs and portFreeDuringLoader always
        // have the same length and one index means one run in both.
        jobs.push_back(job.value_or(""));
        // Filled for compiler runs too, not only for loader runs.
        portFreeDuringLoader.push_back(!portOpen());
        // results is not emptied after a run: the same files are written again at each start until
        // the test assigns new ones.
        for (const auto& [file, bytes] : results)
            platform::writeFileAtomic(folder.exeFile(file), bytes);
        // Starting always succeeds; a failed job is played through the text in its output file.
        return true;
    }
    std::unique_ptr<MainControlForm> main;
    std::vector<std::string> jobs;
    std::vector<bool> portFreeDuringLoader;
    std::map<std::string, std::string> results;
};

TEST_F(Tools, JobFilesByteForByte) {
    // Set before a new window is loaded, because the fixture's own window was loaded before this
    // firmware number was in place.
    tcl->setFirmware(331);
    // The assignment destroys the fixture's window before Form_Load runs on the new one, so the
    // two never load side by side on the port.
    main = std::make_unique<MainControlForm>(tclrig::StartLink());
    main->Form_Load();
    main->Timer1->stop();
    main->FirmwareVersionText = "331abc";
    programText::SetBoxText(*main->OrgProgram, "MOVE X 100\r\nEND\r\n");
    // Two records and a blank line: the total shown must be 2, so the blank line is not counted.
    results = {{"CompileOut.txt", "&01$000005\r\n&02$000000\r\n\r\n"}};
    ui->expectMessage("Done!");
    main->CompileAll->click();
    EXPECT_EQ(main->CompiledTotal->text(), "2");
    EXPECT_EQ(platform::readFile(folder.exeFile("Program.prg")), "MOVE X 100\r\nEND\r\n");
    results = {{"DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n"}};
    ui->expectMessage("Done!");
    main->DownloadSAP->click();
    ui->expectMessage("Done!");
    main->clearSpace->click();
    results = {{"DecompileOut.prg", "MOVE X 100\r\nEND\r\n"}, {"UploadOut.txt", "x"}};
    ui->expectMessage("Done!");
    main->UploadSAP->click();
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[0], "MOD:ZRN-TC-L\r\nOPE:COMPILE\r\nFIL:Program.prg\r\nVER:331abc\r\n");
    EXPECT_EQ(
        jobs[1],
        "LIN:1275\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\n"
        "MOD:ZRN-TC-L\r\n");
    // Clear and upload put DEV before POR, while download puts it after BAU; the comparison is
    // exact, so the order of the lines counts.
    EXPECT_EQ(jobs[2],
              "LIN:1275\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:CLEAR\r\nFIL:CompileOut.txt\r\n"
              "MOD:ZRN-TC-L\r\n");
    EXPECT_EQ(jobs[3],
              "LIN:1275\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:UPLOAD\r\nFIL:CompileOut.txt\r\n"
              "MOD:ZRN-TC-L\r\n");
    EXPECT_EQ(jobs[4], "MOD:ZRN-TC-L\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\nVER:331abc\r\n");
    EXPECT_EQ(portFreeDuringLoader, (std::vector<bool>{false, true, true, true, true}));
    EXPECT_TRUE(portOpen());  // taken back after each loader job
    EXPECT_FALSE(main->PausePolling);
}

// The adapter is pulled during the job: the port cannot be opened again. One message for the loss, and
// after a job that showed its failure that box is the one message.
TEST_F(Tools, APortThatCannotBeOpenedAfterTheJobIsLostWithOneMessage) {
    const struct {
        const char* result;
        Strings messages;
    } rows[] = {
        {"DOWNLOAD SUCCESS!\r\n", {"Done!", "Communication Error! "}},
        {"DOWNLOAD FAILED!\r\nNo Reply to Command: SA0=A\r\n",
         {"DOWNLOAD FAILED!\r\nNo Reply to Command: SA0=A\r\n"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.result);
        // The run of the row before took the port away; it has to be there again before the new
        // window loads.
        restorePort(1);
        main = std::make_unique<MainControlForm>(tclrig::StartLink());
        main->Form_Load();
        main->Timer1->stop();
        programText::SetBoxText(*main->OrgProgram, "MOVE X 100\r\n");
        writeExeFile("CompileOut.txt", "&01$000005\r\n\r\n");
        results = {{"DownloadOut.txt", row.result}};
        // Takes the place of the fixture's starter: the port disappears first, then the run is
        // recorded as usual. The fixture's destructor clears this hook too.
        cd::setProgramStarter([this](const std::string& path) {
            vanishPort(1);
            return start(path);
        });
        for (const auto& m : row.messages)
            ui->expectMessage(::testing::StartsWith(m));
        main->DownloadSAP->click();
        // Checked inside the loop, so a box that did not come is reported under its own row's
        // trace.
        ui->verify();
        EXPECT_FALSE(main->State().Open());
        EXPECT_TRUE(main->State().PortClosedByFailure()) << "the poll opens it again once it is back";
        EXPECT_FALSE(main->PausePolling);
    }
}

TEST_F(Tools, ACompileFailureSelectsTheLine) {
    programText::SetBoxText(*main->OrgProgram, "A\r\nB\r\nC\r\n");
    results = {{"CompileOut.txt", "Failed Compile!\r\nUnknown Command!\r\nLine: 2\r\n"}};
    ui->expectMessage("Failed Compile!\r\nUnknown Command!\r\nLine: 2\r\n");
    main->CompileAll->click();
    // From just after the CR before the line: the line end in front of it is selected too.
    EXPECT_EQ(main->OrgProgram->textCursor().selectedText(), QString(QChar(0x2029)) + "B");
}

TEST_F(Tools, DownloadAndUploadNeedTheLink) {
    // Marks the link as lost. Both buttons must then return before any program is started, and no
    // box is expected.
    main->State().ExchangeFailed();
    main->DownloadSAP->click();
    main->UploadSAP->click();
    EXPECT_TRUE(jobs.empty());
}

TEST_F(Tools, EditorTakesThePortAndGivesTheTextBackByItsCloseButton) {
    programText::SetBoxText(*main->OrgProgram, "END\r\n");
    bool openInside = false, pausedInside = false;
    ui->onModal([&](QDialog& d) {
        auto& editor = dynamic_cast<ProgramEditForm&>(d);
        openInside = portOpen();
        pausedInside = main->PausePolling && main->EditorOpen;
        EXPECT_EQ(programText::BoxText(*editor.OrgProgram), "END\r\n");
        programText::SetBoxText(*editor.OrgProgram, "NEW\r\n");
        editor.Close->click();
        // Between the editor's Close and the return of the click on OpenText nobody holds the
        // port: the editor has released it and the main window has not yet taken it back.
        EXPECT_FALSE(portOpen());
    });
    main->OpenText->click();
    EXPECT_TRUE(openInside);
    EXPECT_TRUE(pausedInside);
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "NEW\r\n");
    EXPECT_TRUE(portOpen());
    EXPECT_FALSE(main->PausePolling);
    // The title bar gives the port back and asks before edits are thrown away.
    for (bool copy : {false, true}) {
        ui->onModal([&](QDialog& d) {
            programText::SetBoxText(*dynamic_cast<ProgramEditForm&>(d).OrgProgram, "EDITED\r\n");
            // The question is raised by the close() below, so its answer is queued first. The
            // refusing pass comes first because it expects the "NEW" left by the Close button
            // above; after the accepting pass the box holds "EDITED".
            ui->expectQuestion("The program was changed in the editor. Copy it to the main window?", copy);
            d.close();
        });
        main->OpenText->click();
        EXPECT_EQ(programText::BoxText(*main->OrgProgram), copy ? "EDITED\r\n" : "NEW\r\n");
        EXPECT_TRUE(portOpen());
    }
    ui->onModal([&](QDialog& d) { d.close(); });  // nothing changed: no question
    main->OpenText->click();
}

// Close asks before program text not yet saved goes: typed in the main window, or handed back by the
// editor; a loaded text untouched goes without a question.
TEST_F(Tools, TheMainWindowAsksBeforeItsUnsavedTextGoes) {
    const std::string question = "The program text has changes that were not saved. Discard them?";
    main->show();
    // Text set this way counts as loaded, not as edited; it is the editor's hand-back of "NEW"
    // that makes it unsaved.
    programText::SetBoxText(*main->OrgProgram, "END\r\n");
    ui->onModal([&](QDialog& d) {
        programText::SetBoxText(*dynamic_cast<ProgramEditForm&>(d).OrgProgram, "NEW\r\n");
        dynamic_cast<ProgramEditForm&>(d).Close->click();
    });
    main->OpenText->click();
    ui->expectQuestion(question, false);
    main->Command2->click();
    ui->verify();
    EXPECT_TRUE(main->isVisible()) << "the editor's text is not saved yet";
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "NEW\r\n");
    // The same question guards close() as well as the Command2 button; answering yes lets the
    // window go.
    ui->expectQuestion(question, true);
    main->close();
    ui->verify();
    EXPECT_FALSE(main->isVisible());

    main->show();
    programText::SetBoxText(*main->OrgProgram, "END\r\n");
    main->Command2->click();
    EXPECT_FALSE(main->isVisible()) << "nothing changed: no question";
}

// Escape never closes the main window; in a child window it does what the window's Close does.
TEST_F(Tools, EscapeInEveryWindow) {
    main->show();
    programText::SetBoxText(*main->OrgProgram, "KEEP\r\n");
    // Sent to the window and to its text box, since a key press reaches the focused widget first
    // and either path could close the window or change the text.
    QTest::keyClick(main.get(), Qt::Key_Escape);
    QTest::keyClick(main->OrgProgram, Qt::Key_Escape);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(programText::BoxText(*main->OrgProgram), "KEEP\r\n");
    struct Case {
        const char* window;
        QPushButton* MainControlForm::*opener;
        std::function<void(QDialog&)> edit;  // before Escape
        std::function<void()> check;         // after the window has closed
    } cases[] = {
        {"ProgramEditForm", &MainControlForm::OpenText,
         [](QDialog& d) {
             programText::SetBoxText(*dynamic_cast<ProgramEditForm&>(d).OrgProgram, "ESC\r\n");
         },
         [&] { EXPECT_EQ(programText::BoxText(*main->OrgProgram), "ESC\r\n"); }},  // as Close: copied
        {"SetupParameters", &MainControlForm::SetupButton, [](QDialog&) {}, [] {}},
        {"TerminalForm", &MainControlForm::ManualTerminal, [](QDialog&) {}, [] {}},
        {"VariableForm", &MainControlForm::Command7, [](QDialog&) {}, [] {}},
        {"MultiThread", &MainControlForm::Command23, [](QDialog&) {}, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        bool closed = false;
        ui->onModal([&](QDialog& d) {
            // Makes sure the button opened the window this row is about.
            EXPECT_EQ(d.objectName().toStdString(), c.window);
            c.edit(d);
            // The key goes where a user's would, to the focused widget; the dialog itself takes it
            // when nothing in it has focus.
            QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
            QTest::keyClick(focus, Qt::Key_Escape);
            // Read while the dialog object is still at hand, right after the key, so it is Escape
            // that closed it.
            closed = !d.isVisible();
        });
        (main.get()->*c.opener)->click();
        EXPECT_TRUE(closed);
        c.check();
        EXPECT_TRUE(portOpen()) << "the port came back";
        EXPECT_TRUE(main->isVisible());
    }
}

// The line count and the compiled view are those of the last compile.
TEST_F(Tools, ResultsFollowTheLastCompile) {
    programText::SetBoxText(*main->OrgProgram, "END\r\n");
    results = {{"CompileOut.txt", "&01$000005\r\n&02$000000\r\n\r\n"}};
    ui->expectMessage("Done!");
    main->CompileAll->click();
    // A hard stop: the empty total checked after the failed compile means something only if a
    // count stood there before.
    ASSERT_EQ(main->CompiledTotal->text(), "2");
    results = {{"CompileOut.txt", "Failed Compile!\r\nUnknown Command!\r\nLine: 1\r\n"}};
    ui->expectMessage("Failed Compile!\r\nUnknown Command!\r\nLine: 1\r\n");
    main->CompileAll->click();
    EXPECT_EQ(main->CompiledTotal->text(), "");
    // Download does not reach the loader after a failed compile; it shows the compiler's text
    // again with its own sentence added.
    ui->expectMessage("Failed Compile!\r\nUnknown Command!\r\nLine: 1\r\nNothing was downloaded.");
    main->DownloadSAP->click();
    // Both recorded jobs are the two compiles.
    EXPECT_EQ(jobs.size(), 2u) << "no loader job";
    // Nothing to compile: no earlier compile stands in for it.
    results = {{"CompileOut.txt", "&01$000005\r\n&02$000000\r\n\r\n"}};
    ui->expectMessage("Done!");
    main->CompileAll->click();
    programText::SetBoxText(*main->OrgProgram, "");
    ui->expectMessage("Nothing to compile!");
    main->CompileAll->click();
    EXPECT_EQ(main->CompiledTotal->text(), "");
    // The successful compile just before wrote this file, so compiling an empty text must delete
    // it, or a later download could pick it up.
    EXPECT_FALSE(platform::fileExists(folder.exeFile("CompileOut.txt")));
}

TEST_F(Tools, SetupWindowHandOver) {
    bool pausedInside = false;
    ui->onModal([&](QDialog& d) {
        // Polling is paused although the port is open, so the main window's timer cannot mix its
        // queries with the setup window's traffic.
        pausedInside = main->PausePolling && portOpen();
        EXPECT_EQ(d.windowTitle(), "Setup Parameters");
        // Empties the log so that what is read below can only come from the tick.
        clearLog();
        main->Timer1_Timer();  // a tick while the window is open sends nothing
        EXPECT_TRUE(commands().empty());
        d.close();
    });
    main->SetupButton->click();
    EXPECT_TRUE(pausedInside);
    EXPECT_TRUE(portOpen());
    EXPECT_FALSE(main->PausePolling);
}

}  // namespace
