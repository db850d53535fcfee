// The variables and thread windows.
#include <gmock/gmock.h>

#include <QRadioButton>
#include <QTest>

#include "gbconsole/ProgramEditForm.h"
#include "gbconsole/SetupForm.h"
#include "gbconsole/VariableForm.h"
#include "gbconsole/XThreadForm.h"
#include "tests/gbconsole/GbFixture.h"
#include "tests/support/ChildPollFaults.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using ChildWindows = gbtest::Fixture;

// Drives the variables and thread windows over the main window's link to a simulated device,
// calling their timer handlers by hand and comparing the commands that reach USB. In the tests
// here polling() comes first, because a child window is built on the link of a main window that
// has already loaded. The early tests cover ordinary traffic and a lost link. The parameterised
// suites stop the form's own timer and pass the form and a device description to a shared runner
// that makes one query fail. The remaining tests cover Escape and the question asked before
// unsaved program text is dropped.
TEST_F(ChildWindows, VariablesAreReadEveryTickAndWrittenFromTheCommandBox) {
    polling();
    gbDevice->setVariable(10, 5);
    VariableForm form(window->Link(), window.get());
    std::size_t before = usbCommands().size();
    form.Timer1_Timer();
    const auto sent = commandsSince(before);
    ASSERT_EQ(sent.size(), 50u);
    EXPECT_EQ(sent.front(), "V0");
    EXPECT_EQ(sent.back(), "V49");
    EXPECT_EQ(form.V[10]->text(), "5");
    form.Text2->setText("V10=7");
    QTest::keyClick(form.Text2, Qt::Key_Return);
    EXPECT_EQ(form.Text2->text(), "");
    EXPECT_EQ(gbDevice->variable(10), 7);
    form.Timer1_Timer();
    EXPECT_EQ(form.V[10]->text(), "7");
}

TEST_F(ChildWindows, ThreadCommandsPerSelection) {
    polling();
    XThreadForm form(window->Link());
    EXPECT_TRUE(form.ProgSel0->isChecked());
    struct Case {
        QRadioButton* selection;
        // The radio button supplies the thread number and the push button the action, so ProgSel1
        // with RunProg gives SR1=1. Pause adds an ABORT after its SR command, while Stop here
        // sends SR alone, unlike the main window's StopProg, which sends both.
        QPushButton* button;
        std::vector<std::string> sent;
    } cases[] = {
        {form.ProgSel1, form.RunProg, {"SR1=1"}},  {form.ProgSel1, form.PauseProg, {"SR1=2", "ABORT"}},
        {form.ProgSel1, form.ContProg, {"SR1=3"}}, {form.ProgSel1, form.StopProg, {"SR1=0"}},
        {form.ProgSel0, form.RunProg, {"SR0=1"}},  {form.ProgSel0, form.StopProg, {"SR0=0"}},
    };
    for (const Case& c : cases) {
        c.selection->setChecked(true);
        // Counted after the selection is made, so only what the click itself sends is compared.
        const std::size_t before = usbCommands().size();
        c.button->click();
        EXPECT_EQ(commandsSince(before), c.sent) << c.button->objectName().toStdString();
    }
}

TEST_F(ChildWindows, ThreadStatesAndCounters) {
    polling();
    XThreadForm form(window->Link());
    // The first SPC0 query is answered with "?SPC0", an error text instead of a number. It is
    // limited to one use, so the second tick below reads SPC0 normally.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "SPC0", 1, "?SPC0"));
    // Thread 1 gets a state and a counter that differ from thread 0's, so a mix-up of the two rows
    // of boxes would show: 17 belongs in ProgIndex1 and "Errored" in ProgStatus1.
    gbDevice->setThreadState(1, sim::HvDevice::ThreadState::Errored, 17);
    const std::size_t before = usbCommands().size();
    form.Timer1_Timer();
    EXPECT_THAT(commandsSince(before), ElementsAre("SPC0", "SPC1", "SASTAT0", "SASTAT1"));
    EXPECT_EQ(form.ProgIndex0->text(), "") << "an error reply is no counter; none was read yet";
    EXPECT_EQ(form.ProgIndex1->text(), "17");
    EXPECT_EQ(form.ProgStatus0->text(), "Idle");
    EXPECT_EQ(form.ProgStatus1->text(), "Errored");
    // This relies on the tick above having put "Errored" in the box. With an empty box, keeping
    // the old text could not be told from showing nothing.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "SASTAT1", 1, "3"));
    form.Timer1_Timer();
    EXPECT_EQ(form.ProgStatus1->text(), "Errored") << "3 is no state: the box keeps its text";
}

