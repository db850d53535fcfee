// The thread window of the consoles: runs, stops, pauses and continues program threads 0 and 1 and
// shows their state and program counter, read on every tick of its timer. What differs between the
// consoles is in ThreadSettings; each console's window derives from this one with its settings.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include "common/link/ConsoleLink.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace consoleWindows {

struct ThreadSettings {
    bool blankBeforeThread = false;  // the queries "SASTAT 0", "SPC 0" (or "SASTAT0", "SPC0")
    int intervalMs = 1;              // the poll timer
    int unlinkedIntervalMs = 0;      // not 0: the poll timer while the link is marked unusable
    // Shown after an exchange that failed (its own message comes first); "" shows nothing more.
    std::string failureMessage = "Communication Error!";
    // A tick reads "SPC" of both threads, then "SASTAT" of both (else each thread's "SASTAT", "SPC").
    bool countersFirst = false;
    bool stopAborts = true;          // Stop sends "ABORT" after "SR<n>=0"
    bool clearUnknownState = false;  // a state code without a text empties the box (else leaves it)
    std::string firstIndex = "1";    // what the counter boxes show before the first reading
    // Close stops the reading at once and unloads the window this many ms later (Timer2); 0: at once.
    int closeDelayMs = 0;
    bool pauseAborts = false;          // Pause sends "ABORT" after "SR<n>=2"
    bool stopAtEmptyReply = false;     // an empty reply (a lost link) ends the tick
    bool restWhileUsbLinkLost = true;  // no poll while a failed exchange has closed the USB link
    bool emptyStateIsIdle = false;     // an empty state reply (nothing sent, the link unusable) shows "Idle"
    // The close hands the port back only while the link is usable: after a lost link the port stays
    // open for the main window's search for the device.
    bool closeOnlyWhileLinked = false;
    // The load sets up the port when ComPortStatus is set (the opener's port was open), else when
    // ComStatus is.
    bool openOnPortStatus = false;
    // "ABORT" follows a pause or stop also when the command before it failed.
    bool abortAfterFailure = false;
    // One "Program Control" frame in which each option button leads its thread's row of boxes, with
    // Run, Pause, Cont and Stop below (else rows labelled "Program 0" and "Program 1" above a frame
    // of the option buttons).
    bool optionRows = false;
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
    bool Exchange(const std::string& command, std::string& reply);  // false after "Communication Error!"
    void SendThreadCommand(int action);
    std::string ThreadNumber() const;

    bool loaded_ = false;
    bool busy_ = false;  // an exchange (and any message it shows) is under way
    bool closed_ = false;
};

}  // namespace consoleWindows
