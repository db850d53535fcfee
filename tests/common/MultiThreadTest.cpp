// The thread window's ways of reading a tick, of following Stop and Pause with "ABORT", of taking and
// handing back the serial port, and its two layouts.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <map>
#include <set>

#include "common/windows/MultiThread.h"
#include "platform/WidgetText.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/ScriptedUi.h"

using consoleWindows::CountersThenStates;
using consoleWindows::EachThreadInTurn;
using consoleWindows::MultiThread;
using consoleWindows::ThreadAbort;
using consoleWindows::ThreadPort;
using consoleWindows::ThreadSettings;

namespace {

// A device answering from its table ("" when it has none) and failing the commands in `fails`; every
// command it got in `sent`. The window's serial port is an in-process one.
class Threads : public ::testing::Test {
  protected:
    // The link and the simulated wire must name the same port, 2 here, or opening the port would
    // not find it. The port is handed over closed: each test decides when, or whether, a window
    // opens it.
    Threads() {
        state.SetLinkType(commLink::kLinkSerial);
        state.SerialPortNumber = 2;
        state.SerialPort = &port;
        state.Linked();
    }
    // Builds a window without running Form_Load, so nothing is opened and a tick comes only when a
    // test calls Timer1_Timer itself. The command handler captures this fixture, so a window must
    // not outlive it; each test keeps its windows in locals.
    std::unique_ptr<MultiThread> window(ThreadSettings settings) {
        settings.failureMessage = "";
        auto w = std::make_unique<MultiThread>(
            commLink::MakeConsoleLink(state,
                                      [this](const std::string& command, std::string& reply) {
                                          // Logged before the result is known, so a command that
                                          // fails still shows up in the list of what was sent.
                                          sent.push_back(command);
                                          // A command without an entry answers with an empty reply
                                          // and still counts as a successful exchange. Only a name
                                          // in the failing set gives -1.
                                          reply = replies[command];
                                          return fails.count(command) ? -1 : 0;
                                      }),
            settings);
        w->ComPortNumber = 2;
        return w;
    }
    // Form_Load is where the window takes the port. The timer is stopped straight after it, so no
    // tick of its own can send commands while a test looks at the port.
    void load(MultiThread& w) {
        w.Form_Load();
        w.Timer1->stop();
    }
    static std::string text(const QLineEdit* box) { return platform::fromQString(box->text()); }

    // The order of these members matters: the bus is built on the clock and the wire on the bus,
    // and destruction runs the other way round.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 2};
    platform::SerialControl port;
    commLink::LinkState state;
    std::map<std::string, std::string> replies;
    std::set<std::string> fails;
    std::vector<std::string> sent;
    testsupport::ScriptedUiScope ui;
};

TEST_F(Threads, EachThreadInTurnReadsItsStateThenItsCounter) {
    // The two threads get different replies, so a mix-up of rows would show: state 1 reads as
    // "Running" and 2 as "Paused".
    replies = {{"SASTAT0", "1"}, {"SPC0", "17"}, {"SASTAT1", "2"}, {"SPC1", "4"}};
    auto w = window({.reading = EachThreadInTurn{}});
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"SASTAT0", "SPC0", "SASTAT1", "SPC1"}));
    EXPECT_EQ(text(w->ProgStatus[0]), "Running");
    EXPECT_EQ(text(w->ProgIndex[0]), "17");
    EXPECT_EQ(text(w->ProgStatus[1]), "Paused");
    EXPECT_EQ(text(w->ProgIndex[1]), "4");
    // A failed exchange ends the tick.
    sent.clear();
    // Thread 0's counter fails after its state was read, so the tick must stop there and send
    // nothing for thread 1.
    fails = {"SPC0"};
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"SASTAT0", "SPC0"}));
}

