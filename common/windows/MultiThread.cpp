/*
 * Builds the two-thread control dialog and polls the device from a timer. The first show runs
 * Form_Load, which may open the port, names the four queries and starts Timer1. Each tick lets
 * round_ call ReadQuery, which sends one query and hands the reply to ShowState or ShowCounter.
 * The buttons send through the same Exchange, and busy_ keeps a tick and a button command from
 * mixing on the line. Closing ends in done(), which stops the round before the port is given back.
 */
#include "MultiThread.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/link/ReentryScope.h"
#include "common/windows/ChildWindow.h"
#include "common/windows/WindowKeys.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace consoleWindows {

// The widgets and timers have the dialog as parent, so Qt deletes them with it. Neither timer
// starts here: Timer1 waits for Form_Load, Timer2 for a delayed Close.
MultiThread::MultiThread(commLink::ConsoleLink link, const ThreadSettings& settings, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      settings_(settings),
      ProgSel0(new QRadioButton("Program 0", this)),
      ProgSel1(new QRadioButton("Program 1", this)),
      RunProg(new QPushButton("Run", this)),
      StopProg(new QPushButton("Stop", this)),
      PauseProg(new QPushButton("Pause", this)),
      ContProg(new QPushButton("Cont", this)),
      Command1(new QPushButton("Close", this)),
      Timer1(new QTimer(this)),
      Timer2(new QTimer(this)) {
    setWindowTitle("Multi-Thread Control");
    // Escape takes the same path as the Close button, so closeDelayMs applies to it too; QDialog's
    // own handling would reject at once.
    windowKeys::EscapeRuns(*this, [this] { Command1_Click(); });
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(settings_.closeDelayMs);
    ProgSel0->setObjectName("ProgSel0");
    ProgSel1->setObjectName("ProgSel1");
    RunProg->setObjectName("RunProg");
    StopProg->setObjectName("StopProg");
    PauseProg->setObjectName("PauseProg");
    ContProg->setObjectName("ContProg");
    Command1->setObjectName("Command1");
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(settings_.intervalMs);

    for (int i = 0; i < 2; ++i) {
        ProgStatus[i] = new QLineEdit("Idle", this);
        ProgStatus[i]->setObjectName(QString("ProgStatus_%1").arg(i));
        ProgIndex[i] = new QLineEdit(platform::toQString(settings_.firstIndex), this);
        ProgIndex[i]->setObjectName(QString("ProgIndex_%1").arg(i));
    }
    // Push buttons in a dialog are auto-default in Qt, so without this Enter in a text box could
    // click one of them, Run for example.
    for (QPushButton* b : {RunProg, StopProg, PauseProg, ContProg, Command1})
        b->setAutoDefault(false);
    if (settings_.layout == ThreadLayout::OptionRows)
        BuildOptionRows();
    else
        BuildRowsAndOptions();

    connect(RunProg, &QPushButton::clicked, this, [this] { RunProg_Click(); });
    connect(StopProg, &QPushButton::clicked, this, [this] { StopProg_Click(); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { PauseProg_Click(); });
    connect(ContProg, &QPushButton::clicked, this, [this] { ContProg_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
}

// The thread rows above the "Program Control" frame of the two option buttons, the buttons below.
void MultiThread::BuildRowsAndOptions() {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Status", this), 0, 1);
    grid->addWidget(new QLabel("Index", this), 0, 2);
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QString("Program %1").arg(i), this), i + 1, 0);
        grid->addWidget(ProgStatus[i], i + 1, 1);
        grid->addWidget(ProgIndex[i], i + 1, 2);
    }
    auto* control = new QGroupBox("Program Control", this);
    auto* controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(ProgSel0);
    controlLayout->addWidget(ProgSel1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {RunProg, StopProg, PauseProg, ContProg, Command1})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(control);
    layout->addLayout(buttons);
}

// One "Program Control" frame: each option button leads its thread's row, the four buttons below the
// rows; Close under the frame.
void MultiThread::BuildOptionRows() {
    // The option buttons and boxes were made as children of the dialog; adding them to this grid
    // moves them under the frame. Both option buttons get the same parent, which keeps them
    // mutually exclusive.
    auto* control = new QGroupBox("Program Control", this);
    control->setObjectName("Frame6");
    auto* grid = new QGridLayout(control);
    auto* status = new QLabel("Status", control);
    status->setObjectName("Label45");
    auto* index = new QLabel("Index", control);
    index->setObjectName("Label46");
    grid->addWidget(status, 0, 1);
    grid->addWidget(index, 0, 2);
    QRadioButton* options[] = {ProgSel0, ProgSel1};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(options[i], i + 1, 0);
        grid->addWidget(ProgStatus[i], i + 1, 1);
        grid->addWidget(ProgIndex[i], i + 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg})
        buttons->addWidget(b);
    // Row 3 across the three columns, since row 0 holds the headings and rows 1 and 2 the threads.
    grid->addLayout(buttons, 3, 0, 1, 3);
    auto* close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control);
    layout->addLayout(close);
}

