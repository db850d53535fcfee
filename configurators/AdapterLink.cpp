/*
 * Finds the adapter, exchanges text commands with it over USB or HID, and turns the replies to "F"
 * into line levels. All of it works on the one LinkState behind link(): the search fills the HID
 * handle but leaves LinkType to the caller, and exchange, closing and failure text then branch on
 * that type. LinkType must therefore be set before the first command, and a USB adapter must also
 * be opened by the caller. Polling and single reads of F both go through QueryF, which reports a
 * failed query itself.
 */
#include "AdapterLink.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/link/LinkFrame.h"
#include "common/core/BitHelpers.h"
#include "platform/Ui.h"

namespace adapterLink {

namespace {

constexpr int kMaxFQueries = 101;

// The reply to "F" as a whole number, spaces around it ignored.
std::optional<long> LevelOf(const std::string& reply) {
    std::size_t first = reply.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    std::size_t last = reply.find_last_not_of(' ');
    std::string digits = reply.substr(first, last - first + 1);
    // After trimming, " 1 " gives 1, while a lone sign, an inner blank or more than 10 characters
    // give nothing.
    std::size_t start = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    if (start == digits.size() || digits.size() > 10 ||
        !std::all_of(digits.begin() + static_cast<long>(start), digits.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stol(digits);
}

// One "F" query: the number read, or nothing after a failed query (message shown) or a reply that is no
// number (-1).
std::optional<long> QueryF() {
    std::string reply;
    if (ConfigSendReceive("F", reply) < 0 || reply.empty()) {
        platform::MsgBox(LinkFailureMessage());
        return std::nullopt;
    }
    // -1 equals neither level 0 nor 1, so an unreadable reply lets polling go on instead of ending
    // it like a failed query.
    return LevelOf(reply).value_or(-1);
}

}  // namespace

LinkState& link() {
    static LinkState state;
    return state;
}

std::int16_t FindConfigurator(std::int16_t& usbDeviceIndex) {
    LinkState& l = link();
    if (platform::GetZelkoHIDnumber() > 0) {
        std::string name;
        // The tag must open the name here, and the device is opened only once it does; the USB
        // search below accepts the tag anywhere in the text, in either case.
        if (static_cast<std::int16_t>(platform::GetZelkoHIDName(0, name)) >= 1 && name.rfind(kTag, 0) == 0 &&
            static_cast<std::int16_t>(platform::OpenZelkoHID(l.HidHandle, name)) > 0)
            return kHidLink;
    }
    int count = 0;
    l.UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComGetNumDevices(count));
    if (l.UsbResult != 1)
        return kNoLink;
    for (int i = 0; i < count; ++i) {
        unsigned char buffer[257] = {};
        l.UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComGetProductString(i, buffer, 0));
        std::string text = bitHelpers::ByteArrayToString(buffer);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (text.find(kTag) != std::string::npos) {
            usbDeviceIndex = static_cast<std::int16_t>(i);
            return kUsbLink;
        }
    }
    return kNoLink;
}

std::int16_t ConfigSendReceive(const std::string& command, std::string& reply) {
    LinkState& l = link();
    if (l.LinkType == kUsbLink) {
        linkFrame::Reply r = linkFrame::UsbExchange(l.UsbHandle, command, {false, 0});
        // Returns before UsbResult and reply are touched, since nothing was sent.
        if (r.status == linkFrame::ReplyStatus::TooLong)
            return -1;
        l.UsbResult = static_cast<std::int16_t>(r.libraryResult);
        reply = r.text;
        return r.status == linkFrame::ReplyStatus::Failed ? -1 : 1;
    }
    // A fresh buffer of spaces for every exchange, so nothing of an earlier reply shows in this one.
    std::string buffer(platform::kHidBlock, ' ');
    int result = platform::SendReceiveZelkoHID(l.HidHandle, command, buffer);
    reply = buffer;
    return static_cast<std::int16_t>(result) < 0 ? static_cast<std::int16_t>(result) : 1;
}

void CloseLink() {
    LinkState& l = link();
    if (l.LinkType == kUsbLink)
        platform::fnVeltrunicComClose(l.UsbHandle);
    else
        platform::CloseZelkoHID(l.HidHandle);
}

const char* LinkFailureMessage() {
    return link().LinkType == kUsbLink ? kUnplugUsb : kCommunicationError;
}

FLevel ReadFInput() {
    std::optional<long> level = QueryF();
    if (!level)
        return FLevel::Failed;
    // Everything but 1 counts as Low, including the -1 for a reply that is no number.
    return *level == 1 ? FLevel::High : FLevel::Low;
}

Wait WaitForFInput(int level) {
    for (int i = 0; i < kMaxFQueries; ++i) {
        std::optional<long> got = QueryF();
        if (!got)
            return Wait::Failed;
        if (*got == level)
            return Wait::Matched;
    }
    return Wait::NoMatch;
}

}  // namespace adapterLink
