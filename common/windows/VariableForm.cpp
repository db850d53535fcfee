/*
 * Shows the device's variables in a grid of boxes and keeps them fresh from a repeating timer,
 * while a command line shares the same link. Each tick asks round_ which boxes to read;
 * ReadVariable sends the query and ShowVariable decides what the box displays. The flag busy_
 * keeps ticks and typed commands from overlapping, and read_ remembers which boxes hold a real
 * value. Form_Load must run before polling starts, and done undoes it once, whichever way the
 * window closes.
 */
#include "VariableForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/link/ReentryScope.h"
#include "common/windows/ChildWindow.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace consoleWindows {

std::string VariableForm::LastCommand;

namespace {
constexpr int kKeyEnter = 13;
constexpr int kKeyF1 = 112;

// Builds one captioned frame and fills boxes[first] to boxes[first + count - 1], going down each
// column before starting the next.
QGroupBox* variableFrame(const std::string& caption, int first, int count, const VariableSettings& settings,
                         std::array<QLineEdit*, VariableForm::kVariables>& boxes, QWidget* parent) {
    auto* frame = new QGroupBox(platform::toQString(caption), parent);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(5);
    const int rows = settings.rowsPerFrame;
    const int firstVariable = settings.firstVariable;
    for (int k = first; k < first + count; ++k) {
        // With 10 rows, the box 23 places after first lands in row 3, with its label in grid
        // column 4 and its edit field in column 5.
        const int row = (k - first) % rows;
        const int column = (k - first) / rows * 2;
        boxes[k] = new QLineEdit("0", frame);
        boxes[k]->setObjectName(QString("V0_%1").arg(k));
        // Wide enough for any 32-bit value.
        const int wide = boxes[k]->fontMetrics().horizontalAdvance("-2147483648") + 4;
        boxes[k]->setMinimumWidth(wide);
        // The maximum follows the minimum upward, so a large font cannot push the minimum above
        // it.
        boxes[k]->setMaximumWidth(std::max(90, wide));
        grid->addWidget(new QLabel(QString("V%1").arg(k + firstVariable), frame), row, column);
        grid->addWidget(boxes[k], row, column + 1);
    }
    return frame;
}
}  // namespace

