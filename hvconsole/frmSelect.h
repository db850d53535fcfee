// The USB device choice: lists the ZRN-HV devices of the USB library, opens the chosen one and shows
// the main window.
#pragma once

#include "common/windows/UsbChoiceWindow.h"
#include "hvconsole/modVeltrunic.h"

class frmSelect : public UsbChoiceWindow {
    Q_OBJECT
    modVeltrunic::MainLink& main_;  // the console's link, handed on to the main window
    commLink::LinkState& state;     // its state
  public:
    explicit frmSelect(modVeltrunic::MainLink& link, QWidget* parent = nullptr);

    // Lists the devices. False when none was found: the message has been shown, and this window is
    // not to be shown (the start window stays).
    bool Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool EnumerateDevices();
};
