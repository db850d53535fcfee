// The program threads window of the ZRN-TC-S console: the shared threads window on the window's own
// serial port, with its own exchange (no waits, the link flag not consulted, one report per lost link).
#pragma once

#include <string>

#include "common/windows/MultiThread.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class XThreadForm : public consoleWindows::MultiThread, public tcsChild::OpenerLink {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 1;

    explicit XThreadForm(QWidget* parent = nullptr);

    QLineEdit *ProgStatus0, *ProgStatus1, *ProgIndex0, *ProgIndex1;
    platform::SerialControl MSComm1;

    // The exchange of tcsChild::PollSendReceive: the reply, or "0" after a failure. A lost device is
    // reported once per loss; the poll then asks again once a second, quietly, and goes on when it
    // answers.
    std::string SendReceive(const std::string& command, bool* answered = nullptr);

    // Hands the link fields to the window's link, then runs the load.
    void Form_Load();

  private:
    commLink::LinkState port_;  // the window's own port as its link
    commLink::LinkState loss_;  // the lost-link message when the opener hands none
};
