#include "tcsconsole/XThreadForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <iterator>

#include "common/windows/ChildWindow.h"
#include "common/link/LinkState.h"
#include "tcsconsole/ChildLink.h"

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.reading = consoleWindows::CountersThenStates{};
    s.abort = consoleWindows::ThreadAbort::AfterStopOrPause;
    s.port = consoleWindows::ThreadPort::OnComPortStatus;
    s.layout = consoleWindows::ThreadLayout::OptionRows;
    s.failureMessage = "";  // the exchange's own message says it
    s.intervalMs = XThreadForm::kIntervalMs;
    return s;
}
}  // namespace

XThreadForm::XThreadForm(QWidget* parent)
    : consoleWindows::MultiThread(
          tcsChild::OwnPortLink(port_, this,
                                [this](const std::string& command, std::string& reply) {
                                    bool answered = false;
                                    reply = SendReceive(command, &answered);
                                    return answered ? 0 : -1;
                                }),
          Settings(), parent),
      ProgStatus0(ProgStatus[0]),
      ProgStatus1(ProgStatus[1]),
      ProgIndex0(ProgIndex[0]),
      ProgIndex1(ProgIndex[1]) {
    setObjectName("XThreadForm");
    for (int i = 0; i < 2; ++i) {
        ProgIndex[i]->setObjectName(QString("ProgIndex%1").arg(i));
        ProgStatus[i]->setObjectName(QString("ProgStatus%1").arg(i));
        ProgIndex[i]->setReadOnly(true);
        ProgStatus[i]->setReadOnly(true);
    }
    // The focus starts at Close, then goes through the options, the buttons and the boxes.
    QWidget* order[] = {Command1, ProgSel0,    ProgSel1,    RunProg,    PauseProg, ContProg,
                        StopProg, ProgStatus0, ProgStatus1, ProgIndex0, ProgIndex1};
    for (std::size_t n = 1; n < std::size(order); ++n)
        setTabOrder(order[n - 1], order[n]);
}

void XThreadForm::Form_Load() {
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
    consoleWindows::MultiThread::Form_Load();
}

std::string XThreadForm::SendReceive(const std::string& command, bool* answered) {
    port_.ReopenFailedPort();
    tcsChild::ExchangeRules rules{{}, false, true};
    rules.ownPort = &port_;
    rules.lossLink = MainLink ? MainLink : &loss_;
    rules.reportOnce = true;
    tcsChild::Outcome outcome = tcsChild::Outcome::NotSent;
    std::string reply = tcsChild::SendReceive(MSComm1, *this, command, rules, &outcome);
    childWindow::PaceTimer(*Timer1, port_.PortClosedByFailure(), kIntervalMs, tcsChild::kFailedPortTickMs);
    const bool ok = outcome == tcsChild::Outcome::Answered;
    if (outcome == tcsChild::Outcome::NotSent)
        reply = "0";
    if (answered)
        *answered = ok;
    return reply;
}