// round_ takes its size from the same clamp as settings_.count, 2 to 100, which keeps box numbers
// inside V0 and read_. Its second argument is 100 when a tick reads the whole table and 1 when it
// reads a single variable.
VariableForm::VariableForm(commLink::ConsoleLink link, const VariableSettings& settings, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      CommandText(new QLineEdit(this)),
      Close(new QPushButton("Close", this)),
      Timer1(new QTimer(this)),
      Timer2(new QTimer(this)),
      settings_(settings),
      round_(std::clamp(settings.count, 2, kVariables),
             std::holds_alternative<WholeTableATick>(settings.reading) ? kVariables : 1) {
    settings_.count = std::clamp(settings_.count, 2, kVariables);
    setWindowTitle("Variables");
    // Escape takes the same path as the Close button, so a configured closing delay applies to it
    // too.
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
    CommandText->setObjectName(platform::toQString(settings.commandBoxName));
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(settings.closeDelayMs);
    Close->setObjectName("Close");
    Timer1->setObjectName("Timer1");
    // Buttons in a QDialog are auto-default, so without this Enter in a variable or address box
    // could press Close.
    Close->setAutoDefault(false);
    Timer1->setInterval(settings.intervalMs);

    auto* frames = new QHBoxLayout;
    // 100 variables in two frames give 50 each: boxes 0 to 49, then 50 to 99. The lower bound of 1
    // avoids dividing by zero when there are no frames.
    const int perFrame =
        settings_.count / static_cast<int>(std::max<std::size_t>(settings_.frames.size(), 1));
    for (std::size_t f = 0; f < settings_.frames.size(); ++f)
        frames->addWidget(variableFrame(settings_.frames[f], static_cast<int>(f) * perFrame, perFrame,
                                        settings_, V0, this));
    auto* bottom = new QHBoxLayout;
    if (std::holds_alternative<AddressedCommandLine>(settings.commandLine)) {
        DeviceID = new QLineEdit("01", this);
        DeviceID->setObjectName("DeviceID");
        DeviceID->setMaximumWidth(50);
        auto* label = new QLabel("ID:", this);
        label->setObjectName("Label62");
        bottom->addWidget(label);
        bottom->addWidget(DeviceID);
    }
    if (!settings.commandLabel.empty())
        bottom->addWidget(new QLabel(platform::toQString(settings.commandLabel), this));
    bottom->addWidget(CommandText, 1);
    bottom->addWidget(Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    if (!settings.note.empty()) {
        auto* note = new QLabel(platform::toQString(settings.note), this);
        note->setObjectName("Label3");
        layout->addWidget(note);
    }
    layout->addLayout(bottom);

    CommandText->installEventFilter(this);
    connect(Close, &QPushButton::clicked, this, [this] { Close_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

    if (settings_.loadAtCreation)
        Form_Load();
}

// Prepares the link and the poll, then starts the timer last, so the first tick finds the port,
// the address box and the query names already set.
void VariableForm::Form_Load() {
    if (link_.link().Open() && link_.WindowsSharePort())
        link_.OpenPort();
    if (DeviceID != nullptr) {
        DeviceID->setText(platform::toQString(link_.link().DeviceAddress));
        CommandText->clear();
    }
    round_.Restart();
    // The names are the exact texts ReadVariable sends. With firstVariable 1, box 0 is named "V 1"
    // or "V1"; with 0, "V 0" or "V0".
    for (int box = 0; box < settings_.count; ++box)
        round_.Name(box, VariableQuery(box + settings_.firstVariable));
    VariableIndex = 1;
    Timer1->start();
}

void VariableForm::Timer1_Timer() {
    // A tick can arrive while an exchange or a message box is still processing events. It is
    // simply dropped, and the repeating timer brings the next one.
    if (busy_ || link_.ExchangeUnderWay())
        return;
    PollNextVariable();
    // Pacing comes after the poll, so the interval follows the outcome of this very tick: slower
    // while the poll is lost, back to intervalMs once it recovers.
    childWindow::PaceTimer(*Timer1, round_.Lost(), settings_.intervalMs, pollRound::kCalmTickMs);
}

void VariableForm::PollNextVariable() {
    {
        // The inner block releases busy_ as soon as the reading ends, even if it throws.
        ReentryScope busy(busy_);
        round_.Tick(link_, [this](int box) { return ReadVariable(box); });
    }
    // Boxes are created showing "0"; without a link that would pass for a reading, so those never
    // filled are emptied.
    if (round_.Unlinked())
        ClearNeverRead();
    // Box numbers start at 0 and VariableIndex at 1: when box 7 is next, it becomes 8.
    VariableIndex = round_.Next() + 1;
}

std::string VariableForm::VariableQuery(int variable) const {
    const bool blank = std::holds_alternative<OneVariableATick>(settings_.reading);
    return (blank ? "V " : "V") + numbers::plainText(variable);
}

bool VariableForm::RecallsCommand() const {
    const auto* line = std::get_if<CommandThroughLink>(&settings_.commandLine);
    return line != nullptr && line->recallWithF1;
}

// Sends one query and sorts the result into an outcome. Whether the link was usable is noted
// before the exchange, so the verdict rests on the state the query started from. An empty reply is
// then turned into a failure by EmptyFails.
pollRound::QueryOutcome VariableForm::Ask(const std::string& query, std::string& reply) {
    const bool usable = link_.link().Open();
    reply.clear();
    const int result = link_.SendReceive(query, reply);
    return pollRound::EmptyFails(link_.link(), pollRound::OutcomeOf(link_.link(), usable, result), reply, query,
                                 settings_.emptyReplyMessage);
}

pollRound::QueryOutcome VariableForm::ReadVariable(int box) {
    const std::string query = VariableQuery(box + settings_.firstVariable);
    std::string reply;
    pollRound::QueryOutcome outcome = pollRound::QueryOutcome::Unanswered;
    const auto* one = std::get_if<OneVariableATick>(&settings_.reading);
    // The helper only learns whether each attempt was answered; the full outcome is kept outside
    // the lambda, so ShowVariable and the poll see that of the last attempt. Whole-table reading
    // allows 0 repeats for "$" lines.
    pollRound::AskPastAutoLines(one != nullptr ? one->dollarLinesMax : 0, reply, [&] {
        outcome = Ask(query, reply);
        return outcome == pollRound::QueryOutcome::Answered;
    });
    ShowVariable(box, outcome, reply);
    return outcome;
}

// A number is shown as the device sent it. A reply of another form (an error reply, another command's
// line) is none: the line is drained before the next frame, and the box keeps the value last read.
// A box never read is left empty; while nothing can be read, every such box is.
void VariableForm::ShowVariable(int box, pollRound::QueryOutcome outcome, const std::string& reply) {
    const bool answered = outcome == pollRound::QueryOutcome::Answered;
    // A reply of "12" is shown and marks the box as read. If an error text follows later, the box
    // still shows "12"; had the error come first, the box would be empty.
    if (answered && numbers::replyInt32(reply)) {
        V0[box]->setText(platform::toQString(reply));
        read_[box] = true;
        return;
    }
    if (answered)
        link_.link().LineUnsettled = true;
    if (!read_[box])
        V0[box]->clear();
    // An unanswered query says nothing can be read at present, so it empties all the never-read
    // boxes; any other failure touches just its own.
    if (outcome == pollRound::QueryOutcome::Unanswered)
        ClearNeverRead();
}

void VariableForm::ClearNeverRead() {
    for (int k = 0; k < settings_.count; ++k) {
        if (!read_[k])
            V0[k]->clear();
    }
}

bool VariableForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CommandText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommandText_KeyPress(kKeyEnter);
            // Consuming the key keeps Enter from reaching the dialog, which would treat it as a
            // press of its default button.
            return true;
        }
        // Without recall, F1 is left to Qt's normal handling.
        if (key == Qt::Key_F1 && RecallsCommand()) {
            CommandText_KeyPress(kKeyF1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// F1 only changes the text, so it works even during an exchange. Enter is ignored while busy_ is
// set, and the typed line stays in the box for another try.
void VariableForm::CommandText_KeyPress(int keyCode) {
    if (keyCode == kKeyF1 && RecallsCommand()) {
        CommandText->setText(platform::toQString(LastCommand));
        return;
    }
    if (keyCode != kKeyEnter || busy_)
        return;
    if (RecallsCommand()) {
        LastCommand = platform::fromQString(CommandText->text());
        if (LastCommand.empty())
            return;
    }
    // Held until the method returns, so the poll also stays quiet while an error message is open.
    ReentryScope busy(busy_);
    std::string command = platform::fromQString(CommandText->text());
    if (const auto* addressed = std::get_if<AddressedCommandLine>(&settings_.commandLine)) {
        // Cleaning comes before the empty check; the other order would let a line of nothing but
        // control characters through as an empty command.
        if (addressed->cleanFirst)
            command = commandText::RemoveControlCharacters(command);
        if (command.empty())
            return;
        CommandText->clear();
        try {
            addressed->send(platform::fromQString(DeviceID->text()), command);
        } catch (const platform::ControlError& e) {
            link_.link().PortFailed(e.what());
        } catch (const std::exception& e) {
            platform::MsgBox(std::string("Communication Error! ") + e.what());
        }
        return;
    }
    std::string reply;
    // The reply is dropped. Without recall there is no empty check, so Enter on an empty line
    // reaches the link as an empty command.
    link_.SendReceive(command, reply);
    CommandText->clear();
}

// With no delay the window closes at once. Otherwise polling stops now and Timer2 closes the
// window later; pressing Close again meanwhile restarts the wait.
void VariableForm::Close_Click() {
    if (settings_.closeDelayMs <= 0) {
        reject();
        return;
    }
    Timer1->stop();
    round_.EndTick();
    Timer2->start();
}

void VariableForm::Timer2_Timer() {
    // Timer2 repeats by default, so it is stopped before the window closes.
    Timer2->stop();
    reject();
}

void VariableForm::done(int result) {
    // Guards the clean-up, so a second call cannot hand the shared port back twice.
    if (!closed_) {
        closed_ = true;
        // The timer stops before the round does, so no new tick can start on a link being given
        // up.
        Timer1->stop();
        round_.Stop(link_.link());
        if (link_.WindowsSharePort())
            link_.ClosePort();
    }
    QDialog::done(result);
}

}  // namespace consoleWindows
