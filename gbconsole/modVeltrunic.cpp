#include "modVeltrunic.h"

#include <exception>

#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace modVeltrunic {

namespace {
constexpr const char* kLostMessage = "Communication Error!";
}  // namespace

commLink::LinkState NewLinkState() {
    commLink::LinkState s;
    commLink::SetLinkType(s, commLink::kLinkUsb);
    s.UsbHandle = 1;
    s.ModelName = "ZRN-GB";
    s.CodeSpaceLines = "1275";
    return s;
}

void LinkLost(commLink::LinkState& state) {
    if (!state.UsbClosedByFailure)
        platform::fnVeltrunicComClose(state.UsbHandle);
    state.UsbClosedByFailure = true;
    commLink::PortLost(state);
}

bool LinkLostEarlier(const commLink::LinkState& state) {
    return state.UsbClosedByFailure;
}

int UsbSendReceive(commLink::LinkState& state, const std::string& command, std::string& reply) {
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
        LinkLost(state);
        reply.clear();
        return -2;
    }
    reply = r.text;
    return 1;
}

bool ReopenDevice(commLink::LinkState& state) {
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

bool Reidentify(commLink::LinkState& state, const std::string& identity) {
    if (!state.UsbClosedByFailure)
        return false;
    state.UsbResult = platform::fnVeltrunicComOpen(state.UsbDeviceIndex, state.UsbHandle);
    if (state.UsbResult == 0)
        return false;
    state.UsbClosedByFailure = false;
    state.PortFailed = false;
    std::string id;
    if (UsbSendReceive(state, "ID", id) < 0)
        return false;  // closed again by the failed exchange
    if (id != identity) {
        LinkLost(state);
        return false;
    }
    state.LinkOpen = true;
    return true;
}

void Connected(commLink::LinkState& state) {
    state.UsbClosedByFailure = false;
    state.PortFailed = false;
    state.LinkOpen = true;
    commLink::Answered(state);
}

commLink::ConsoleLink UsbLink::Direct() {
    return commLink::MakeConsoleLink(
        state,
        [this](const std::string& command, std::string& reply) {
            UsbSendReceive(state, command, reply);
            return 0;
        },
        [this] { return exchangeUnderWay_; });
}

commLink::ConsoleLink UsbLink::Checked(bool messageFirst) {
    return Direct().WithExchange([this, messageFirst](const std::string& command, std::string& reply) {
        return CheckedExchange(command, reply, messageFirst);
    });
}

int UsbLink::CheckedExchange(const std::string& command, std::string& reply, bool messageFirst) {
    reply.clear();
    if (exchangeUnderWay_)
        return 0;
    ReentryScope busy(exchangeUnderWay_);
    if (state.UsbClosedByFailure) {
        // Another window (or a direct exchange) lost the link: nothing goes out, one message in all.
        commLink::ReportLost(state, kLostMessage, command);
        return -2;
    }
    std::string failure = kLostMessage;
    bool failed = false;
    try {
        const int result = UsbSendReceive(state, command, reply);
        failed = result < 0 || (reply.empty() && command.rfind("SA", 0) != 0);
    } catch (const std::exception& e) {
        failed = true;
        failure = std::string("Communication Error! ") + e.what();
    }
    if (!failed) {
        commLink::CommandAnswered(state, command);
        return 1;
    }
    reply.clear();
    commLink::PollFailed(state);
    if (messageFirst) {
        commLink::ReportLost(state, failure, command);
        LinkLost(state);
    } else {
        LinkLost(state);
        commLink::ReportLost(state, failure, command);
    }
    return -2;
}

std::string SendReceive(const commLink::ConsoleLink& link, bool& linkFlag, const std::string& command) {
    if (!linkFlag)
        return {};
    std::string reply;
    if (link.SendReceive(command, reply) < 0) {
        linkFlag = false;
        return {};
    }
    return reply;
}

}  // namespace modVeltrunic