TEST_F(ChildWindows, BothStopPromptlyAfterALostLink) {
    polling();
    VariableForm variables(window->Link(), window.get());
    XThreadForm threads(window->Link());
    // The fault has no use count and matches any command, so the device stays silent for the rest
    // of the test.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::Silence, "*"));
    // Drops the waits recorded while the main window loaded, so that the size checked below counts
    // the time-outs of these two ticks alone.
    waits.clear();
    std::size_t before = usbCommands().size();
    // The order matters: the variables tick sends V0, waits once and fails the shared link. The
    // threads tick then finds that link failed and sends nothing, which is why V0 is the only
    // command. Box 0 is blanked by its failed read, while V[1] was not queried and still shows 0.
    variables.Timer1_Timer();
    threads.Timer1_Timer();
    EXPECT_THAT(commandsSince(before), ElementsAre("V0")) << "nothing more on a failed handle";
    EXPECT_EQ(waits.size(), 1u) << "one time-out, not fifty";
    EXPECT_EQ(variables.V[0]->text(), "");
    EXPECT_EQ(variables.V[1]->text(), "0");
}

TEST_F(ChildWindows, TheMainWindowPollsOnWhileTheyAreOpen) {
    auto& w = polling();
    bool ticked = false;
    // Runs while the variables window is open, so it has to be registered before the click that
    // opens it. A non-empty result of tick() proves that the main window still sent queries at
    // that moment.
    ui->onModal([&](QDialog&) { ticked = !tick().empty(); });
    w.Command2->click();
    EXPECT_TRUE(ticked);
    // The first entry comes from polling(), whose load shows the device choice.
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect", "VariableForm"));
}

}  // namespace

namespace {

// One query answered with a fault while the others answer; the main window polls on beside the
// window (a silence closes the handle, which the main window takes back). An empty block fails the
// query as a silence does, with one message per loss.
class ChildPoll : public gbtest::Fixture, public ::testing::WithParamInterface<testsupport::ChildPollFault> {
  protected:
    // Works on its own copy of the description and returns it, so the call can be nested in the
    // argument list of the runner.
    testsupport::ChildPollDevice On(testsupport::ChildPollDevice d, const std::string& faulty) {
        d.faulty = faulty;
        return d;
    }
    // The main window's probe beside the window waits briefly for each reply.
    testsupport::ChildPollWindow ProbingBriefly(testsupport::ChildPollWindow w) {
        // Evaluated when the runner asks, not when the window is described, so it reports the link
        // as it stands after the fault.
        w.unusable = [this] { return !state().Open(); };
        w.probeTickLimitMs = 2 * usbDevices::kShortWaitMs;
        return w;
    }
};

TEST_P(ChildPoll, VariablesThroughOneFaultyQuery) {
    auto& main = polling();
    VariableForm form(main.Link(), &main);
    // With the form's own timer stopped, ticks come only from the runner, and the sequence of
    // queries stays predictable.
    form.Timer1->stop();
    auto device = On(
        testsupport::VariablesDevice(gbDevice, 0, VariableForm::kVariables, [this] { return usbCommands(); }),
        "V5");
    // Variable n is shown in box n, so the failing V5 belongs to box 5.
    device.faultyBox = 5;
    testsupport::RunOneFaultyQuery(*ui, GetParam(),
                                   ProbingBriefly(testsupport::VariablesWindow(
                                       form, VariableForm::kVariables, [&main] { main.Timer1_Timer(); })),
                                   device);
}

TEST_P(ChildPoll, ThreadsThroughOneFaultyQuery) {
    auto& main = polling();
    XThreadForm form(main.Link());
    auto window = ProbingBriefly(testsupport::ThreadsWindow(form, [&main] { main.Timer1_Timer(); }));
    form.Timer1->stop();
    testsupport::RunOneFaultyQuery(
        *ui, GetParam(), window,
        On(testsupport::ThreadsDevice(gbDevice, [this] { return usbCommands(); }), "SPC0"));
}

// Each fault in the list is run against both windows, with the fault's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Faults, ChildPoll, ::testing::ValuesIn(testsupport::kChildPollFaults),
                         testsupport::ChildPollFaultName);

}  // namespace