void MultiThread::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; loaded_ keeps a later show from opening the port and
    // restarting the round again.
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void MultiThread::Form_Load() {
    loaded_ = true;
    // KeptAfterLoss goes by ComStatus here, as OnComStatus does. A port that is already open is
    // left as it is.
    if ((settings_.port == ThreadPort::OnComPortStatus ? ComPortStatus : ComStatus) &&
        link_.WindowsSharePort() && link_.link().SerialPort && !link_.link().SerialPort->PortOpen()) {
        try {
            commLink::SetUpPort(*link_.link().SerialPort, ComPortNumber, Baudrate);
        } catch (const platform::ControlError& e) {
            // The load goes on after a failed set-up: the timer still starts, and the ticks deal
            // with the closed link.
            ComStatus = false;
            link_.link().PortFailed(e.what());
        }
    }
    ProgSel0->setChecked(true);
    round_.Restart();
    // round_ holds four queries, four per tick, so one tick can ask the whole set. The names let
    // it report failures to the link by command; the default settings give "SASTAT0", "SPC0",
    // "SASTAT1", "SPC1".
    for (int query = 0; query < 4; ++query)
        round_.Name(query, QueryCommand(query));
    Timer1->start();
}

// Hands back the link's result unchanged, adding failureMessage to a negative one. A message box
// runs its own event loop, so callers must hold busy_ to keep timer ticks and clicks off the line
// meanwhile.
int MultiThread::Exchange(const std::string& command, std::string& reply) {
    const int result = link_.SendReceive(command, reply);
    if (result >= 0 || settings_.failureMessage.empty())
        return result;
    if (link_.link().Open())
        platform::MsgBox(settings_.failureMessage);
    else
        link_.link().ReportLost(settings_.failureMessage);  // one message per lost link
    return result;
}

void MultiThread::Timer1_Timer() {
    // The timeout is dropped, not queued; a later one tries again.
    if (busy_ || link_.ExchangeUnderWay())
        return;
    {
        ReentryScope busy(busy_);
        round_.Tick(link_, [this](int query) { return ReadQuery(query); });
    }
    if (round_.Unlinked())
        ClearNeverRead();
    // Set anew after each tick, so the normal pace returns as soon as the round is no longer lost.
    childWindow::PaceTimer(*Timer1, round_.Lost(), settings_.intervalMs, pollRound::kCalmTickMs);
}

std::string MultiThread::ThreadSuffix(int thread) const {
    const auto* inTurn = std::get_if<EachThreadInTurn>(&settings_.reading);
    return (inTurn && inTurn->blankBeforeThread ? " " : "") + std::to_string(thread);
}

// Each thread's state, then its counter; or both counters, then both states.
bool MultiThread::IsCounter(int query) const {
    const bool inTurn = std::holds_alternative<EachThreadInTurn>(settings_.reading);
    return inTurn ? query % 2 == 1 : query < 2;
}

// Queries 0 to 3 belong to threads 0, 0, 1, 1 when read in turn, and to 0, 1, 0, 1 when the
// counters come first.
int MultiThread::ThreadOf(int query) const {
    return std::holds_alternative<EachThreadInTurn>(settings_.reading) ? query / 2 : query % 2;
}

// Form_Load names the round's rows with this and ReadQuery sends it, so the two texts must stay
// equal. Query 2 is "SASTAT1" in turn, but "SASTAT0" with the counters first.
std::string MultiThread::QueryCommand(int query) const {
    return (IsCounter(query) ? "SPC" : "SASTAT") + ThreadSuffix(ThreadOf(query));
}

pollRound::QueryOutcome MultiThread::ReadQuery(int query) {
    const int thread = ThreadOf(query);
    const bool counter = IsCounter(query);
    const std::string command = QueryCommand(query);
    std::string reply;
    // Noted before the exchange, which may itself open or close the link: OutcomeOf needs it to
    // tell a failed query from a link that was unusable to begin with.
    const bool usable = link_.link().Open();
    const int result = Exchange(command, reply);
    pollRound::QueryOutcome outcome = pollRound::OutcomeOf(link_.link(), usable, result);
    const auto* inTurn = std::get_if<EachThreadInTurn>(&settings_.reading);
    // An empty counter reply turns into a failure, and so does an empty state unless
    // emptyStateIsIdle lets it through for ShowState to handle.
    if (counter || !(inTurn && inTurn->emptyStateIsIdle))
        outcome = pollRound::EmptyFails(link_.link(), outcome, reply, command, settings_.emptyReplyMessage);
    if (counter)
        ShowCounter(thread, outcome, reply);
    else
        ShowState(thread, outcome, reply);
    return outcome;
}

