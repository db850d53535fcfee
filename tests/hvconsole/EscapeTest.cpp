// Escape in every window of the console: a main window stays open, a child window does what its
// Close (or Cancel) does.
#include <gmock/gmock.h>

#include <QTest>
#include <functional>
#include <memory>

#include "common/controls/ProgramText.h"
#include "hvconsole/ChooseSetup.h"
#include "hvconsole/CommType.h"
#include "hvconsole/DIO.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/MultiThread.h"
#include "hvconsole/ProgramEditForm.h"
#include "hvconsole/ReadingDriver.h"
#include "hvconsole/Setup.h"
#include "hvconsole/TerminalForm.h"
#include "hvconsole/VariableForm.h"
#include "hvconsole/ViewCompiledForm.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "tests/hvconsole/SetupFixture.h"
#include "tests/support/ScriptedUi.h"

namespace {

// Shows windows of the console, presses Escape or closes them through their own button, and checks
// whether they are still visible and what the closing did besides. Where closing has an effect,
// that is checked too: text handed back to the main window, a question about unsaved text, or
// commands sent to the device. The tests take the link from the fixture and share a scripted user
// interface, which must be told of a message or question before the step that raises it.
struct EscapeTest : hvtest::SetupWindowTest {
    testsupport::ScriptedUiScope ui;
};

TEST_F(EscapeTest, MainWindowsStayOpenChildWindowsCloseAsByTheirCloseButton) {
    // Only visibility is checked here, so a message shown by a window as it loads or closes does
    // not matter.
    ui->allowAnyMessages();
    // Declared before the table because the program editor's entry captures it by reference and
    // builds the editor on it.
    frmMain main(hvLink);
    const struct {
        const char* name;
        // A factory and not a finished widget, so that a window is made only in its own turn and
        // is gone before the next one is made.
        std::function<std::unique_ptr<QWidget>()> make;
        bool staysOpen;
    } rows[] = {
        {"main window", [this] { return std::make_unique<frmMain>(hvLink); }, true},
        {"start window", [this] { return std::make_unique<CommType>(hvLink); }, true},
        {"USB device choice (its Cancel ends the program)",
         [this] { return std::make_unique<frmSelect>(hvLink); }, true},
        {"setup chooser", [this] { return std::make_unique<ChooseSetup>(modVeltrunic::Link(hvLink)); },
         false},
        {"advanced setup", [this] { return std::make_unique<::Setup>(modVeltrunic::Link(hvLink)); }, false},
        {"DIO table", [this] { return std::make_unique<DIO>(modVeltrunic::Link(hvLink)); }, false},
        {"terminal", [this] { return std::make_unique<TerminalForm>(modVeltrunic::Link(hvLink)); }, false},
        {"variables", [this] { return std::make_unique<VariableForm>(modVeltrunic::Link(hvLink)); }, false},
        {"threads", [this] { return std::make_unique<MultiThread>(modVeltrunic::Link(hvLink)); }, false},
        {"compiled view", [] { return std::make_unique<ViewCompiledForm>(); }, false},
        {"driver progress", [] { return std::make_unique<ReadingDriver>(); }, false},
        {"program editor", [&main] { return std::make_unique<ProgramEditForm>(main); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> w = row.make();
        w->show();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), row.staysOpen);
    }
}

TEST_F(EscapeTest, TheProgramEditorHandsItsTextBackAsOnClose) {
    frmMain main(hvLink);
    programText::SetBoxText(*main.OrgProgram, "VR1=5\r\n");
    ProgramEditForm editor(main);
    editor.show();
    programText::SetBoxText(*editor.OrgProgram, "VR1=6\r\nEND\r\n");
    // The key goes to the text box and not to the window, as it does while the user types, so the
    // box must not keep Escape for itself.
    QTest::keyClick(editor.OrgProgram, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(programText::BoxText(*main.OrgProgram), "VR1=6\r\nEND\r\n");
}

// Close and the title bar ask before program text not yet saved goes: typed in the main window, or
// handed back by the editor; a loaded text untouched goes without a question.
TEST_F(EscapeTest, TheMainWindowAsksBeforeItsUnsavedTextGoes) {
    const std::string question = "The program text has changes that were not saved. Discard them?";
    frmMain main(hvLink);
    main.show();
    // Text put in by SetBoxText counts as loaded, not as edited, which is why the click below
    // closes without a question.
    programText::SetBoxText(*main.OrgProgram, "VR1=5\r\n");
    main.Command8->click();
    EXPECT_FALSE(main.isVisible()) << "nothing changed: no question";

    main.show();
    // Real key presses, unlike SetBoxText, mark the text as changed.
    QTest::keyClicks(main.OrgProgram, "X1000");
    ui->expectQuestion(question, false);
    main.Command8->click();
    ui->verify();
    EXPECT_TRUE(main.isVisible()) << "the edits kept";
    ui->expectQuestion(question, true);
    main.close();
    ui->verify();
    EXPECT_FALSE(main.isVisible());

    main.show();
    programText::SetBoxText(*main.OrgProgram, "VR1=5\r\n");
    {
        // The editor lives only in this block. Its Close hands VR1=6 back, and the main window is
        // then asked to close with the editor already destroyed.
        ProgramEditForm editor(main);
        editor.show();
        programText::SetBoxText(*editor.OrgProgram, "VR1=6\r\n");
        editor.Close->click();
    }
    ui->expectQuestion(question, false);
    main.Command8->click();
    ui->verify();
    EXPECT_TRUE(main.isVisible()) << "the editor's text is not saved yet";
}

TEST_F(EscapeTest, TheBasicSetupClosesAsByClose) {
    ui->allowAnyMessages();
    // The progress window runs modally, so nothing after it would run until it ends. The handler
    // therefore moves the clock on by 2000 ms and calls the timer method itself. The cast to a
    // reference throws if some other dialog comes up.
    ui->onModal([this](QDialog& w) {
        clock->advance(2000);
        auto& progress = dynamic_cast<ReadingDriver&>(w);
        for (int tick = 0; tick < 20; ++tick)
            progress.Timer1_Timer();
    });
    EZSetup w{modVeltrunic::Link(hvLink)};
    w.show();
    // Showing the window also talks to the device, so the log is emptied here to leave only what
    // Escape sends.
    bus.log().clear();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_THAT(sent(), ::testing::ElementsAre("EO=1", "CLR"));  // Close's commands
}

}  // namespace