namespace {

// Escape in every window of the console: a main window stays, a child window does what its Close does.
TEST_F(ChildWindows, EscapeInEveryWindow) {
    auto& w = polling();
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    // The key is also sent to the program text box, since a focused editor could treat Escape
    // differently from the window itself.
    QTest::keyClick(w.OrgProgram, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "the main window ignores Escape";

    SetupForm setup(w.ChildLink(), &w);
    setup.ComStatus = true;
    setup.Form_Load();
    setup.show();
    QTest::keyClick(setup.RunCurrent, Qt::Key_Escape);
    EXPECT_FALSE(setup.isVisible()) << "as its Close";

    ProgramEditForm editor(w.ChildLink(), &w);
    editor.show();
    QTest::keyClick(editor.OrgProgram, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible()) << "nothing typed: closes";
    // Escape has just hidden the editor, so it is shown again before text is typed into it.
    editor.show();
    QTest::keyClicks(editor.OrgProgram, "X1000");
    // Answering no must leave both the window and its text as they were. The same question is
    // answered yes further down, where Close then hides the editor.
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", false);
    QTest::keyClick(editor.OrgProgram, Qt::Key_Escape);
    ui->verify();
    EXPECT_TRUE(editor.isVisible()) << "the edits kept";
    EXPECT_EQ(editor.OrgProgram->toPlainText(), "X1000");
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
    editor.Close->click();
    EXPECT_FALSE(editor.isVisible());

    for (QDialog* child :
         std::initializer_list<QDialog*>{new VariableForm(w.Link(), &w), new XThreadForm(w.Link())}) {
        // Takes over the window created in the list, so each is destroyed at the end of its own
        // pass, while the main window and its link still exist.
        std::unique_ptr<QDialog> owned(child);
        child->show();
        QTest::keyClick(child, Qt::Key_Escape);
        EXPECT_FALSE(child->isVisible()) << child->objectName().toStdString();
    }
}

TEST_F(ChildWindows, TheMainWindowAsksBeforeItsUnsavedTextGoes) {
    auto& w = polling();
    w.show();
    QTest::keyClicks(w.OrgProgram, "X1000");
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", false);
    w.Close->click();
    ui->verify();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1->isActive()) << "still polling";
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
    // Accepting the question lets the close go ahead, which shows in the timer: it ran on after
    // the refusal and is stopped now.
    w.Close->click();
    EXPECT_FALSE(w.Timer1->isActive());
}

}  // namespace

namespace {

// A query answered empty for good, the message box held open while the main window polls on under it
// (as a real box does): one message over 25 s, the main window's answered ticks no new loss.
struct EmptyForGood {
    const char* query;
    bool threads;
    std::size_t box;  // the query's box in the run's order
};

class ChildPollEmpty : public gbtest::Fixture, public ::testing::WithParamInterface<EmptyForGood> {};

TEST_P(ChildPollEmpty, OneMessageWhileTheMainWindowPollsUnderTheBox) {
    const EmptyForGood c = GetParam();
    auto& main = polling();
    // Registered before the run, because the message box opens inside it. The main window's ticks
    // go on under the open box and are answered, so they could wrongly make the child's next empty
    // reply look like a new loss.
    ui->whileMessagesOpen([&main] { testsupport::TickFor([&main] { main.Timer1_Timer(); }, 1300); });
    const auto beside = [&main] { main.Timer1_Timer(); };
    const testsupport::ChildPollFault empty{"empty", sim::FaultKind::EmptyReply};
    const auto usb = [this] { return usbCommands(); };
    // Each branch keeps its form as a local that outlives the runner call, since the window
    // description refers to the form.
    if (c.threads) {
        XThreadForm form(main.Link());
        form.Timer1->stop();
        auto device = testsupport::ThreadsDevice(gbDevice, usb);
        device.faulty = c.query;
        device.faultyBox = c.box;
        testsupport::RunOneFaultyQuery(*ui, empty, testsupport::ThreadsWindow(form, beside), device);
    } else {
        VariableForm form(main.Link(), &main);
        form.Timer1->stop();
        auto device = testsupport::VariablesDevice(gbDevice, 0, VariableForm::kVariables, usb);
        device.faulty = c.query;
        device.faultyBox = c.box;
        testsupport::RunOneFaultyQuery(
            *ui, empty, testsupport::VariablesWindow(form, VariableForm::kVariables, beside), device);
    }
}

// The box number follows the order of queries within one tick. The threads window asks SPC0, SPC1,
// SASTAT0, SASTAT1, so SASTAT1 is box 3, while for variables the box equals the variable number.
INSTANTIATE_TEST_SUITE_P(Cells, ChildPollEmpty,
                         ::testing::Values(EmptyForGood{.query = "V5", .threads = false, .box = 5},
                                           EmptyForGood{.query = "V7", .threads = false, .box = 7},
                                           EmptyForGood{.query = "SPC0", .threads = true, .box = 0},
                                           EmptyForGood{.query = "SASTAT1", .threads = true, .box = 3}),
                         [](const ::testing::TestParamInfo<EmptyForGood>& info) {
                             // The query alone names the test, so a second row with the same query
                             // would produce a duplicate name, which GoogleTest rejects.
                             return std::string(info.param.query);
                         });

}  // namespace
