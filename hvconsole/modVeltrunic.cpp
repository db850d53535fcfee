#include "modVeltrunic.h"

#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace modVeltrunic {

commLink::LinkState state;
bool Loading = false;

namespace {
bool exchangeUnderWay = false;
// A serial link that was usable after the main window's load and then failed: the poll ticks try to
// take it back.
bool relinkPending = false;

const linkFrame::SerialRules& SerialRules() {
    static const linkFrame::SerialRules rules = [] {
        linkFrame::SerialRules r;
        r.waits = linkFrame::StandardWaits(1000);
        r.readBroadcast = false;
        r.unsettled = &state.LineUnsettled;  // a stalled device's backlog is drained before the next frame
        return r;
    }();
    return rules;
}

// A failed exchange: the link is marked unusable before the message is shown, once per lost link.
// A port that failed is closed first: nothing more is written to it until it is reopened.
int Fail(const std::string& message, const std::string& command, bool portFailed = false) {
    if (state.LinkOpen && state.LinkType == commLink::kLinkSerial && !Loading)
        relinkPending = true;
    commLink::PollFailed(state);
    state.LinkOpen = false;
    if (portFailed)
        commLink::PortLost(state);
    commLink::ReportLost(state, message, command);
    return -1;
}

bool Relink();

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
        return Fail("Error communication.", command);
    }
    commLink::CommandAnswered(state, command);
    return 1;
}

int SendReceiveSerial(const std::string& command, std::string& reply) {
    if (!state.LinkOpen && !Relink())
        return 0;
    if (state.SerialPort == nullptr)
        return Fail("Communication Error! no serial control", command);
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, command, SerialRules());
    switch (r.status) {
        case linkFrame::ReplyStatus::Broadcast:
            reply.clear();
            return 0;
        case linkFrame::ReplyStatus::Failed:
            return Fail("Communication Error! " + r.failure, command, true);
        case linkFrame::ReplyStatus::Silent:
            reply = r.text;
            return Fail("No Reply to Command: " + command, command);
        default:
            break;
    }
    reply = r.text;
    if (command.rfind("SA", 0) != 0 && reply.empty())
        return Fail("No Response!", command);
    commLink::CommandAnswered(state, command);
    return 0;
}

bool Relink() {
    if (state.LinkOpen || state.LinkType != commLink::kLinkSerial || !relinkPending)
        return state.LinkOpen;
    if (!commLink::ProbeDue(state) || !commLink::ReopenFailedPort(state) || state.SerialPort == nullptr)
        return false;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, "DN", SerialRules());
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
    relinkPending = false;
    state.LinkOpen = true;
    return true;
}
}  // namespace

bool Reidentify() {
    if (exchangeUnderWay)
        return state.LinkOpen;
    ReentryScope scope(exchangeUnderWay);
    return Relink();
}

void LinkLostAtRunTime(const std::string& message, bool reported) {
    if (reported)
        state.LossReported = true;
    if (state.LinkType == commLink::kLinkUsb)
        state.UsbClosedByFailure = true;  // nothing goes out until the device choice opens it again
    Fail(message, "", state.LinkType == commLink::kLinkSerial);
}

void ForgetLostLink() {
    relinkPending = false;
    state.PollFailing = false;
}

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
    return commLink::MakeConsoleLink(state, SendReceive, ExchangeUnderWay);
}

}  // namespace modVeltrunic
