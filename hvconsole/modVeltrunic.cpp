#include "modVeltrunic.h"

#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "common/link/UsbDevices.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace modVeltrunic {

namespace {

linkFrame::SerialRules SerialRules(bool& unsettled) {
    linkFrame::SerialRules r;
    r.waits = linkFrame::StandardWaits(1000);
    r.readBroadcast = false;
    r.unsettled = &unsettled;
    return r;
}

// A failed exchange: the link is marked unusable before the message is shown, once per lost link.
// A port that failed is closed first: nothing more is written to it until it is reopened.
int Fail(MainLink& link, const std::string& message, const std::string& command, bool portFailed = false) {
    commLink::LinkState& state = link.state;
    if (state.LinkOpen && !link.Loading)
        link.relinkPending = true;
    commLink::PollFailed(state);
    state.LinkOpen = false;
    if (portFailed)
        commLink::PortLost(state);
    commLink::ReportLost(state, message, command);
    return -1;
}

bool Relink(MainLink& link, std::optional<usbDevices::ProbeWaits>* probeWaits = nullptr);

// Nothing more goes to a device whose exchange failed until it is opened again.
void CloseUsbDevice(commLink::LinkState& state) {
    platform::fnVeltrunicComClose(state.UsbHandle);
    state.UsbClosedByFailure = true;
}

int SendReceiveUsb(MainLink& link, const std::string& command, std::string& reply) {
    commLink::LinkState& state = link.state;
    if (state.UsbClosedByFailure && !Relink(link))
        return 0;
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, command);
    if (r.status == linkFrame::ReplyStatus::TooLong)
        return -1;
    state.UsbResult = r.libraryResult;
    reply = r.text;
    if (!r.answered() || reply.empty()) {
        CloseUsbDevice(state);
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
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, command, link.serialRules);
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

// The serial port that failed opened again and the device asked for its name.
bool IdentifySerial(MainLink& link) {
    commLink::LinkState& state = link.state;
    if (!commLink::ReopenFailedPort(state) || state.SerialPort == nullptr)
        return false;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, "DN", link.serialRules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        commLink::PortLost(state);
        return false;
    }
    // A reply of another form is no answer; after the device is found again, what it still sends
    // from before is drained too.
    state.LineUnsettled = true;
    return r.answered() && r.text.find(kModelTag) != std::string::npos;
}

// The USB device the device choice opened, opened again and asked for its name; a device that does
// not answer as this model is closed again.
bool IdentifyUsb(MainLink& link) {
    commLink::LinkState& state = link.state;
    if (state.UsbClosedByFailure && !usbDevices::ReopenChosenDevice(state))
        return false;
    platform::fnVeltrunicComFlush(state.UsbHandle);
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, "DN");
    state.UsbResult = r.libraryResult;
    if (r.answered() && r.text.find(kModelTag) != std::string::npos)
        return true;
    CloseUsbDevice(state);
    return false;
}

bool Relink(MainLink& link, std::optional<usbDevices::ProbeWaits>* probeWaits) {
    commLink::LinkState& state = link.state;
    const bool usb = state.LinkType == commLink::kLinkUsb;
    if (state.LinkOpen && !(usb && state.UsbClosedByFailure))
        return true;
    if (!(usb || state.LinkType == commLink::kLinkSerial) || !link.relinkPending)
        return false;
    if (!commLink::ProbeDue(state))
        return false;
    if (usb && probeWaits != nullptr)
        probeWaits->emplace(kProbeTimeoutMs, kUsbTimeoutMs);
    if (!(usb ? IdentifyUsb(link) : IdentifySerial(link)))
        return false;
    // Identified again: the loss stays reported until the poll has a full cycle answered.
    link.relinkPending = false;
    state.LinkOpen = true;
    return true;
}
}  // namespace

MainLink::MainLink() : serialRules(SerialRules(state.LineUnsettled)), exchange(SendReceiveSerial) {}

void SetLinkType(MainLink& link, int linkType) {
    commLink::SetLinkType(link.state, linkType);
    link.exchange = linkType == commLink::kLinkUsb ? SendReceiveUsb : SendReceiveSerial;
}

bool Reidentify(MainLink& link, std::optional<usbDevices::ProbeWaits>& probeWaits) {
    if (link.exchangeUnderWay)
        return link.state.LinkOpen;
    ReentryScope scope(link.exchangeUnderWay);
    return Relink(link, &probeWaits);
}

void LinkLostAtRunTime(MainLink& link, const std::string& message, bool reported) {
    commLink::LinkState& state = link.state;
    if (reported)
        state.LossReported = true;
    if (state.LinkType == commLink::kLinkUsb)
        state.UsbClosedByFailure = true;  // nothing goes out until the poll's probe opens it again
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
    return link.exchange(link, clean, reply);
}

commLink::ConsoleLink Link(MainLink& link) {
    return commLink::MakeConsoleLink(
        link.state,
        [&link](const std::string& command, std::string& reply) { return SendReceive(link, command, reply); },
        [&link] { return link.exchangeUnderWay; });
}

}  // namespace modVeltrunic
