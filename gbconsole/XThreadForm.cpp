#include "XThreadForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/ThreadWindow.h"
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

XThreadForm::XThreadForm(QWidget* parent) : QDialog(parent) {
    setObjectName("XThreadForm");
    setWindowTitle("Multi-Thread Control");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    auto* frame = new QGroupBox("Program Control", this);
    ProgSel0 = new QRadioButton("Program 0", frame);
    ProgSel0->setObjectName("ProgSel0");
    ProgSel1 = new QRadioButton("Program 1", frame);
    ProgSel1->setObjectName("ProgSel1");
    RunProg = controls::Button(frame, "RunProg", "Run");
    PauseProg = controls::Button(frame, "PauseProg", "Pause");
    ContProg = controls::Button(frame, "ContProg", "Cont");
    StopProg = controls::Button(frame, "StopProg", "Stop");
    ProgIndex0 = controls::TextBox(frame, "ProgIndex0", "1");
    ProgIndex1 = controls::TextBox(frame, "ProgIndex1", "1");
    ProgStatus0 = controls::TextBox(frame, "ProgStatus0", "Idle");
    ProgStatus1 = controls::TextBox(frame, "ProgStatus1", "Idle");
    Command1 = controls::Button(this, "Command1", "Close");

    auto* grid = new QGridLayout(frame);
    grid->addWidget(ProgSel0, 0, 0);
    grid->addWidget(controls::Caption(frame, "Index"), 0, 1);
    grid->addWidget(ProgIndex0, 0, 2);
    grid->addWidget(controls::Caption(frame, "Status"), 0, 3);
    grid->addWidget(ProgStatus0, 0, 4);
    grid->addWidget(ProgSel1, 1, 0);
    grid->addWidget(controls::Caption(frame, "Index"), 1, 1);
    grid->addWidget(ProgIndex1, 1, 2);
    grid->addWidget(controls::Caption(frame, "Status"), 1, 3);
    grid->addWidget(ProgStatus1, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg})
        buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 5);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addWidget(Command1, 0, Qt::AlignRight);

    connect(Timer1, &QTimer::timeout, this, &XThreadForm::Timer1_Timer);
    connect(RunProg, &QPushButton::clicked, this, &XThreadForm::RunProg_Click);
    connect(PauseProg, &QPushButton::clicked, this, &XThreadForm::PauseProg_Click);
    connect(ContProg, &QPushButton::clicked, this, &XThreadForm::ContProg_Click);
    connect(StopProg, &QPushButton::clicked, this, &XThreadForm::StopProg_Click);
    connect(Command1, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        threadWindow::Command1_Click(*this);
    });
    Form_Load();
}

void XThreadForm::Form_Load() {
    ProgSel0->setChecked(true);
    Timer1->start();
}

void XThreadForm::Send(const std::string& command) {
    std::string reply;
    modVeltrunic::UsbSendReceive(command, reply);
}

std::string XThreadForm::Thread() const {
    return ProgSel0->isChecked() ? "SR0=" : "SR1=";
}

void XThreadForm::RunProg_Click() {
    Send(Thread() + "1");
}

void XThreadForm::PauseProg_Click() {
    Send(Thread() + "2");
    Send("ABORT");
}

void XThreadForm::ContProg_Click() {
    Send(Thread() + "3");
}

void XThreadForm::StopProg_Click() {
    Send(Thread() + "0");
}

// The two counters and states. An empty reply (the link lost or its handle closed) ends the tick; a
// state that is no known number leaves its box as it was.
void XThreadForm::Timer1_Timer() {
    if (modVeltrunic::ExchangeUnderWay())
        return;
    for (auto [query, box] : {std::pair{"SPC0", ProgIndex0}, {"SPC1", ProgIndex1}}) {
        std::string reply;
        modVeltrunic::UsbSendReceive(query, reply);
        box->setText(platform::toQString(reply));
        if (reply.empty())
            return;
    }
    for (auto [query, box] : {std::pair{"SASTAT0", ProgStatus0}, {"SASTAT1", ProgStatus1}}) {
        std::string reply;
        modVeltrunic::UsbSendReceive(query, reply);
        if (reply.empty())
            return;
        const auto code = numbers::toInt32(reply);
        if (!code)
            continue;
        if (const auto text = statusCodes::ProgramStateText(code.value))
            box->setText(platform::toQString(*text));
    }
}
