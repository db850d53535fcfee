// The USB and serial links of the loader.
#include "modVeltrunic.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/core/CommandText.h"
#include "platform/SerialControl.h"
#include "platform/Sleep.h"

namespace modVeltrunic {

namespace {

constexpr int kUsbBlock = 64;
constexpr int kProductBuffer = 257;
constexpr int kMaxEmptyReads = 300;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

constexpr std::size_t kQuotedLength = 64;

std::int16_t failExchange(const std::string& text) {
    LastErrorText = text;
    return -1;
}

std::int16_t usbSendReceive(const std::string& command, std::string& reply) {
    if (command.size() > kUsbBlock)
        return failExchange("Command string overflow!");
    unsigned char out[kUsbBlock] = {};
    unsigned char in[kUsbBlock] = {};
    std::memcpy(out, command.data(), command.size());
    UsbResult =
        static_cast<std::int16_t>(platform::fnVeltrunicComSendRecv(UsbHandle, out, kUsbBlock, kUsbBlock, in));
    // A failed library call is a failed exchange, not an empty reply.
    if (UsbResult == 0)
        return failExchange("No Reply to Command: " + Quoted(command));
    // Six-byte replies may hold zero bytes; only a zero byte after them ends the reply.
    const int from = HasSixByteReplies(ModelName) ? 6 : 0;
    int end = kUsbBlock;
    for (int i = from; i < kUsbBlock; ++i) {
        if (in[i] == 0) {
            end = i;
            break;
        }
    }
    reply = StripReplyPrefix(std::string(reinterpret_cast<const char*>(in), static_cast<std::size_t>(end)));
    return 1;
}

std::int16_t serialSendReceive(const std::string& command, std::string& reply) {
    if (!LinkOpen || SerialPort == nullptr)
        return failExchange("Communication Error!");
    try {
        SerialPort->Output("@" + DeviceAddress + command + "\r");
        if (command == "STORE" || startsWith(command, "DN=") || startsWith(command, "Z"))
            platform::Sleep(200);
        if (command.find("SR") != std::string::npos)
            platform::Sleep(1000);
        const bool sixByteReplies = HasSixByteReplies(ModelName) && LoaderOperation == kOperationUpload;
        std::string text;
        int emptyReads = 0;
        for (;;) {
            std::string c = SerialPort->Input();
            if (c.empty()) {
                if (++emptyReads > kMaxEmptyReads) {
                    LinkOpen = false;
                    return failExchange("No Reply to Command: " + Quoted(command));
                }
                platform::Sleep(1);
                continue;
            }
            emptyReads = 0;
            if (c == "\r" && (!sixByteReplies || text.size() == 6))
                break;
            text += c;
        }
        reply = StripReplyPrefix(text);
        if (reply.empty() && !startsWith(command, "SA")) {
            LinkOpen = false;
            return failExchange("No Response!");
        }
        return 0;
    } catch (const std::exception& e) {
        return failExchange(std::string("Communication Error! ") + e.what());
    }
}

}  // namespace

std::int16_t OpenUSB(UsbWindow window, std::vector<std::string>& deviceList) {
    UsbHandle = 1;
    int count = 0;
    UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComGetNumDevices(count));
    deviceList.clear();
    const std::string tag = UsbModelTag(ModelName, window);
    if (tag.empty() || UsbResult != 1)
        return -1;
    const std::string search = tag + DeviceAddress;
    int firstIndex = -1;
    for (int index = 0; index < count; ++index) {
        unsigned char buffer[kProductBuffer] = {};
        platform::fnVeltrunicComGetProductString(index, buffer, 0);
        const std::string product = ByteArrayToString(buffer);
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
    platform::UsbHandleT handle = UsbHandle;
    UsbResult = static_cast<std::int16_t>(platform::fnVeltrunicComOpen(firstIndex, handle));
    UsbHandle = handle;
    return UsbResult == 0 ? -1 : 1;
}

std::int16_t OpenSerialPort() {
    if (SerialPort == nullptr)
        return -1;
    try {
        SerialPort->RThreshold = 1;
        SerialPort->InputLen = 1;
        SerialPort->setSettings(SerialBaud + ",N,8,1");
        SerialPort->setDTREnable(false);
        SerialPort->setCommPort(LinkPort);
        SerialPort->setPortOpen(true);
    } catch (const std::exception&) {
        return -1;
    }
    LinkOpen = true;
    return 1;
}

std::string Quoted(const std::string& text) {
    return commandText::RemoveControlCharacters(text.substr(0, kQuotedLength));
}

bool IsErrorReply(const std::string& command, const std::string& reply) {
    if (reply.empty() || reply[0] != '?')
        return false;
    std::size_t word = 0;
    while (word < command.size() && std::isalpha(static_cast<unsigned char>(command[word])))
        ++word;
    return reply.size() == 1 || reply.compare(1, word, command, 0, word) == 0;
}

std::string ErrorReplyText(const std::string& command, const std::string& reply) {
    return "Error Reply to Command: " + Quoted(command) + " Reply: " + Quoted(reply);
}

bool DeviceAddressUsable() {
    if (LinkType == kLinkUsb && DeviceAddress.empty())
        return true;  // the first device of the model's tag
    return DeviceAddress.size() == 2 && std::isdigit(static_cast<unsigned char>(DeviceAddress[0])) &&
           std::isdigit(static_cast<unsigned char>(DeviceAddress[1]));
}

std::int16_t LinkSendReceive(const std::string& command, std::string& reply) {
    if (LinkType == kLinkUsb)
        return usbSendReceive(command, reply);
    if (LinkType == kLinkSerial)
        return serialSendReceive(command, reply);
    return 0;
}

}  // namespace modVeltrunic
