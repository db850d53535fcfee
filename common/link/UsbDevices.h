// The USB device list of the device-choice windows and the handle record USBHandle.ini.
#pragma once

#include <optional>
#include <string>

#include "common/link/LinkState.h"

class QListWidget;

namespace usbDevices {

// A list item: the product string, " , Index=", the library's device index.
std::string DeviceItemText(const std::string& productString, int index);
// The index at the end of an item; nothing when the item has no " , Index=" and number.
std::optional<int> DeviceIndexOfItem(const std::string& item);

// Appends an item for every device whose upper-cased product string contains modelTag. The results
// of the library calls go to usbResult. True when at least one item was appended. No line is left
// current, so none looks chosen before the user takes one.
bool EnumerateDevices(QListWidget& deviceList, const std::string& modelTag, int& usbResult);

// The product string of a device index as the library gives it (empty when the call fails).
std::string ProductString(int index);

// EXE/USBHandle.ini: one line "index,handle" per device index that was opened.
std::string UsbHandleFilePath();

// Opens device index into link.UsbHandle/UsbResult and keeps the index in link.UsbDeviceIndex. When the open
// fails and USBHandle.ini holds a line for the index, closes the handle written there and opens once more.
// True when a handle was got; the device then takes exchanges again after one closed it.
bool OpenDevice(int index, commLink::LinkState& link);

// Opens the device that link.UsbDeviceIndex and link.UsbProduct name again after a failure closed it, as
// OpenDevice does, and records its handle: false, with nothing opened, when the index now lists another
// product (or none). The caller identifies the device and keeps the tries to once a second.
bool ReopenChosenDevice(commLink::LinkState& link);

// The library's waits for each reply: the usual ones the device choice sets, and the short ones of a
// poll on a failing link, where a device taken back answers at once and one that stays silent must not
// hold the window.
constexpr int kUsualWaitMs = 5000;
constexpr int kShortWaitMs = 250;

// The library's waits while a lost link's probe or a failing poll's tick lives: `probeMs` for each
// reply, then `usualMs` again.
class ProbeWaits {
  public:
    explicit ProbeWaits(int probeMs = kShortWaitMs, int usualMs = kUsualWaitMs);
    ~ProbeWaits();
    ProbeWaits(const ProbeWaits&) = delete;
    ProbeWaits& operator=(const ProbeWaits&) = delete;

  private:
    int usualMs_;
};

// Writes "index,handle" into USBHandle.ini, replacing the index's line or appending one.
bool RecordHandle(int index, platform::UsbHandleT handle);

}  // namespace usbDevices
