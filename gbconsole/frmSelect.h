// The USB device choice of the ZRN-GB console: lists the devices whose product string holds "GBQ",
// opens the chosen one (recovering a handle an earlier run left open, through USBHandle.ini) and
// records its handle there.
#pragma once

#include "common/link/ConsoleLink.h"
#include "common/windows/UsbChoiceWindow.h"

class frmSelect : public UsbChoiceWindow {
    Q_OBJECT
  public:
    // again: a new choice while the program runs; its Cancel only closes the choice window. The
    // chosen device's handle goes into the link's state.
    frmSelect(commLink::ConsoleLink link, QWidget* mainWindow, bool again = false);

    // Lists the devices; false when none was found ("No Veltrunic Device Found!." has been shown and the
    // window is not to be shown).
    bool Form_Load();
    // OK: opens the selected device; the window closes accepted when it opened, rejected when it did not.
    void OpenSelectedDevice();
    void cmdCancel_Click();

    bool opened() const { return opened_; }
    bool openFailed() const { return openFailed_; }
    bool cancelled() const { return cancelled_; }

  private:
    commLink::ConsoleLink link_;
    commLink::LinkState& state;
    QWidget* mainWindow_;
    bool again_;
    bool opened_ = false;
    bool openFailed_ = false;
    bool cancelled_ = false;
};
