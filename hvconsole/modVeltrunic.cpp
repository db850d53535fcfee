#include "modVeltrunic.h"

#include <cstring>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace modVeltrunic {

commLink::LinkState state;
bool EditorOpen = false;
bool Loading = false;

namespace {
constexpr size_t kUsbBlock = 64;
constexpr int kMaxEmptyReads = 100;

bool exchangeUnderWay = false;

class ExchangeScope {
  public:
    ExchangeScope() { exchangeUnderWay = true; }
    ~ExchangeScope() { exchangeUnderWay = false; }
};

// A failed exchange: the link is marked unusable before the message is shown.
int Fail(const std::string& message) {
    state.LinkOpen = false;
    platform::MsgBox(message);
    return -1;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

int SendReceiveUsb(const std::string& command, std::string& reply) {
    if (state.UsbClosedByFailure)
        return 0;
    if (command.size() > kUsbBlock)
        return -1;
    unsigned char out[kUsbBlock] = {};
    unsigned char in[kUsbBlock] = {};
    std::memcpy(out, command.data(), command.size());
    state.UsbResult = platform::fnVeltrunicComSendRecv(state.UsbHandle, out, kUsbBlock, kUsbBlock, in);
    reply.clear();
    for (size_t k = 0; k < kUsbBlock && in[k] != 0; ++k)
        reply += static_cast<char>(in[k]);
    reply = modVeltrunic::StripReplyPrefix(reply);
    if (state.UsbResult == 0 || reply.empty()) {
        platform::fnVeltrunicComClose(state.UsbHandle);
        state.UsbClosedByFailure = true;
        return Fail("Error communication.");
    }
    return 1;
}

int SendReceiveSerial(const std::string& command, std::string& reply) {
    if (!state.LinkOpen)
        return 0;
    try {
        if (state.SerialPort == nullptr)
            throw platform::ControlError("no serial control");
        platform::SerialControl& port = *state.SerialPort;
        port.Output("@" + state.DeviceAddress + command + "\r");
        if (command == "STORE" || StartsWith(command, "DN=") || StartsWith(command, "Z"))
            platform::Sleep(200);
        if (command.find("SR") != std::string::npos)
            platform::Sleep(1000);
        reply.clear();
        if (state.DeviceAddress == "00")
            return 0;
        int emptyReads = 0;
        for (;;) {
            const std::string c = port.Input();
            if (c.empty()) {
                platform::Sleep(1);
                if (++emptyReads > kMaxEmptyReads)
                    return Fail("No Reply to Command: " + command);
                continue;
            }
            emptyReads = 0;
            if (c[0] == '\r')
                break;
            reply += c;
        }
        reply = modVeltrunic::StripReplyPrefix(reply);
        if (!StartsWith(command, "SA") && reply.empty())
            return Fail("No Response!");
        return 0;
    } catch (const std::exception& e) {
        return Fail(std::string("Communication Error! ") + e.what());
    }
}
}  // namespace

int SendReceive(const std::string& command, std::string& reply) {
    if (exchangeUnderWay)
        return 0;
    ExchangeScope scope;
    const std::string clean = commandText::RemoveControlCharacters(command);
    return state.LinkType == commLink::kLinkUsb ? SendReceiveUsb(clean, reply)
                                                : SendReceiveSerial(clean, reply);
}

bool ExchangeUnderWay() {
    return exchangeUnderWay;
}

void OpenPort() {
    commLink::OpenPort(state);
}
void ClosePort() {
    commLink::ClosePort(state);
}
void ConfigurePort() {
    commLink::ConfigurePort(state);
}

}  // namespace modVeltrunic
