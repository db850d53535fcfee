// The USB device-choice window of the consoles ("Select Device"): the list of devices under "Device:",
// OK and Cancel. Each console adds its load and its OK handling.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "common/link/LinkState.h"

class UsbChoiceWindow : public QDialog {
    Q_OBJECT
  public:
    explicit UsbChoiceWindow(QWidget* parent = nullptr);

    QListWidget* DeviceList;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* Label1;

    // The library index the selected line names; nothing when no line is selected.
    std::optional<int> SelectedDeviceIndex() const;

    enum class Opening { NotChosen, Failed, Opened };
    // OK's opening of the selected device into state: without a selected line, says so and stays open.
    // Otherwise sets the library's waits to timeoutMs, hides the window and opens the device; a failure is
    // shown and closes the window rejected; an opened device's handle is recorded in USBHandle.ini and its
    // input flushed, and the caller goes on.
    Opening OpenChosenDevice(commLink::LinkState& state, int timeoutMs);
};
