// The variables window of the consoles: the device's hundred variables refreshed one per tick, and a
// command line. What differs between the consoles is in VariableSettings; each console's window
// derives from this one with its settings.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include "common/ConsoleLink.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace consoleWindows {

struct VariableSettings {
    int firstVariable = 1;          // the variable box 0 shows: V1 (boxes V1..V100) or V0 (V0..V99)
    bool blankBeforeNumber = true;  // the query "V 7" (or "V7")
    int intervalMs = 10;            // the poll timer
};

class VariableForm : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    // Runs the load. The link's exchange is the one the window polls and sends with.
    VariableForm(commLink::ConsoleLink link, const VariableSettings& settings, QWidget* parent = nullptr);

    static constexpr int kVariables = 100;

    std::array<QLineEdit*, kVariables> V0{};  // box k shows variable k + firstVariable
    QLineEdit* CommandText;
    QPushButton* Close;
    QTimer* Timer1;

    std::int32_t VariableIndex = 1;  // one more than the box the next tick reads

    void Form_Load();
    void Timer1_Timer();
    void PollNextVariable();
    void CommandText_KeyPress(int keyCode);  // 13 Enter
    void Close_Click();

    // Every way of closing (Close, the title bar, Escape) hands the port back.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    VariableSettings settings_;
    bool busy_ = false;  // an exchange (and any message it shows) is under way
    bool closed_ = false;
};

}  // namespace consoleWindows
