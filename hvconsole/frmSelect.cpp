#include "frmSelect.h"

#include "common/link/UsbDevices.h"
#include "common/windows/ChoiceWindows.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

frmSelect::frmSelect(modVeltrunic::MainLink& link, QWidget* parent)
    : UsbChoiceWindow(parent), main_(link), state(link.state) {
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
}

bool frmSelect::Form_Load() {
    state.Unlinked();
    state.UsbHandle = 1;
    if (EnumerateDevices())
        return true;
    // No device: back to the start window, where the user can try again or choose RS-485.
    hide();
    platform::MsgBox("Error finding USB device.");
    state.Unlinked();
    return false;
}

bool frmSelect::EnumerateDevices() {
    return usbDevices::EnumerateDevices(*DeviceList, modVeltrunic::kModelTag, state.UsbResult);
}

void frmSelect::cmdOK_Click() {
    switch (OpenChosenDevice(state, usbDevices::kUsualWaitMs)) {
        case Opening::NotChosen:
            break;
        case Opening::Failed:
            // The program goes on: back to the start window, where the user can try again.
            state.Unlinked();
            break;
        case Opening::Opened:
            state.Linked();
            frmMain::ShowModalFrom(this, main_);
            break;
    }
}

void frmSelect::cmdCancel_Click() {
    choiceWindows::DeviceChoiceCancel_Click(nullptr, *this);
}
