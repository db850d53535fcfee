#include "modVeltrunic.h"

#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace modVeltrunic {

namespace {

linkFrame::SerialRules SerialRules(MainLink& link) {
    static const std::vector<linkFrame::CommandWait> waits = linkFrame::StandardWaits(1000);
    linkFrame::SerialRules r;
    r.waits = waits;
    r.readBroadcast = false;
    r.unsettled = &link.state.LineUnsettled;  // a stalled device's backlog is drained before the next frame
    return r;
}

// A failed exchange: the link is marked unusable before the message is shown, once per lost link.
// A port that failed is closed first: nothing more is written to it until it is reopened.
int Fail(MainLink& link, const std::string& message, const std::string& command, bool portFailed = false) {
    commLink::LinkState& state = link.state;
    if (state.LinkOpen && state.LinkType == commLink::kLinkSerial && !link.Loading)
        link.relinkPending = true;
    commLink::PollFailed(state);
    state.LinkOpen = false;
    if (portFailed)
        commLink::PortLost(state);
    commLink::ReportLost(state, message, command);
    return -1;
}

bool Relink(MainLink& link);

int SendReceiveUsb(MainLink& link, const std::string& command, std::string& reply) {
    commLink::LinkState& state = link.state;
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
        return Fail(link, "Error communication.", command);
    }
    commLink::CommandAnswered(state, command);
    return 1;
}

int SendReceiveSerial(MainLink& link, const std::string& command, std::string& reply) {
    commLink::LinkState& state = link.state;
    if (!state.LinkOpen && !Relink(link))
        return 0;
    if (state.SerialPort == nullptr)
        return Fail(link, "Communication Error! no serial control", command);
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, command, SerialRules(link));
    switch (r.status) {
        case linkFrame::ReplyStatus::Broadcast:
            reply.clear();
            return 0;
        case linkFrame::ReplyStatus::Failed:
            return Fail(link, "Communication Error! " + r.failure, command, true);
        case linkFrame::ReplyStatus::Silent:
            reply = r.text;
            return Fail(link, "No Reply to Command: " + command, command);
        default:
            break;
    }
    reply = r.text;
    if (command.rfind("SA", 0) != 0 && reply.empty())
        return Fail(link, "No Response!", command);
    commLink::CommandAnswered(state, command);
    return 0;
}

bool Relink(MainLink& link) {
    commLink::LinkState& state = link.state;
    if (state.LinkOpen || state.LinkType != commLink::kLinkSerial || !link.relinkPending)
        return state.LinkOpen;
    if (!commLink::ProbeDue(state) || !commLink::ReopenFailedPort(state) || state.SerialPort == nullptr)
        return false;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, "DN", SerialRules(link));
    if (r.status == linkFrame::ReplyStatus::Failed) {
        commLink::PortLost(state);
        return false;
    }
    // A reply of another form is no answer; after the device is found again, what it still sends
    // from before is drained too.
    state.LineUnsettled = true;
    if (!r.answered() || r.text.find(kModelTag) == std::string::npos)
        return false;
    // Identified again: the loss stays reported until the poll has a full cycle answered.
    link.relinkPending = false;
    state.LinkOpen = true;
    return true;
}
}  // namespace

bool Reidentify(MainLink& link) {
    if (link.exchangeUnderWay)
        return link.state.LinkOpen;
    ReentryScope scope(link.exchangeUnderWay);
    return Relink(link);
}

void LinkLostAtRunTime(MainLink& link, const std::string& message, bool reported) {
    commLink::LinkState& state = link.state;
    if (reported)
        state.LossReported = true;
    if (state.LinkType == commLink::kLinkUsb)
        state.UsbClosedByFailure = true;  // nothing goes out until the device choice opens it again
    Fail(link, message, "", state.LinkType == commLink::kLinkSerial);
}

void ForgetLostLink(MainLink& link) {
    link.relinkPending = false;
    link.state.PollFailing = false;
}

int SendReceive(MainLink& link, const std::string& command, std::string& reply) {
    if (link.exchangeUnderWay)
        return 0;
    ReentryScope scope(link.exchangeUnderWay);
    const std::string clean = commandText::RemoveControlCharacters(command);
    return link.state.LinkType == commLink::kLinkUsb ? SendReceiveUsb(link, clean, reply)
                                                     : SendReceiveSerial(link, clean, reply);
}

commLink::ConsoleLink Link(MainLink& link) {
    return commLink::MakeConsoleLink(
        link.state,
        [&link](const std::string& command, std::string& reply) { return SendReceive(link, command, reply); },
        [&link] { return link.exchangeUnderWay; });
}

}  // namespace modVeltrunic
