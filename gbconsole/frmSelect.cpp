/*
 * Lets the user pick a USB device and opens it on the link's shared state. Form_Load fills the
 * list first; OK then tries to open the chosen entry, and the outcome is kept in flags.
 */
#include "frmSelect.h"

#include "common/link/UsbDevices.h"
#include "common/windows/ChoiceWindows.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"

// The state comes from link_, because the link parameter has already been moved from.
frmSelect::frmSelect(commLink::ConsoleLink link, QWidget* mainWindow, bool again)
    : UsbChoiceWindow(mainWindow),
      link_(std::move(link)),
      state(link_.link()),
      mainWindow_(mainWindow),
      again_(again) {
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::OpenSelectedDevice);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
}

// On false the window is already hidden and the user told.
bool frmSelect::Form_Load() {
    state.UsbHandle = 1;
    opened_ = openFailed_ = false;
    if (usbDevices::EnumerateDevices(*DeviceList, modVeltrunic::kModelTag, state.UsbResult))
        return true;
    hide();
    platform::MsgBox("No Veltrunic Device Found!.");
    return false;
}

void frmSelect::OpenSelectedDevice() {
    // Only a successful opening accepts the dialog here.
    switch (OpenChosenDevice(state, modVeltrunic::kUsbTimeoutMs)) {
        case Opening::NotChosen:
            break;
        case Opening::Failed:
            openFailed_ = true;  // the console goes on without a link; its start-up ends there
            break;
        case Opening::Opened:
            opened_ = true;
            accept();
            break;
    }
}

// A repeated choice just rejects the dialog; the first one passes the main window to the shared
// cancel handler.
void frmSelect::cmdCancel_Click() {
    cancelled_ = true;
    if (again_)
        reject();
    else
        choiceWindows::DeviceChoiceCancel_Click(mainWindow_, *this);
}