TEST_F(Threads, EachThreadInTurnWithABlankShowsAnEmptyStateAsIdle) {
    // "SASTAT 1" has no entry, so its reply is empty and stands for the idle state. The commands
    // carry a blank before the thread number, and a table without that blank would match nothing.
    replies = {{"SASTAT 0", "1"}, {"SPC 0", "3"}, {"SPC 1", ""}};
    auto w = window({.reading = EachThreadInTurn{.blankBeforeThread = true, .emptyStateIsIdle = true}});
    // Filled beforehand so that "Idle" can only come from the tick.
    w->ProgStatus[1]->setText("Running");
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"SASTAT 0", "SPC 0", "SASTAT 1", "SPC 1"}));
    EXPECT_EQ(text(w->ProgStatus[0]), "Running");
    EXPECT_EQ(text(w->ProgStatus[1]), "Idle");
}

TEST_F(Threads, CountersThenStatesReadsBothCountersFirst) {
    replies = {{"SPC0", "5"}, {"SPC1", "6"}, {"SASTAT0", "4"}, {"SASTAT1", "9"}};
    struct Case {
        CountersThenStates reading;
        std::vector<std::string> sentAfterLoss;  // "SPC1" answers empty: a failed query ends the tick
        std::string unknownState;                // thread 1's box after the state 9
    };
    // State 4 shows as "Errored", while 9 is a state the window does not know. By default the box
    // then keeps its old text; with clearUnknownState it is emptied.
    const Case cases[] = {
        {{}, {"SPC0", "SPC1"}, "Running"},
        {{.clearUnknownState = true}, {"SPC0", "SPC1"}, ""},
    };
    for (const Case& c : cases) {
        // The round before left this reply empty, which would end the first tick early.
        replies["SPC1"] = "6";
        sent.clear();
        auto w = window({.reading = c.reading});
        // Old text in the box tells the two settings apart: "Running" survives in the first case
        // and is wiped in the second.
        w->ProgStatus[1]->setText("Running");
        w->Timer1_Timer();
        EXPECT_EQ(sent, (std::vector<std::string>{"SPC0", "SPC1", "SASTAT0", "SASTAT1"}));
        EXPECT_EQ(text(w->ProgIndex[1]), "6");
        EXPECT_EQ(text(w->ProgStatus[0]), "Errored");
        EXPECT_EQ(text(w->ProgStatus[1]), c.unknownState);
        sent.clear();
        // The exchange itself succeeds, but an empty counter counts as a failed query here. The
        // tick ends after "SPC1", before either state is asked for.
        replies["SPC1"] = "";
        w->Timer1_Timer();
        EXPECT_EQ(sent, c.sentAfterLoss);
    }
}

TEST_F(Threads, StopAndPauseAreFollowedByAbortAsTheWindowSays) {
    struct Case {
        ThreadAbort abort;
        std::vector<std::string> stop, pause;  // what Stop and Pause send on thread 1
        std::vector<std::string> failedPause;  // Pause when "SR1=2" fails
    };
    // AfterPause and AfterStopOrPause differ when the pause fails: the first sends "ABORT" only
    // after "SR1=2" succeeded, the second sends it regardless.
    const Case cases[] = {
        {ThreadAbort::AfterStop, {"SR1=0", "ABORT"}, {"SR1=2"}, {"SR1=2"}},
        {ThreadAbort::AfterPause, {"SR1=0"}, {"SR1=2", "ABORT"}, {"SR1=2"}},
        {ThreadAbort::AfterStopOrPause, {"SR1=0", "ABORT"}, {"SR1=2", "ABORT"}, {"SR1=2", "ABORT"}},
        {ThreadAbort::Never, {"SR1=0"}, {"SR1=2"}, {"SR1=2"}},
    };
    for (const Case& c : cases) {
        auto w = window({.abort = c.abort});
        // The option chooses the thread the buttons act on, which puts the 1 in "SR1=".
        w->ProgSel1->setChecked(true);
        // The previous round left "SR1=2" failing, and the first Pause below has to succeed.
        fails.clear();
        sent.clear();
        w->StopProg->click();
        EXPECT_EQ(sent, c.stop) << static_cast<int>(c.abort);
        sent.clear();
        w->PauseProg->click();
        EXPECT_EQ(sent, c.pause) << static_cast<int>(c.abort);
        sent.clear();
        fails = {"SR1=2"};
        w->PauseProg->click();
        EXPECT_EQ(sent, c.failedPause) << static_cast<int>(c.abort);
        sent.clear();
        // Run and Continue send their one command whatever the abort setting is. "SR1=2" still
        // fails at this point, which does not affect them.
        w->RunProg->click();
        w->ContProg->click();
        EXPECT_EQ(sent, (std::vector<std::string>{"SR1=1", "SR1=3"}));
    }
}

