#include "MultiThread.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Controls.h"
#include "common/ReentryScope.h"
#include "nwconsole/Form1.h"
#include "nwconsole/Netbridge.h"
#include "platform/WidgetText.h"

MultiThread::MultiThread(QWidget* parent)
    : QDialog(parent),
      ProgSel0(new QRadioButton("Program 0", this)),
      ProgSel1(new QRadioButton("Program 1", this)),
      RunProg(controls::Button(this, "RunProg", "Run")),
      PauseProg(controls::Button(this, "PauseProg", "Pause")),
      ContProg(controls::Button(this, "ContProg", "Cont")),
      StopProg(controls::Button(this, "StopProg", "Stop")),
      Command1(controls::Button(this, "Command1", "Close")),
      Timer1(new QTimer(this)),
      Timer2(new QTimer(this)) {
    setWindowTitle("Multi-Thread Control");
    ProgSel0->setObjectName("ProgSel0");
    ProgSel1->setObjectName("ProgSel1");
    auto* control = new QGroupBox("Program Control", this);
    auto* grid = new QGridLayout(control);
    grid->addWidget(ProgSel0, 0, 0);
    grid->addWidget(ProgSel1, 0, 1);
    grid->addWidget(RunProg, 1, 0);
    grid->addWidget(PauseProg, 1, 1);
    grid->addWidget(ContProg, 2, 0);
    grid->addWidget(StopProg, 2, 1);
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel("Index", this), 0, 1);
    rows->addWidget(new QLabel("Status", this), 0, 2);
    for (int n = 0; n < 2; ++n) {
        ProgIndex[n] = controls::TextBox(this, "", "");
        ProgIndex[n]->setObjectName(QString("ProgIndex_%1").arg(n));
        ProgStatus[n] = controls::TextBox(this, "", "Idle");
        ProgStatus[n]->setObjectName(QString("ProgStatus_%1").arg(n));
        rows->addWidget(new QLabel(QString("Program %1").arg(n), this), n + 1, 0);
        rows->addWidget(ProgIndex[n], n + 1, 1);
        rows->addWidget(ProgStatus[n], n + 1, 2);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control);
    layout->addLayout(rows);
    layout->addWidget(Command1);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(RunProg, &QPushButton::clicked, this, [this] { ThreadCommand_Click(1); });
    connect(PauseProg, &QPushButton::clicked, this, [this] { ThreadCommand_Click(2); });
    connect(ContProg, &QPushButton::clicked, this, [this] { ThreadCommand_Click(3); });
    connect(StopProg, &QPushButton::clicked, this, [this] { ThreadCommand_Click(0); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
}

void MultiThread::Form_Load() {
    Timer1->start();
    ProgSel0->setChecked(true);
}

void MultiThread::Timer1_Timer() {
    if (busy_)
        return;
    ReentryScope busy(busy_);
    std::string reply;
    for (int n = 0; n < 2 && Timer1->isActive(); ++n) {
        Netbridge::SendReceive("SPC" + std::to_string(n), reply);
        ProgIndex[n]->setText(platform::toQString(reply));
    }
    for (int n = 0; n < 2 && Timer1->isActive(); ++n) {
        Netbridge::SendReceive("SASTAT" + std::to_string(n), reply);
        ProgStatus[n]->setText(platform::toQString(Form1::ProcessSASTAT(reply)));
    }
}

void MultiThread::ThreadCommand_Click(int code) {
    ReentryScope busy(busy_);
    std::string reply;
    Netbridge::SendReceive("SR" + std::string(ProgSel0->isChecked() ? "0" : "1") + "=" + std::to_string(code),
                           reply);
}

void MultiThread::Command1_Click() {
    Timer1->stop();
    Timer2->start();
}

void MultiThread::Timer2_Timer() {
    Timer2->stop();
    accept();
}
