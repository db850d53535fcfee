#include "modVeltrunic.h"

#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "common/link/SetupLink.h"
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

// What a failed exchange did to the port beside marking the link unusable.
enum class PortAfter { Kept, Lost };

// The link failed: marked unusable (the poll's boxes show it), and taken back later by the poll's
// probe when it was usable after the load. A port or device that failed is closed: nothing more is
// written to it until it is reopened.
void MarkFailed(MainLink& link, PortAfter port) {
    commLink::LinkState& state = link.state;
    if (state.Open() && !link.Loading)
        link.relinkPending = true;
    state.PollFailed();
    state.ExchangeFailed();
    if (port == PortAfter::Lost)
        state.PortLost();
}

// A failed exchange: the link is marked unusable before the message is shown, once per lost link.
int Fail(MainLink& link, const std::string& message, const std::string& command,
         PortAfter port = PortAfter::Kept) {
    MarkFailed(link, port);
    link.state.ReportLost(message, command);
    return -1;
}

bool Relink(MainLink& link, std::optional<usbDevices::ProbeWaits>* probeWaits = nullptr);

// The link is lost and was not taken back: nothing goes out.
int NothingSent(MainLink& link) {
    link.nothingSent = true;
    return 0;
}

int SendReceiveUsb(MainLink& link, const std::string& command, std::string& reply) {
    commLink::LinkState& state = link.state;
    if (state.PortClosedByFailure() && !Relink(link))
        return NothingSent(link);
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, command);
    if (r.status == linkFrame::ReplyStatus::TooLong)
        return -1;
    state.UsbResult = r.libraryResult;
    reply = r.text;
    if (!r.answered() || reply.empty())
        return Fail(link, "Error communication.", command, PortAfter::Lost);
    state.CommandAnswered(command);
    return 1;
}

int SendReceiveSerial(MainLink& link, const std::string& command, std::string& reply) {
    commLink::LinkState& state = link.state;
    if (!state.Open() && !Relink(link))
        return NothingSent(link);
    if (state.SerialPort == nullptr)
        return Fail(link, "Communication Error! no serial control", command);
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, command, link.serialRules);
    switch (r.status) {
        case linkFrame::ReplyStatus::Broadcast:
            reply.clear();
            return 0;
        case linkFrame::ReplyStatus::Failed:
            return Fail(link, "Communication Error! " + r.failure, command, PortAfter::Lost);
        case linkFrame::ReplyStatus::Silent:
            reply = r.text;
            return Fail(link, "No Reply to Command: " + command, command);
        default:
            break;
    }
    reply = r.text;
    if (command.rfind("SA", 0) != 0 && reply.empty())
        return Fail(link, "No Response!", command);
    state.CommandAnswered(command);
    return 0;
}

// The serial port that failed opened again and the device asked for its name.
bool IdentifySerial(MainLink& link) {
    commLink::LinkState& state = link.state;
    if (!state.ReopenFailedPort() || state.SerialPort == nullptr)
        return false;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, "DN", link.serialRules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        state.PortLost();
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
    if (state.PortClosedByFailure() && !usbDevices::ReopenChosenDevice(state))
        return false;
    platform::fnVeltrunicComFlush(state.UsbHandle);
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, "DN");
    state.UsbResult = r.libraryResult;
    if (r.answered() && r.text.find(kModelTag) != std::string::npos)
        return true;
    state.PortLost();
    return false;
}

bool Relink(MainLink& link, std::optional<usbDevices::ProbeWaits>* probeWaits) {
    commLink::LinkState& state = link.state;
    const bool usb = state.LinkType() == commLink::kLinkUsb;
    if (state.Open() && !(usb && state.PortClosedByFailure()))
        return true;
    if (!(usb || state.LinkType() == commLink::kLinkSerial) || !link.relinkPending)
        return false;
    if (!state.ProbeDue())
        return false;
    if (usb && probeWaits != nullptr)
        probeWaits->emplace();
    if (!(usb ? IdentifyUsb(link) : IdentifySerial(link)))
        return false;
    // Identified again: the loss stays reported until the poll has a full cycle answered.
    link.relinkPending = false;
    state.DeviceIdentified();
    return true;
}

// A poll tick's probe: the link taken back as an exchange would, the short waits left for the tick.
bool Reidentify(MainLink& link, std::optional<usbDevices::ProbeWaits>& probeWaits) {
    if (link.exchangeUnderWay)
        return link.state.Open();
    ReentryScope scope(link.exchangeUnderWay);
    return Relink(link, &probeWaits);
}
}  // namespace

MainLink::MainLink() : serialRules(SerialRules(state.LineUnsettled)), exchange(SendReceiveSerial) {}

void SetLinkType(MainLink& link, int linkType) {
    link.state.SetLinkType(linkType);
    link.exchange = linkType == commLink::kLinkUsb ? SendReceiveUsb : SendReceiveSerial;
}

bool TakeBackAfterLoader(MainLink& link, std::string& failure) {
    const bool wasOpen = link.state.Open();
    if (link.state.TakeBackFromLoader(failure))
        return true;
    if (wasOpen && !link.Loading)
        link.relinkPending = true;
    MarkFailed(link, PortAfter::Kept);
    return false;
}

void ForgetLostLink(MainLink& link) {
    link.relinkPending = false;
    link.state.PollStopped();
}

int SendReceive(MainLink& link, const std::string& command, std::string& reply) {
    if (link.exchangeUnderWay)
        return 0;
    ReentryScope scope(link.exchangeUnderWay);
    link.nothingSent = false;
    const std::string clean = commandText::RemoveControlCharacters(command);
    return link.exchange(link, clean, reply);
}

commLink::ConsoleLink Link(MainLink& link) {
    const commLink::ConsoleLink handle = commLink::MakeConsoleLink(
        link.state,
        [&link](const std::string& command, std::string& reply) { return SendReceive(link, command, reply); },
        [&link] { return link.exchangeUnderWay; });
    return handle.WithProbe(
        [&link](std::optional<usbDevices::ProbeWaits>& waits) { return Reidentify(link, waits); });
}

}  // namespace modVeltrunic
