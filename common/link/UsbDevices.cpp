/*
 * Lists the attached devices whose product string carries a model tag, opens one by its index and
 * keeps the handles of opened devices in a text file. OpenDevice uses that record to close a
 * leftover handle when the library refuses an index, but does not write it, so RecordHandle has to
 * follow a successful open; ReopenChosenDevice does both. The index, handle and product string
 * stay in the LinkState, where a later reopening finds them.
 */
#include "UsbDevices.h"

#include <QListWidget>
#include <algorithm>
#include <cctype>
#include <vector>

#include "common/core/BitHelpers.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "platform/WidgetText.h"

namespace usbDevices {

namespace {
const std::string kIndexMark = " , Index=";

std::string UpperCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::optional<long long> Decimal(const std::string& text) {
    // At most 18 characters, so the value always fits a long long and stoll cannot throw for
    // overflow. A lone minus sign, a plus sign or a blank gives nothing.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    return std::stoll(text);
}

// A line belongs to an index when its text before the first comma is the index in decimal.
bool LineBelongsTo(const std::string& line, int index) {
    const auto comma = line.find(',');
    // The whole text before the comma is compared: for index 2, "2,57" matches and "12,57" does
    // not.
    return comma != std::string::npos && line.substr(0, comma) == std::to_string(index);
}

// Only a regular file is read: a pipe in its place must not block the device choice.
std::vector<std::string> ReadHandleLines() {
    // A missing file or a failed read gives no lines: OpenDevice then makes no second try, and
    // RecordHandle starts a new list.
    if (!platform::fileExists(UsbHandleFilePath()))
        return {};
    const auto text = platform::readFile(UsbHandleFilePath());
    return text ? platform::splitLinesCR(*text) : std::vector<std::string>{};
}
}  // namespace

std::string DeviceItemText(const std::string& productString, int index) {
    return productString + kIndexMark + std::to_string(index);
}

std::optional<int> DeviceIndexOfItem(const std::string& item) {
    // Searched from the end, so a product string that itself contains the mark does not hide the
    // index added last.
    const auto mark = item.rfind(kIndexMark);
    if (mark == std::string::npos)
        return std::nullopt;
    const auto value = Decimal(item.substr(mark + kIndexMark.size()));
    if (!value || *value < 0 || *value > 0x7fffffff)
        return std::nullopt;
    return static_cast<int>(*value);
}

bool EnumerateDevices(QListWidget& deviceList, const std::string& modelTag, int& usbResult) {
    int count = 0;
    usbResult = platform::fnVeltrunicComGetNumDevices(count);
    if (usbResult != 1)
        return false;
    unsigned char buffer[257] = {};
    bool listed = false;
    for (int index = 0; index < count; ++index) {
        usbResult = platform::fnVeltrunicComGetProductString(index, buffer, 0);
        const std::string product = bitHelpers::ByteArrayToString(buffer);
        // Only the product is put in upper case, so modelTag must come in upper case to match.
        if (UpperCase(product).find(modelTag) == std::string::npos)
            continue;
        deviceList.addItem(platform::toQString(DeviceItemText(product, index)));
        listed = true;
    }
    // No line is chosen until the user takes one, so none may look chosen: with its current line set
    // (to none) here, the list does not make its first line current when it takes the focus.
    deviceList.setCurrentIndex(QModelIndex());
    return listed;
}

std::string ProductString(int index) {
    unsigned char buffer[257] = {};
    if (platform::fnVeltrunicComGetProductString(index, buffer, 0) == 0)
        return {};
    return bitHelpers::ByteArrayToString(buffer);
}

std::string UsbHandleFilePath() {
    return platform::ExeFolder() + "/USBHandle.ini";
}

bool OpenDevice(int index, commLink::LinkState& link) {
    link.UsbDeviceIndex = index;
    link.UsbResult = platform::fnVeltrunicComOpen(index, link.UsbHandle);
    if (link.UsbResult == 0) {
        // Only the first line of this index counts. With "2,57" for index 2, handle 57 is closed
        // and the open is tried once more; a line without a readable number closes nothing but
        // still gets that second try.
        for (const std::string& line : ReadHandleLines()) {
            if (!LineBelongsTo(line, index))
                continue;
            const auto stale = Decimal(line.substr(line.find(',') + 1));
            if (stale)
                platform::fnVeltrunicComClose(static_cast<platform::UsbHandleT>(*stale));
            link.UsbResult = platform::fnVeltrunicComOpen(index, link.UsbHandle);
            break;
        }
    }
    const bool opened = link.UsbResult != 0;
    if (opened) {
        link.PortReopened();
        link.UsbProduct = ProductString(index);
    }
    return opened;
}

ProbeWaits::ProbeWaits(int probeMs, int usualMs) : usualMs_(usualMs) {
    platform::fnVeltrunicComSetTimeouts(probeMs, probeMs);
}

ProbeWaits::~ProbeWaits() {
    // Sets the usual waits, not those found at the start, so the end of an inner scope also ends
    // the short waits of an outer one.
    platform::fnVeltrunicComSetTimeouts(usualMs_, usualMs_);
}

bool ReopenChosenDevice(commLink::LinkState& link) {
    const int index = link.UsbDeviceIndex;
    // The product is compared before anything is opened, because an index may by now belong to
    // another device.
    if (link.UsbProduct.empty() || ProductString(index) != link.UsbProduct || !OpenDevice(index, link))
        return false;
    // The result is not passed on: the device counts as reopened even when its handle could not be
    // recorded.
    RecordHandle(index, link.UsbHandle);
    return true;
}

bool RecordHandle(int index, platform::UsbHandleT handle) {
    const std::string newLine = std::to_string(index) + "," + std::to_string(handle);
    std::vector<std::string> lines = ReadHandleLines();
    std::erase(lines, std::string());  // one CR LF per line, no empty lines between them
    // Replaced in place, so the other indexes keep their lines: "0,11" and "2,57" become "0,11"
    // and "2,60" when index 2 gets handle 60.
    auto own = std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return LineBelongsTo(l, index); });
    if (own != lines.end())
        *own = newLine;
    else
        lines.push_back(newLine);
    return platform::writeFileAtomic(UsbHandleFilePath(), platform::joinLinesCRLF(lines));
}

}  // namespace usbDevices
