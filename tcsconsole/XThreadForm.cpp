#include "tcsconsole/XThreadForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/ReentryScope.h"
#include "common/ThreadWindow.h"
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "platform/WidgetText.h"

XThreadForm::XThreadForm(QWidget* parent) : QDialog(parent) {
    setObjectName("XThreadForm");
    setWindowTitle("Multi-Thread Control");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    Command1 = controls::Button(this, "Command1", "Close");
    auto* frame = new QGroupBox("Program Control", this);
    frame->setObjectName("Frame6");
    ProgSel0 = new QRadioButton("Program 0", frame);
    ProgSel0->setObjectName("ProgSel0");
    ProgSel1 = new QRadioButton("Program 1", frame);
    ProgSel1->setObjectName("ProgSel1");
    auto* group = new QButtonGroup(frame);
    group->addButton(ProgSel0);
    group->addButton(ProgSel1);
    RunProg = controls::Button(frame, "RunProg", "Run");
    PauseProg = controls::Button(frame, "PauseProg", "Pause");
    ContProg = controls::Button(frame, "ContProg", "Cont");
    StopProg = controls::Button(frame, "StopProg", "Stop");
    ProgStatus0 = controls::TextBox(frame, "ProgStatus0", "Idle");
    ProgStatus1 = controls::TextBox(frame, "ProgStatus1", "Idle");
    ProgIndex0 = controls::TextBox(frame, "ProgIndex0", "1");
    ProgIndex1 = controls::TextBox(frame, "ProgIndex1", "1");
    for (QLineEdit* box : {ProgStatus0, ProgStatus1, ProgIndex0, ProgIndex1})
        box->setReadOnly(true);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(controls::Label(frame, "Label45", "Status"), 0, 1);
    grid->addWidget(controls::Label(frame, "Label46", "Index"), 0, 2);
    grid->addWidget(ProgSel0, 1, 0);
    grid->addWidget(ProgStatus0, 1, 1);
    grid->addWidget(ProgIndex0, 1, 2);
    grid->addWidget(ProgSel1, 2, 0);
    grid->addWidget(ProgStatus1, 2, 1);
    grid->addWidget(ProgIndex1, 2, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    auto* close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(Command1);
    top->addLayout(close);

    connect(Timer1, &QTimer::timeout, this, &XThreadForm::Timer1_Timer);
    connect(RunProg, &QPushButton::clicked, this, &XThreadForm::RunProg_Click);
    connect(PauseProg, &QPushButton::clicked, this, &XThreadForm::PauseProg_Click);
    connect(ContProg, &QPushButton::clicked, this, &XThreadForm::ContProg_Click);
    connect(StopProg, &QPushButton::clicked, this, &XThreadForm::StopProg_Click);
    connect(Command1, &QPushButton::clicked, this, &XThreadForm::Command1_Click);
}

XThreadForm::~XThreadForm() {
    Unload();
}

std::string XThreadForm::SendReceive(const std::string& command, bool* answered) {
    ReentryScope busy(busy_);
    tcsChild::Outcome outcome = tcsChild::Outcome::NotSent;
    const std::string reply =
        tcsChild::SendReceive(MSComm1, *this, command, {{}, false, !reported_}, &outcome);
    const bool ok = outcome == tcsChild::Outcome::Answered;
    reported_ = !ok;
    if (answered)
        *answered = ok;
    return reply;
}

void XThreadForm::Form_Load() {
    tcsChild::OpenPort(MSComm1, *this);
    ProgSel0->setChecked(true);
    Timer1->start();
}

// The poll: counters and states of both threads; a tick ends at its first failed exchange and the
// boxes keep what they showed.
void XThreadForm::Timer1_Timer() {
    if (busy_)
        return;
    bool ok = false;
    const std::string spc0 = SendReceive("SPC0", &ok);
    if (!ok)
        return;
    ProgIndex0->setText(platform::toQString(spc0));
    const std::string spc1 = SendReceive("SPC1", &ok);
    if (!ok)
        return;
    ProgIndex1->setText(platform::toQString(spc1));
    QLineEdit* states[] = {ProgStatus0, ProgStatus1};
    for (int t = 0; t < 2; ++t) {
        const std::string reply = SendReceive("SASTAT" + std::to_string(t), &ok);
        if (!ok)
            return;
        if (const auto state = numbers::replyInt32(reply)) {
            if (const auto text = statusCodes::ProgramStateText(*state))
                states[t]->setText(platform::toQString(*text));
        }
    }
}

void XThreadForm::ThreadCommand(char digit, bool abortAfter) {
    SendReceive(std::string(ProgSel0->isChecked() ? "SR0=" : "SR1=") + digit);
    if (abortAfter)
        SendReceive("ABORT");
}

void XThreadForm::RunProg_Click() {
    ThreadCommand('1', false);
}
void XThreadForm::PauseProg_Click() {
    ThreadCommand('2', true);
}
void XThreadForm::ContProg_Click() {
    ThreadCommand('3', false);
}
void XThreadForm::StopProg_Click() {
    ThreadCommand('0', true);
}

void XThreadForm::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    tcsChild::ClosePort(MSComm1, *this);
}

void XThreadForm::done(int result) {
    Unload();
    QDialog::done(result);
}

void XThreadForm::Command1_Click() {
    threadWindow::Command1_Click(*this);
}
