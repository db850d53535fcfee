// The USB device-choice window of the consoles ("Select Device"): the list of devices under "Device:",
// OK and Cancel. Each console adds its load and its OK handling.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <optional>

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
};
