// The variables window of the ZRN-TC-S console: the shared variables window with V0 to V31, all read
// on every tick, and a command line to the address box's device, on the window's own serial port.
#pragma once

#include <string>

#include "common/windows/VariableForm.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class VariableForm : public consoleWindows::VariableForm,
                     public tcsChild::LinkFields,
                     public tcsChild::OpenerLink {
    Q_OBJECT
  public:
    static constexpr int kVariables = 32;
    static constexpr int kIntervalMs = 1;

    explicit VariableForm(QWidget* parent = nullptr);

    QLineEdit* SendText;  // the command line
    platform::SerialControl MSComm1;

    // The poll's exchange (tcsChild::PollSendReceive): the reply, or "" after a failure. A lost device
    // is reported once per loss; the poll then asks again once a second, quietly, and goes on when it
    // answers.
    std::string SendReceive(const std::string& command, bool* answered = nullptr);

    // Hands the link fields to the window's link, then runs the load.
    void Form_Load();

  private:
    void SendCommandLine(const std::string& addressText, const std::string& command);
    commLink::LinkState port_;  // the window's own port as its link
    commLink::LinkState loss_;  // the lost-link message when the opener hands none
};
