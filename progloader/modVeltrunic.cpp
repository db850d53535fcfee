// The USB and serial links of the loader.
#include "modVeltrunic.h"

#include <algorithm>
#include <cctype>

#include "common/core/CommandText.h"
#include "common/core/JobFiles.h"
#include "common/link/LinkFrame.h"
#include "platform/SerialControl.h"

namespace modVeltrunic {

namespace {

constexpr int kProductBuffer = 257;
constexpr int kMaxEmptyReads = 300;
constexpr std::size_t kRecordBytes = 6;

// toupper takes only unsigned char values and EOF, so each character goes in as unsigned char; a
// plain char above 127 could be negative.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

// The job is held by reference: it must outlive the link, and a change to it, such as another
// LoaderOperation, counts from the next exchange.
LoaderLink::LoaderLink(const LoaderJob& job) : job_(job) {
    serialRules_.waits = linkFrame::StandardWaits(1000);
    serialRules_.maxEmptyReads = kMaxEmptyReads;
}

bool LoaderLink::sixByteReplies() const {
    return HasSixByteReplies(job_.ModelName) || UploadsRecords(job_.ModelName);
}

std::int16_t LoaderLink::failExchange(const std::string& text) {
    LastErrorText = text;
    return -1;
}

std::int16_t LoaderLink::usbSendReceive(const std::string& command, std::string& reply) {
    linkFrame::UsbRules rules;
    // An upload's six-byte replies may hold zero bytes; only a zero byte after them ends the reply.
    const bool records = sixByteReplies() && job_.LoaderOperation == kOperationUpload;
    rules.fixedReplyBytes = records ? kRecordBytes : 0;
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, command, rules);
    // A command that is too long is refused before UsbResult and the reply are touched, so both
    // keep their earlier values.
    if (r.status == linkFrame::ReplyStatus::TooLong)
        return failExchange("Command string overflow!");
    state.UsbResult = static_cast<std::int16_t>(r.libraryResult);
    // A failed library call is a failed exchange, not an empty reply.
    if (!r.answered())
        return failExchange(compileDecompile::kNoReply + Quoted(command));
    reply = r.text;
    if (records) {
        // A block of zero bytes is no record; nor is a reply of another length.
        if (reply == std::string(kRecordBytes, '\0'))
            reply.clear();
        // A reply cleared above fails here as one of 0 bytes. One of another length stays in
        // `reply`, so a caller must look at the result first.
        if (reply.size() != kRecordBytes)
            return failExchange("Reply of " + std::to_string(reply.size()) + " bytes to Command: " +
                                Quoted(command) + " (a program line is six bytes)");
        return 1;
    }
    // A line end after the reply is dropped, as on the serial line.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    return 1;
}

std::int16_t LoaderLink::serialSendReceive(const std::string& command, std::string& reply,
                                           const std::function<void()>& whileSending) {
    if (!state.Open() || state.SerialPort == nullptr)
        return failExchange(compileDecompile::kPortFailure);
    serialRules_.whileOnLine = whileSending;
    // A six-byte reply may hold a CR among its bytes.
    serialRules_.replyLength = sixByteReplies() && job_.LoaderOperation == kOperationUpload ? kRecordBytes : 0;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, job_.DeviceAddress, command, serialRules_);
    // The rules outlive this call, but the callback may refer to the caller's locals, so it is let
    // go before any of the returns below.
    serialRules_.whileOnLine = nullptr;
    if (r.status == linkFrame::ReplyStatus::Failed)
        return failExchange(std::string(compileDecompile::kPortFailure) + " " + r.failure);
    if (r.status == linkFrame::ReplyStatus::Silent) {
        state.ExchangeFailed();
        return failExchange(compileDecompile::kNoReply + Quoted(command));
    }
    reply = r.text;
    // An empty reply passes only for a command that starts with "SA" in capitals, whatever follows
    // those two letters.
    if (reply.empty() && !startsWith(command, "SA")) {
        state.ExchangeFailed();
        return failExchange(compileDecompile::kNoResponse);
    }
    return 0;
}

// Walks the whole list before opening, so deviceList holds all matches though only the first is
// opened. After a failure the list is empty, unless it was the open itself that failed.
std::int16_t LoaderLink::OpenUSB(UsbWindow window, std::vector<std::string>& deviceList) {
    state.UsbHandle = 1;
    int count = 0;
    state.UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComGetNumDevices(count));
    deviceList.clear();
    const std::string tag = UsbModelTag(job_.ModelName, window);
    if (tag.empty() || state.UsbResult != 1)
        return -1;
    // Only the product string is put in capitals, so the tag has to be in capitals already.
    // Without an address the tag alone is searched, and a device of that model matches at any
    // address.
    const std::string search = tag + job_.DeviceAddress;
    int firstIndex = -1;
    for (int index = 0; index < count; ++index) {
        // Zeroed anew for each index, so no text of the device before can show up in this one's
        // product string.
        unsigned char buffer[kProductBuffer] = {};
        platform::fnVeltrunicComGetProductString(index, buffer, 0);
        const std::string product = bitHelpers::ByteArrayToString(buffer);
        if (upper(product).find(search) == std::string::npos)
            continue;
        deviceList.push_back(product + " , Index=" + std::to_string(index));
        // The index is kept as found, so a product string holding "=" cannot change it.
        if (firstIndex < 0)
            firstIndex = index;
    }
    if (deviceList.empty())
        return -1;
    platform::fnVeltrunicComSetTimeouts(1000, 1000);
    platform::UsbHandleT handle = state.UsbHandle;
    state.UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComOpen(firstIndex, handle));
    state.UsbHandle = handle;
    return state.UsbResult == 0 ? -1 : 1;
}

// The caller puts the control into state.SerialPort first. SetUpPort reports failure by throwing;
// state.Linked() is reached only when it returns, and serialSendReceive sends nothing while
// state.Open() is false.
std::int16_t LoaderLink::OpenSerialPort() {
    if (state.SerialPort == nullptr)
        return -1;
    try {
        commLink::SetUpPort(*state.SerialPort, job_.LinkPort, job_.SerialBaud);
    } catch (const std::exception&) {
        return -1;
    }
    state.Linked();
    return 1;
}

bool IsErrorReply(const std::string& command, const std::string& reply) {
    if (reply.empty() || reply[0] != '?')
        return false;
    // Counts the letters the command starts with: "VI=100" gives 2, so "?VI" is an error reply and
    // "?V" is not. A command that starts with no letter gives 0, and then whatever follows the "?"
    // is taken as an error.
    std::size_t word = 0;
    while (word < command.size() && std::isalpha(static_cast<unsigned char>(command[word])))
        ++word;
    return reply.size() == 1 || reply.compare(1, word, command, 0, word) == 0;
}

std::string ErrorReplyText(const std::string& command, const std::string& reply) {
    return "Error Reply to Command: " + Quoted(command) + " Reply: " + Quoted(reply);
}

std::int16_t LoaderLink::LinkSendReceive(const std::string& command, std::string& reply,
                                         const std::function<void()>& whileSending) {
    if (job_.LinkType == kLinkSerial)
        return serialSendReceive(command, reply, whileSending);
    // Calling an empty std::function throws, and the callback is optional, hence the test.
    if (whileSending)
        whileSending();
    if (job_.LinkType == kLinkUsb)
        return usbSendReceive(command, reply);
    return 0;
}

}  // namespace modVeltrunic
