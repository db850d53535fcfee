// The compiler's one window: shows the progress of the run and ends it early on Cancel.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/run.h"

class QCloseEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class CompilerForm : public QWidget {
    Q_OBJECT

  public:
    // endProcess ends the process once the run has written its result.
    explicit CompilerForm(std::function<void(int status)> endProcess, QWidget* parent = nullptr);

    // The window's load: reads the job and prepares the opcode table; false when the run ended there.
    bool Form_Load();

    const compiler::CompilerState& state() const { return state_; }

    QLabel* label;
    QLabel* Label1;  // "Current Task:"
    QLabel* Label2;  // "Overall:"
    QLabel* Label3;  // "Progress"
    QProgressBar* CurrentTask;
    QProgressBar* Progress;
    QPushButton* Cancel;
    QTimer* StatusTimer;
    // Stage buttons and lists of the window design; the run calls the stages itself, they stay hidden.
    QPushButton* Clean;
    QPushButton* Token;
    QPushButton* Check;
    QPushButton* Compile;
    QPushButton* AddSpace;
    QListWidget* CleanList;
    QListWidget* MainDeviceList;

  public slots:
    void StatusTimer_Timer();
    void Cancel_Click();

  protected:
    // Closing the window by its title bar ends the run as Cancel does, so the result file is written.
    void closeEvent(QCloseEvent* event) override;

  private:
    std::chrono::steady_clock::time_point taskShownAt_{};
    std::int64_t taskStep_ = -1;
    compiler::CompilerState state_;
    compiler::Run run_;
};
