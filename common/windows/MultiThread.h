// The thread window of the consoles: runs, stops, pauses and continues program threads 0 and 1 and
// shows their state and program counter, read on every tick of its timer. What differs between the
// consoles is in ThreadSettings; each console's window derives from this one with its settings.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "common/link/ConsoleLink.h"
#include "common/windows/PollRound.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace consoleWindows {

// How a tick reads the two threads' state ("SASTAT") and program counter ("SPC"). Either way a counter
// box shows a reply only when it is a number and a state box only the text of a state number; otherwise
// a box keeps what was last read, or is empty when nothing was. A tick ends at a query that was not
// answered, and the poll goes on after it (pollRound::PollRound).
struct EachThreadInTurn {            // "SASTAT0", "SPC0", then thread 1's
    bool blankBeforeThread = false;  // "SASTAT 0", "SPC 0"
    bool emptyStateIsIdle = false;   // an empty state reply shows "Idle"
};
struct CountersThenStates {          // "SPC0", "SPC1", then "SASTAT0", "SASTAT1"
    bool clearUnknownState = false;  // a state number without a text empties the box (else leaves it)
};
using ThreadReading = std::variant<EachThreadInTurn, CountersThenStates>;

// What follows "SR<n>=0" (Stop) and "SR<n>=2" (Pause).
enum class ThreadAbort {
    AfterStop,         // "ABORT" after a stop that went out
    AfterPause,        // "ABORT" after a pause that went out
    AfterStopOrPause,  // "ABORT" after either, also when the command before it failed
    Never,
};

// How the window takes the serial port at load and hands it back at close.
enum class ThreadPort {
    OnComStatus,      // set up when ComStatus is set; handed back at every close
    KeptAfterLoss,    // as OnComStatus, but after a lost link the port stays open for the main
                      // window's search for the device
    OnComPortStatus,  // set up when ComPortStatus is set (the opener's port was open)
};

enum class ThreadLayout {
    // Rows labelled "Program 0" and "Program 1" above a "Program Control" frame of the option buttons.
    RowsAboveOptions,
    // One "Program Control" frame in which each option button leads its thread's row of boxes, with
    // Run, Pause, Cont and Stop below.
    OptionRows,
};

struct ThreadSettings {
    ThreadReading reading = EachThreadInTurn{};
    ThreadAbort abort = ThreadAbort::AfterStop;
    ThreadPort port = ThreadPort::OnComStatus;
    ThreadLayout layout = ThreadLayout::RowsAboveOptions;
    int intervalMs = 1;  // the poll timer; pollRound::kCalmTickMs while the poll is failing
    // Shown after an exchange that failed (its own message comes first); "" shows nothing more.
    std::string failureMessage = "Communication Error!";
    // An empty reply (unless an empty state is "Idle") fails its query; this says so where the link's
    // exchange passed it on without a word ("" says nothing).
    std::string emptyReplyMessage = "";
    std::string firstIndex = "1";  // what the counter boxes show before the first reading
    // Close stops the reading at once and unloads the window this many ms later (Timer2); 0: at once.
    int closeDelayMs = 0;
};

// The link fields are set by the launcher before the window is shown.
class MultiThread : public QDialog, public commLink::ChildLinkFields {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given
    ThreadSettings settings_;

  public:
    MultiThread(commLink::ConsoleLink link, const ThreadSettings& settings, QWidget* parent = nullptr);

    QRadioButton* ProgSel0;
    QRadioButton* ProgSel1;
    std::array<QLineEdit*, 2> ProgStatus{};
    std::array<QLineEdit*, 2> ProgIndex{};
    QPushButton* RunProg;
    QPushButton* StopProg;
    QPushButton* PauseProg;
    QPushButton* ContProg;
    QPushButton* Command1;
    QTimer* Timer1;
    QTimer* Timer2;  // the delayed unload after Close

    void Form_Load();  // runs when the window is first shown
    void Timer1_Timer();
    void RunProg_Click();
    void StopProg_Click();
    void PauseProg_Click();
    void ContProg_Click();
    void Command1_Click();
    void Timer2_Timer();

    // However the window is closed, its serial port is closed again.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildRowsAndOptions();
    void BuildOptionRows();
    int Exchange(const std::string& command, std::string& reply);  // negative after "Communication Error!"
    void SendThreadCommand(int action);
    std::string ThreadNumber() const;
    bool IsCounter(int query) const;
    int ThreadOf(int query) const;
    std::string QueryCommand(int query) const;
    pollRound::QueryOutcome ReadQuery(int query);  // the tick's queries in the reading's order
    void ShowState(int thread, pollRound::QueryOutcome outcome, const std::string& reply);
    void ShowCounter(int thread, pollRound::QueryOutcome outcome, const std::string& reply);
    void NotRead(QLineEdit* box, bool read, pollRound::QueryOutcome outcome);
    void ClearNeverRead();  // nothing can be read: every box the device never filled is empty
    std::string ThreadSuffix(int thread) const;  // "0" or " 0"

    pollRound::PollRound round_{4, 4};
    std::array<bool, 2> stateRead_{};    // the state box shows a state the device gave
    std::array<bool, 2> counterRead_{};  // the counter box shows a counter the device gave
    bool loaded_ = false;
    bool busy_ = false;  // an exchange (and any message it shows) is under way
    bool closed_ = false;
};

}  // namespace consoleWindows