TEST_F(Threads, ThePortIsTakenAndHandedBackAsTheWindowSays) {
    struct Case {
        ThreadPort port;
        bool comStatus, comPortStatus;
        bool openedAtLoad;
        bool openAfterCloseOnLostLink;
    };
    // Each row sets just one of the two status flags, so a window that looked at the wrong one
    // would open the port when it should not, or leave it closed.
    const Case cases[] = {
        {ThreadPort::OnComStatus, true, false, true, false},
        {ThreadPort::OnComStatus, false, true, false, false},
        {ThreadPort::KeptAfterLoss, true, false, true, true},
        {ThreadPort::OnComPortStatus, false, true, true, false},
        {ThreadPort::OnComPortStatus, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Undoes the round before, which may have left the link lost and, with KeptAfterLoss, the
        // port open. A port still open would make the check after loading meaningless.
        state.Linked();
        if (port.PortOpen())
            port.setPortOpen(false);
        auto w = window({.port = c.port});
        w->ComStatus = c.comStatus;
        w->ComPortStatus = c.comPortStatus;
        load(*w);
        EXPECT_EQ(wire.isOpen(2), c.openedAtLoad) << static_cast<int>(c.port) << c.comStatus;
        // A port that was never opened has nothing to hand back, so the closing half is skipped.
        if (!c.openedAtLoad)
            continue;
        // This marks the link unusable but leaves the port open, so what happens to the port next
        // is the window's doing on Command1.
        state.ExchangeFailed();  // the link lost while the window was open
        w->Command1->click();
        EXPECT_EQ(wire.isOpen(2), c.openAfterCloseOnLostLink) << static_cast<int>(c.port);
    }
    // While linked every way hands the port back.
    auto w = window({.port = ThreadPort::KeptAfterLoss});
    // KeptAfterLoss is the one setting that leaves the port open on a lost link, so it is the one
    // worth trying on a good link. It opens the port at load on ComStatus.
    w->ComStatus = true;
    state.Linked();
    if (port.PortOpen())
        port.setPortOpen(false);
    load(*w);
    // Without this, a port that never opened would pass the closing check below.
    ASSERT_TRUE(wire.isOpen(2));
    w->Command1->click();
    EXPECT_FALSE(wire.isOpen(2));
}

TEST_F(Threads, OptionRowsPutEachOptionAtTheHeadOfItsThreadsRow) {
    auto rows = window({});
    // The search gives no name, so it returns whichever group box it finds first; the title check
    // confirms it is the right one.
    auto* options0 = rows->findChild<QGroupBox*>();
    ASSERT_NE(options0, nullptr);
    EXPECT_EQ(options0->title(), "Program Control");
    // Ancestry is about parent widgets, not about where things appear on the screen, so these
    // checks hold without showing the window.
    EXPECT_TRUE(options0->isAncestorOf(rows->ProgSel1));
    EXPECT_FALSE(options0->isAncestorOf(rows->ProgStatus[0]));  // the rows stand above the frame
    EXPECT_FALSE(options0->isAncestorOf(rows->RunProg));
    auto options = window({.layout = consoleWindows::ThreadLayout::OptionRows});
    auto* frame = options->findChild<QGroupBox*>("Frame6");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Program Control");
    // The list type is spelled out because the widgets are of different classes, and the compiler
    // could not deduce a common pointer type from them.
    for (QWidget* w : std::initializer_list<QWidget*>{options->ProgSel0, options->ProgStatus[0],
                                                      options->ProgIndex[1], options->RunProg})
        EXPECT_TRUE(frame->isAncestorOf(w));
    EXPECT_FALSE(frame->isAncestorOf(options->Command1));
}

}  // namespace
