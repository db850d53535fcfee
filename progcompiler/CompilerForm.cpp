/*
 * Builds the progress window and ties it to a run: the constructor creates the widgets and fills
 * the hooks in state_.window, through which text, progress and message boxes reach the screen.
 * Form_Load has to follow construction; it loads the job and starts StatusTimer, whose timeouts
 * drive run_.tick(). The Cancel button and closing the window both go to run_.Cancel_Click(), and
 * the timer is stopped through the callback given to run_.
 */
#include "progcompiler/CompilerForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
}  // namespace

// run_ is handed state_ and a callback that uses StatusTimer. Both are declared before run_ in the
// class, so they are already initialised here; the declaration order must stay that way.
CompilerForm::CompilerForm(std::function<void(int status)> endProcess, QWidget* parent)
    : QWidget(parent),
      label(named(new QLabel(this), "label")),
      Label1(named(new QLabel("Current Task:", this), "Label1")),
      Label2(named(new QLabel("Overall:", this), "Label2")),
      Label3(named(new QLabel("Progress", this), "Label3")),
      CurrentTask(named(new QProgressBar(this), "CurrentTask")),
      Progress(named(new QProgressBar(this), "Progress")),
      Cancel(named(new QPushButton("Cancel", this), "Cancel")),
      StatusTimer(named(new QTimer(this), "StatusTimer")),
      Clean(named(new QPushButton("Clean", this), "Clean")),
      Token(named(new QPushButton("Token", this), "Token")),
      Check(named(new QPushButton("Check", this), "Check")),
      Compile(named(new QPushButton("Compile", this), "Compile")),
      AddSpace(named(new QPushButton("Add Spaces", this), "AddSpace")),
      CleanList(named(new QListWidget(this), "CleanList")),
      MainDeviceList(named(new QListWidget(this), "MainDeviceList")),
      run_(state_, std::move(endProcess), [this] { StatusTimer->stop(); }) {
    setObjectName("CompilerForm");
    setWindowTitle("Compile / Decompile");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label3, 0, 0, 1, 2);
    grid->addWidget(label, 1, 0, 1, 2);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(CurrentTask, 2, 1);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(Progress, 3, 1);
    grid->addWidget(Cancel, 4, 1, Qt::AlignRight);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Clean, Token, Check, Compile, AddSpace, CleanList, MainDeviceList}) {
        w->hide();
    }
    resize(420, 150);

    CurrentTask->setRange(0, 100);
    CurrentTask->setValue(0);
    Progress->setRange(0, 1000);
    Progress->setValue(0);

    auto& w = state_.window;
    w.label = [this](const std::string& text) { label->setText(platform::toQString(text)); };
    w.progress = [this](std::int32_t v) { Progress->setValue(v); };
    w.taskMax = [this](std::int32_t max) { CurrentTask->setRange(0, max); };
    // The bar is redrawn when its value has moved a step of 1/200, at most every 50 ms, and at its end: a
    // redraw per item would slow long runs down.
    w.taskValue = [this](std::int32_t v) {
        // The + 1 keeps the divisor above zero when the maximum is 0, and the product is taken in
        // 64 bits so that it cannot overflow. With a maximum of 99,999, v = 499 gives step 0 and v
        // = 500 gives step 1.
        const std::int64_t step = std::int64_t{v} * 200 / (CurrentTask->maximum() + 1);
        if (step == taskStep_)
            return;
        // Recorded before the time test, so a value dropped by the 50 ms limit is not tried again
        // within its step.
        taskStep_ = step;
        const auto now = std::chrono::steady_clock::now();
        if (now - taskShownAt_ < std::chrono::milliseconds(50) && v < CurrentTask->maximum())
            return;
        taskShownAt_ = now;
        CurrentTask->setValue(v);
    };
    // Delivers clicks and timer events in the middle of a stage, so Cancel_Click and
    // StatusTimer_Timer can be entered while the caller of yield is still at work.
    w.yield = [] { QCoreApplication::processEvents(); };
    w.messageBox = [](const std::string& text) { platform::MsgBox(text); };

    StatusTimer->setInterval(100);
    connect(StatusTimer, &QTimer::timeout, this, &CompilerForm::StatusTimer_Timer);
    connect(Cancel, &QPushButton::clicked, this, &CompilerForm::Cancel_Click);
}

bool CompilerForm::Form_Load() {
    state_.folder = platform::ProgramFolder();
    run_.load();
    // A run that ended while loading leaves the timer unstarted, so no tick follows.
    if (run_.ended())
        return false;
    Progress->setMaximum(1000);
    StatusTimer->start();
    return true;
}

void CompilerForm::StatusTimer_Timer() {
    run_.tick();
}

void CompilerForm::Cancel_Click() {
    run_.Cancel_Click();
}

void CompilerForm::closeEvent(QCloseEvent* event) {
    // The run is ended before the base class handles the event and the window closes.
    run_.Cancel_Click();
    QWidget::closeEvent(event);
}
