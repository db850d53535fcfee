// The variables window of the consoles: the device's variables refreshed on a poll timer, and a command
// line. What differs between the consoles is in VariableSettings (how a tick reads, how the command line
// goes out, the frames); each console's window derives from this one with its settings.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/link/ConsoleLink.h"
#include "common/windows/PollRound.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace consoleWindows {

// How a tick reads the variables. Either way a box shows a reply only when it is a number; otherwise it
// keeps the value last read, or is empty when none was. A tick ends at a query that was not answered,
// and the poll goes on after it (pollRound::PollRound).
struct OneVariableATick {  // "V 7": the next variable each tick, round the table
    // A reply beginning with "$" (an auto-response line) is asked for again, at most this many times in
    // a row; past them the query is refused for this round (its box keeps its value) and the poll goes on.
    int dollarLinesMax = 0;
};
struct WholeTableATick {};  // "V7": every variable each tick
using VariableReading = std::variant<OneVariableATick, WholeTableATick>;

// How the command line goes out.
struct CommandThroughLink {  // the link's exchange, the reply dropped
    // F1 recalls the last command line (kept across openings); Enter on an empty line sends nothing.
    bool recallWithF1 = false;
};
// An address box (DeviceID, filled from DeviceAddress at load) and a sender of the window's own, given
// the box's text. An empty line sends nothing; what it throws is shown as "Communication Error! " and
// the description.
struct AddressedCommandLine {
    std::function<void(const std::string& addressText, const std::string& command)> send = {};
    // Control characters leave the command line before it is looked at, so a line of them sends nothing.
    bool cleanFirst = false;
};
using VariableCommandLine = std::variant<CommandThroughLink, AddressedCommandLine>;

struct VariableSettings {
    VariableReading reading = OneVariableATick{};
    VariableCommandLine commandLine = CommandThroughLink{};
    int firstVariable = 1;       // the variable box 0 shows: V1 (boxes V1..V100) or V0 (V0..V99)
    int intervalMs = 10;         // the poll timer; pollRound::kCalmTickMs while the poll is failing
    // The frames' captions; the boxes are shared out evenly among them, in order.
    std::vector<std::string> frames = {"Volatile Variables", "Non-Volatile Variables"};
    std::string note = "";                       // a line under the frames ("" for none)
    std::string commandBoxName = "CommandText";  // the command line's name
    std::string commandLabel = "";               // a label in front of it ("" for none)
    // Close stops the reading at once and unloads the window this many ms later (Timer2); 0: at once.
    int closeDelayMs = 0;
    int count = 100;  // the variables shown (2 to kVariables), half in each frame
    int rowsPerFrame = 10;
    // An empty reply fails its query; this says so where the link's exchange passed it on without a
    // word ("" says nothing).
    std::string emptyReplyMessage = "";
    // False: the opener calls Form_Load once it has set the window's link.
    bool loadAtCreation = true;
};

class VariableForm : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    // Runs the load. The link's exchange is the one the window polls and sends with.
    VariableForm(commLink::ConsoleLink link, const VariableSettings& settings, QWidget* parent = nullptr);

    static constexpr int kVariables = 100;

    std::array<QLineEdit*, kVariables> V0{};  // box k (below count) shows variable k + firstVariable
    QLineEdit* DeviceID = nullptr;            // with an AddressedCommandLine only
    QLineEdit* CommandText;
    QPushButton* Close;
    QTimer* Timer1;
    QTimer* Timer2;  // the delayed unload after Close

    static std::string LastCommand;  // the line Enter took last, when the window recalls it

    std::int32_t VariableIndex = 1;  // one more than the box the next tick reads

    void Form_Load();
    void Timer1_Timer();
    void PollNextVariable();                 // one tick's reading, as the settings say
    void CommandText_KeyPress(int keyCode);  // 112 F1, 13 Enter
    void Close_Click();
    void Timer2_Timer();

    // Every way of closing (Close, the title bar, Escape) hands the port back.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string VariableQuery(int variable) const;  // "V 7" or "V7"
    pollRound::QueryOutcome ReadVariable(int box);
    pollRound::QueryOutcome Ask(const std::string& query, std::string& reply);
    void ShowVariable(int box, pollRound::QueryOutcome outcome, const std::string& reply);
    void ClearNeverRead();  // nothing can be read: every box the device never filled is empty
    bool RecallsCommand() const;

    VariableSettings settings_;
    pollRound::PollRound round_;
    std::array<bool, kVariables> read_{};  // the box shows a value the device gave
    bool busy_ = false;  // an exchange (and any message it shows) is under way
    bool closed_ = false;
};

}  // namespace consoleWindows