// A reply that is no state number (an error reply, another command's line) leaves the box; a number
// without a state text leaves it too, or empties it where the settings say so.
void MultiThread::ShowState(int thread, pollRound::QueryOutcome outcome, const std::string& reply) {
    const auto* inTurn = std::get_if<EachThreadInTurn>(&settings_.reading);
    const auto* countersFirst = std::get_if<CountersThenStates>(&settings_.reading);
    const bool answered = outcome == pollRound::QueryOutcome::Answered;
    const bool idle = answered && reply.empty() && inTurn && inTurn->emptyStateIsIdle;
    // A permitted empty reply stands for state number 0 and takes the same path as a device that
    // sent 0.
    const auto code = idle ? std::optional<std::int32_t>(0) : numbers::replyInt32(reply);
    if (!answered || !code) {
        NotRead(ProgStatus[thread], stateRead_[thread], outcome);
        return;
    }
    // Set for any state number, even one without a text, so later failures no longer empty this
    // box.
    stateRead_[thread] = true;
    if (const auto text = statusCodes::ProgramStateText(*code))
        ProgStatus[thread]->setText(platform::toQString(*text));
    else if (countersFirst && countersFirst->clearUnknownState)
        ProgStatus[thread]->clear();
}

void MultiThread::ShowCounter(int thread, pollRound::QueryOutcome outcome, const std::string& reply) {
    if (outcome != pollRound::QueryOutcome::Answered || !numbers::replyInt32(reply)) {
        NotRead(ProgIndex[thread], counterRead_[thread], outcome);
        return;
    }
    counterRead_[thread] = true;
    // The number check only admits the reply; the box gets the text as it came, not a reformatted
    // number.
    ProgIndex[thread]->setText(platform::toQString(reply));
}

// A reply of another form is no answer: the line is drained before the next frame. A box that has
// shown nothing the device gave is left empty; while nothing can be read, every such box is.
void MultiThread::NotRead(QLineEdit* box, bool read, pollRound::QueryOutcome outcome) {
    if (outcome == pollRound::QueryOutcome::Answered)
        link_.link().LineUnsettled = true;
    if (!read)
        box->clear();
    // Unanswered ends the tick, so the boxes of the queries after it would otherwise go on showing
    // their starting text.
    if (outcome == pollRound::QueryOutcome::Unanswered)
        ClearNeverRead();
}

// Removes the starting "Idle" and firstIndex, which could pass for readings. A box already filled
// from a reply keeps its last value.
void MultiThread::ClearNeverRead() {
    for (int i = 0; i < 2; ++i) {
        if (!stateRead_[i])
            ProgStatus[i]->clear();
        if (!counterRead_[i])
            ProgIndex[i]->clear();
    }
}

// Program 0 is the answer whenever ProgSel1 is not checked.
std::string MultiThread::ThreadNumber() const {
    return ProgSel1->isChecked() ? "1" : "0";
}

// The action is the number after "=": 0 stops, 1 runs, 2 pauses, 3 continues. Pause with Program 1
// chosen sends "SR1=2"; under AfterPause "ABORT" follows if that exchange succeeded. A click while
// busy_ is set is dropped.
void MultiThread::SendThreadCommand(int action) {
    if (busy_)
        return;
    ReentryScope busy(busy_);
    std::string reply;
    const bool sent = Exchange("SR" + ThreadNumber() + "=" + std::to_string(action), reply) >= 0;
    const ThreadAbort a = settings_.abort;
    const bool aborts =
        (action == 0 && (a == ThreadAbort::AfterStop || a == ThreadAbort::AfterStopOrPause)) ||
        (action == 2 && (a == ThreadAbort::AfterPause || a == ThreadAbort::AfterStopOrPause));
    // AfterStopOrPause ignores whether the first command got through; the other settings need it
    // to have succeeded. Run and Cont never lead here with `aborts` set.
    if (aborts && (sent || a == ThreadAbort::AfterStopOrPause))
        Exchange("ABORT", reply);
}

void MultiThread::RunProg_Click() {
    SendThreadCommand(1);
}

void MultiThread::StopProg_Click() {
    SendThreadCommand(0);
}

void MultiThread::PauseProg_Click() {
    SendThreadCommand(2);
}

void MultiThread::ContProg_Click() {
    SendThreadCommand(3);
}

void MultiThread::Command1_Click() {
    if (settings_.closeDelayMs <= 0) {
        reject();
        return;
    }
    // The timer stops first so that no new tick begins during the delay; EndTick then cuts short
    // the waits of one already under way.
    Timer1->stop();
    round_.EndTick();
    Timer2->start();
}

void MultiThread::Timer2_Timer() {
    // A QTimer repeats by default, so it is stopped before the window closes.
    Timer2->stop();
    reject();
}

// Accepting, rejecting and closing a visible QDialog all arrive here. closed_ makes the clean-up
// run once, so a second call cannot release a port that another window may have taken since.
void MultiThread::done(int result) {
    if (!closed_) {
        closed_ = true;
        Timer1->stop();
        // The round ends before the port goes, so that its waits are cut and its failing queries
        // are withdrawn from the link.
        round_.Stop(link_.link());
        if (settings_.port != ThreadPort::KeptAfterLoss || link_.link().Open())
            link_.link().ReleasePort();
    }
    QDialog::done(result);
}

}  // namespace consoleWindows
