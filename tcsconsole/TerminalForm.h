// The terminal window of the ZRN-TC-S console: the shared terminal on the window's own serial port,
// which it opens at load from the link fields the opener hands it.
#pragma once

#include "common/windows/TerminalForm.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class TerminalForm : public consoleWindows::TerminalForm, public tcsChild::LinkFields {
    Q_OBJECT
  public:
    explicit TerminalForm(QWidget* parent = nullptr);

    platform::SerialControl MSComm1;

    // Hands the link fields to the window's link, then runs the load.
    void Form_Load();

  private:
    commLink::LinkState port_;  // the window's own port as its link
};
