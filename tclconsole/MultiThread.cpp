#include "MultiThread.h"

#include <QGridLayout>
#include <QGroupBox>

#include "common/Controls.h"
#include "common/LinkState.h"
#include "common/ThreadWindow.h"
#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/modTcl.h"

using modTcl::state;
using platform::toQString;

MultiThread::MultiThread(QWidget* parent) : QDialog(parent) {
    setObjectName("MultiThread");
    setWindowTitle("Multi-Thread Control");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    Command1 = controls::Button(this, "Command1", "Close");
    auto* frame = controls::Frame(this, "Program Control");
    frame->setObjectName("Frame6");
    ProgSel0 = new QRadioButton("Program 0", frame);
    ProgSel0->setObjectName("ProgSel0");
    ProgSel1 = new QRadioButton("Program 1", frame);
    ProgSel1->setObjectName("ProgSel1");
    RunProg = controls::Button(frame, "RunProg", "Run");
    PauseProg = controls::Button(frame, "PauseProg", "Pause");
    ContProg = controls::Button(frame, "ContProg", "Cont");
    StopProg = controls::Button(frame, "StopProg", "Stop");
    auto* g = controls::GridOf(frame);
    g->addWidget(ProgSel0, 0, 0);
    g->addWidget(ProgSel1, 0, 1);
    int c = 0;
    for (QPushButton* b : {RunProg, PauseProg, ContProg, StopProg})
        g->addWidget(b, 1, c++);
    g->addWidget(controls::Caption(frame, "Status"), 2, 1);
    g->addWidget(controls::Caption(frame, "Index"), 2, 2);
    for (int t = 0; t < 2; ++t) {
        ProgStatus[t] = controls::TextBox(frame, "ProgStatus", "Idle");
        ProgIndex[t] = controls::TextBox(frame, "ProgIndex", "1");
        ProgStatus[t]->setProperty("index", t);
        ProgIndex[t]->setProperty("index", t);
        g->addWidget(controls::Caption(frame, t == 0 ? "Program 0" : "Program 1"), 3 + t, 0);
        g->addWidget(ProgStatus[t], 3 + t, 1);
        g->addWidget(ProgIndex[t], 3 + t, 2);
    }
    auto* top = new QGridLayout(this);
    top->addWidget(frame, 0, 0);
    top->addWidget(Command1, 1, 0, Qt::AlignRight);
    connect(Timer1, &QTimer::timeout, this, &MultiThread::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &MultiThread::Command1_Click);
    connect(RunProg, &QPushButton::clicked, this, [this] { SendThreadCommand('1'); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { SendThreadCommand('2'); });
    connect(ContProg, &QPushButton::clicked, this, [this] { SendThreadCommand('3'); });
    connect(StopProg, &QPushButton::clicked, this, [this] {
        SendThreadCommand('0');
        SendReceive("ABORT");
    });
}

void MultiThread::Form_Load() {
    if (state.LinkOpen && state.SerialPort != nullptr) {
        try {
            commLink::SetUpPort(*state.SerialPort, state.SerialPortNumber, state.SerialBaud);
        } catch (const std::exception& e) {
            state.LinkOpen = false;
            platform::MsgBox(std::string("Communication Error! ") + e.what());
        }
    }
    ProgSel0->setChecked(true);
    Timer1->start();
}

std::string MultiThread::SendReceive(const std::string& command) {
    return modTcl::ChildSendReceive(command, linkFrame::StandardWaits(500));
}

void MultiThread::SendThreadCommand(char digit) {
    SendReceive(std::string(ProgSel0->isChecked() ? "SR0=" : "SR1=") + digit);
}

// Four exchanges per tick: the state and program counter of thread 0, then of thread 1.
void MultiThread::Timer1_Timer() {
    if (modTcl::ExchangeUnderWay())
        return;
    for (int t = 0; t < 2; ++t) {
        const std::string reply = SendReceive("SASTAT " + std::to_string(t));
        const numbers::WholeNumber n = numbers::toInt32(reply.empty() ? "0" : reply);
        if (n) {
            if (auto text = statusCodes::ProgramStateText(n.value))
                ProgStatus[t]->setText(toQString(*text));
        }
        ProgIndex[t]->setText(toQString(SendReceive("SPC " + std::to_string(t))));
    }
}

void MultiThread::Command1_Click() {
    threadWindow::Command1_Click(*this);
}

// The port it set up goes back closed, when it is open and the link usable (a failed link keeps it
// open for the main window's search for the device).
void MultiThread::done(int result) {
    Timer1->stop();
    if (!released_) {
        released_ = true;
        if (state.LinkOpen && state.SerialPort != nullptr && state.SerialPort->PortOpen())
            state.SerialPort->setPortOpen(false);
    }
    QDialog::done(result);
}
