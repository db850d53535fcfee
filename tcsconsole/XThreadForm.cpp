/*
 * Runs the shared threads window for two programs on a serial port of its own. The base sends its
 * commands through a link whose exchange is SendReceive, which hands them to
 * tcsChild::PollSendReceive with the state that remembers a reported loss. Form_Load has to set up
 * the link before the base's load runs. The constructor also names the status and index boxes,
 * makes them read-only and fixes the tab order.
 */
#include "tcsconsole/XThreadForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <iterator>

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
    // Each call joins one pair of neighbours, so the eleven widgets need ten calls and the loop
    // starts at 1, the first entry with one before it.
    for (std::size_t n = 1; n < std::size(order); ++n)
        setTabOrder(order[n - 1], order[n]);
}

void XThreadForm::Form_Load() {
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
    consoleWindows::MultiThread::Form_Load();
}

std::string XThreadForm::SendReceive(const std::string& command, bool* answered) {
    tcsChild::Outcome outcome = tcsChild::Outcome::NotSent;
    const std::string reply = tcsChild::PollSendReceive(MSComm1, *this, port_, MainLink ? *MainLink : loss_,
                                                        command, false, outcome);
    if (answered)
        *answered = outcome == tcsChild::Outcome::Answered;
    // Only a command that was not sent gives "0" here. Other outcomes pass on what PollSendReceive
    // returned, so a caller that must know about success has to look at answered.
    return outcome == tcsChild::Outcome::NotSent ? "0" : reply;
}
