#include "modVeltrunic.h"

#include "common/LinkFrame.h"
#include "common/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"

namespace modVeltrunic {

commLink::LinkState state;
bool EditorOpen = false;
bool Loading = false;

namespace {
bool exchangeUnderWay = false;

const linkFrame::SerialRules& SerialRules() {
    static const linkFrame::SerialRules rules = [] {
        linkFrame::SerialRules r;
        r.waits = linkFrame::StandardWaits(1000);
        r.readBroadcast = false;
        return r;
    }();
    return rules;
}

// A failed exchange: the link is marked unusable before the message is shown.
int Fail(const std::string& message) {
    state.LinkOpen = false;
    platform::MsgBox(message);
    return -1;
}

int SendReceiveUsb(const std::string& command, std::string& reply) {
    if (state.UsbClosedByFailure)
        return 0;
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, command);
    if (r.status == linkFrame::ReplyStatus::TooLong)
        return -1;
    state.UsbResult = r.libraryResult;
    reply = r.text;
    if (!r.answered() || reply.empty()) {
        platform::fnVeltrunicComClose(state.UsbHandle);
        state.UsbClosedByFailure = true;
        return Fail("Error communication.");
    }
    return 1;
}

int SendReceiveSerial(const std::string& command, std::string& reply) {
    if (!state.LinkOpen)
        return 0;
    if (state.SerialPort == nullptr)
        return Fail("Communication Error! no serial control");
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, command, SerialRules());
    switch (r.status) {
        case linkFrame::ReplyStatus::Broadcast:
            reply.clear();
            return 0;
        case linkFrame::ReplyStatus::Failed:
            return Fail("Communication Error! " + r.failure);
        case linkFrame::ReplyStatus::Silent:
            reply = r.text;
            return Fail("No Reply to Command: " + command);
        default:
            break;
    }
    reply = r.text;
    if (command.rfind("SA", 0) != 0 && reply.empty())
        return Fail("No Response!");
    return 0;
}
}  // namespace

int SendReceive(const std::string& command, std::string& reply) {
    if (exchangeUnderWay)
        return 0;
    ReentryScope scope(exchangeUnderWay);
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

commLink::ConsoleLink Link() {
    commLink::ConsoleLink link = commLink::MakeConsoleLink(state, SendReceive);
    link.ExchangeUnderWay = ExchangeUnderWay;
    return link;
}

}  // namespace modVeltrunic
