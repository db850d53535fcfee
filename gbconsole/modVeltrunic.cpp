/*
 * Carries the ZRN-GB console's commands over USB and keeps the link state in step with what became
 * of them. UsbSendReceive makes the exchange; a Direct link calls it as it is, a Checked link goes
 * through CheckedExchange, which adds the guard against nested exchanges and the failure report.
 * After a lost link nothing more is sent until Connected or Reidentify marks the port reopened.
 */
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
    s.SetLinkType(commLink::kLinkUsb);
    s.UsbHandle = 1;
    s.ModelName = "ZRN-GB";
    s.CodeSpaceLines = "1275";
    return s;
}

int UsbSendReceive(commLink::LinkState& state, const std::string& command, std::string& reply) {
    const std::string clean = commandText::RemoveControlCharacters(command);
    // The length is measured after the cleaning, so control characters do not count towards the
    // block: 64 letters and a carriage return still go out.
    if (clean.size() > linkFrame::kUsbBlock)
        return -1;
    if (state.PortClosedByFailure()) {
        reply.clear();
        return -2;
    }
    linkFrame::UsbRules rules;
    rules.stripPrefix = false;  // the ZRN-GB's replies carry no address prefix
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, clean, rules);
    state.UsbResult = r.libraryResult;
    if (r.status != linkFrame::ReplyStatus::Answered) {
        state.PortLost();
        reply.clear();
        return -2;
    }
    reply = r.text;
    return 1;
}

bool ReopenDevice(commLink::LinkState& state) {
    // A link lost by a failed exchange is not taken back here; Reidentify does that, with its
    // check of the identity.
    if (state.PortClosedByFailure())
        return false;
    state.UsbResult = platform::fnVeltrunicComOpen(state.UsbDeviceIndex, state.UsbHandle);
    if (state.UsbResult == 0) {
        state.ReopenFailed();
        return false;
    }
    return true;
}

bool Reidentify(commLink::LinkState& state, const std::string& identity) {
    if (!state.PortClosedByFailure())
        return false;
    state.UsbResult = platform::fnVeltrunicComOpen(state.UsbDeviceIndex, state.UsbHandle);
    if (state.UsbResult == 0)
        return false;
    // Must come before the "ID" exchange: while the state still says closed by failure,
    // UsbSendReceive returns -2 without sending.
    state.PortReopened();
    std::string id;
    if (UsbSendReceive(state, "ID", id) < 0)
        return false;  // closed again by the failed exchange
    if (id != identity) {
        state.PortLost();
        return false;
    }
    state.DeviceIdentified();
    return true;
}

void Connected(commLink::LinkState& state) {
    state.PortReopened();
    state.Linked();
    state.Answered();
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
    // Held until the return, so a timer tick that runs while the message box is open gets 0 and
    // sends nothing.
    ReentryScope busy(exchangeUnderWay_);
    if (state.PortClosedByFailure()) {
        // Another window (or a direct exchange) lost the link: nothing goes out, one message in all.
        state.ReportLost(kLostMessage, command);
        return -2;
    }
    std::string failure = kLostMessage;
    bool failed = false;
    try {
        const int result = UsbSendReceive(state, command, reply);
        // An empty reply counts as a failure unless the command begins with "SA"; rfind from
        // position 0 tests just the beginning.
        failed = result < 0 || (reply.empty() && command.rfind("SA", 0) != 0);
    } catch (const std::exception& e) {
        failed = true;
        failure = std::string("Communication Error! ") + e.what();
    }
    if (!failed) {
        state.CommandAnswered(command);
        return 1;
    }
    reply.clear();
    state.PollFailed();
    if (messageFirst) {
        state.ReportLost(failure, command);
        state.PortLost();
    } else {
        state.PortLost();
        state.ReportLost(failure, command);
    }
    return -2;
}

std::string SendReceive(const commLink::ConsoleLink& link, bool& linkFlag, const std::string& command) {
    if (!linkFlag)
        return {};
    std::string reply;
    // A result of 0, another exchange being under way, is no failure: the flag stays set and the
    // caller gets an empty reply.
    if (link.SendReceive(command, reply) < 0) {
        linkFlag = false;
        return {};
    }
    return reply;
}

}  // namespace modVeltrunic
