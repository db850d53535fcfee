#include "modVeltrunic.h"

#include <exception>

#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace modVeltrunic {

commLink::LinkState state = [] {
    commLink::LinkState s;
    s.LinkType = commLink::kLinkUsb;
    s.UsbHandle = 1;
    s.ModelName = "ZRN-GB";
    s.CodeSpaceLines = "1275";
    return s;
}();

namespace {
bool exchangeUnderWay = false;

constexpr const char* kLostMessage = "Communication Error!";
}  // namespace

void LinkLost() {
    if (!state.UsbClosedByFailure)
        platform::fnVeltrunicComClose(state.UsbHandle);
    state.UsbClosedByFailure = true;
    commLink::PortLost(state);
}

bool LinkLostEarlier() {
    return state.UsbClosedByFailure;
}

int UsbSendReceive(const std::string& command, std::string& reply) {
    const std::string clean = commandText::RemoveControlCharacters(command);
    if (clean.size() > linkFrame::kUsbBlock)
        return -1;
    if (state.UsbClosedByFailure) {
        reply.clear();
        return -2;
    }
    linkFrame::UsbRules rules;
    rules.stripPrefix = false;  // the ZRN-GB's replies carry no address prefix
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, clean, rules);
    state.UsbResult = r.libraryResult;
    if (r.status != linkFrame::ReplyStatus::Answered) {
        LinkLost();
        reply.clear();
        return -2;
    }
    reply = r.text;
    return 1;
}

bool ExchangeUnderWay() {
    return exchangeUnderWay;
}

std::string SendReceive(bool& linkFlag, const std::string& command, bool messageFirst) {
    if (!linkFlag || exchangeUnderWay)
        return {};
    ReentryScope busy(exchangeUnderWay);
    if (state.UsbClosedByFailure) {
        // Another window (or a direct exchange) lost the link: nothing goes out, one message in all.
        linkFlag = false;
        commLink::ReportLost(state, kLostMessage);
        return {};
    }
    std::string reply;
    std::string failure = kLostMessage;
    bool failed = false;
    try {
        const int result = UsbSendReceive(command, reply);
        failed = result < 0 || (reply.empty() && command.rfind("SA", 0) != 0);
    } catch (const std::exception& e) {
        failed = true;
        failure = std::string("Communication Error! ") + e.what();
    }
    if (!failed)
        return reply;
    linkFlag = false;
    if (messageFirst) {
        commLink::ReportLost(state, failure);
        LinkLost();
    } else {
        LinkLost();
        commLink::ReportLost(state, failure);
    }
    return {};
}

commLink::ConsoleLink WindowLink() {
    commLink::ConsoleLink link =
        commLink::MakeConsoleLink(state, [](const std::string& command, std::string& reply) {
            UsbSendReceive(command, reply);
            return 0;
        });
    link.ExchangeUnderWay = ExchangeUnderWay;
    return link;
}

bool ReopenDevice() {
    if (state.UsbClosedByFailure)
        return false;
    state.UsbResult = platform::fnVeltrunicComOpen(state.UsbDeviceIndex, state.UsbHandle);
    if (state.UsbResult == 0) {
        state.UsbClosedByFailure = true;
        commLink::PortLost(state);
        return false;
    }
    return true;
}

void Connected() {
    state.UsbClosedByFailure = false;
    state.PortFailed = false;
    state.LinkOpen = true;
    commLink::Answered(state);
}

}  // namespace modVeltrunic
