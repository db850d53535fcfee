/*
 * Lets the user pick one device from a list and opens it into the caller's link state. The list is
 * filled and the buttons are connected elsewhere; OpenChosenDevice then turns the selected line
 * into a library index, sets the waits, opens the device, and records and flushes its handle. Its
 * result tells the caller whether to stay, give up or go on.
 */
#include "UsbChoiceWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/link/UsbDevices.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"
#include "platform/WidgetText.h"

UsbChoiceWindow::UsbChoiceWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSelect");
    setWindowTitle("Select Device");
    windowKeys::IgnoreEscape(*this);  // Cancel ends the program: one key must not
    DeviceList = new QListWidget(this);
    DeviceList->setObjectName("DeviceList");
    cmdOK = controls::Button(this, "cmdOK", "OK");
    cmdCancel = controls::Button(this, "cmdCancel", "Cancel");
    Label1 = controls::Label(this, "Label1", "Device:");

    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(DeviceList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    resize(420, 220);
}

std::optional<int> UsbChoiceWindow::SelectedDeviceIndex() const {
    const QListWidgetItem* item = DeviceList->currentItem();
    // Qt keeps the current item and the selection apart, so a line can be current without being
    // selected; that counts as no choice.
    if (item == nullptr || !item->isSelected())
        return std::nullopt;
    return usbDevices::DeviceIndexOfItem(platform::fromQString(item->text()));
}

UsbChoiceWindow::Opening UsbChoiceWindow::OpenChosenDevice(commLink::LinkState& state, int timeoutMs) {
    const auto index = SelectedDeviceIndex();
    if (!index) {
        platform::MsgBox("Please select a Veltrunic device first.");
        return Opening::NotChosen;
    }
    state.UsbResult = platform::fnVeltrunicComSetTimeouts(timeoutMs, timeoutMs);
    // Hidden before the opening, so the failure message appears without the list behind it. On
    // success the dialog stays hidden and neither accept nor reject is called here.
    hide();
    if (!usbDevices::OpenDevice(*index, state)) {
        platform::MsgBox("Error opening device. Reset hardware and try again.");
        reject();
        return Opening::Failed;
    }
    usbDevices::RecordHandle(*index, state.UsbHandle);
    platform::fnVeltrunicComFlush(state.UsbHandle);
    return Opening::Opened;
}
