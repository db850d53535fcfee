#include "frmSelect.h"

#include "common/link/UsbDevices.h"
#include "common/windows/ChoiceWindows.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

frmSelect::frmSelect(commLink::ConsoleLink link, QWidget* mainWindow, bool again)
    : UsbChoiceWindow(mainWindow),
      link_(std::move(link)),
      state(link_.link()),
      mainWindow_(mainWindow),
      again_(again) {
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::OpenSelectedDevice);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
}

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
    const auto index = SelectedDeviceIndex();
    if (!index) {
        platform::MsgBox("Please select a Veltrunic device first.");
        return;
    }
    state.UsbResult =
        platform::fnVeltrunicComSetTimeouts(modVeltrunic::kUsbTimeoutMs, modVeltrunic::kUsbTimeoutMs);
    hide();
    if (!usbDevices::OpenDevice(*index, state)) {
        // The console goes on without a link; its start-up ends there.
        openFailed_ = true;
        platform::MsgBox("Error opening device. Reset hardware and try again.");
        reject();
        return;
    }
    usbDevices::RecordHandle(*index, state.UsbHandle);
    platform::fnVeltrunicComFlush(state.UsbHandle);
    opened_ = true;
    accept();
}

void frmSelect::cmdCancel_Click() {
    cancelled_ = true;
    if (again_)
        reject();
    else
        choiceWindows::DeviceChoiceCancel_Click(mainWindow_, *this);
}
