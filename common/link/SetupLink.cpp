#include "SetupLink.h"

#include "common/link/LinkState.h"
#include "common/link/UsbDevices.h"
#include "common/core/CommandText.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace setupLink {

bool Exchange(const commLink::ConsoleLink& link, const std::string& command, std::string& reply) {
    if (!link.link().LinkOpen) {
        platform::MsgBox("Communication Error!");
        return false;
    }
    if (link.SendReceive(command, reply) >= 0 && link.link().LinkOpen)
        return true;
    // Lost on the way: one message per lost link, the exchange's own when it showed one.
    link.link().LinkOpen = false;
    commLink::ReportLost(link.link(), "Communication Error!");
    return false;
}

bool Exchange(const commLink::ConsoleLink& link, const std::string& command) {
    std::string reply;
    return Exchange(link, command, reply);
}

bool Write(const commLink::ConsoleLink& link, const std::string& command) {
    std::string reply;
    if (!Exchange(link, command, reply))
        return false;
    if (!Refused(reply))
        return true;
    platform::MsgBox(RefusedMessage(command, reply));
    return false;
}

bool Refused(const std::string& reply) {
    return !reply.empty() && reply[0] == '?';
}

std::string RefusedMessage(const std::string& command, const std::string& reply) {
    return "The device refused \"" + commandText::Quoted(command) + "\": \"" + commandText::Quoted(reply) +
           "\". Nothing more was sent.";
}

namespace {
bool TakeAgain(commLink::LinkState& state) {
    const bool usb = state.LinkType == commLink::kLinkUsb;
    if (state.LinkOpen && !(usb && state.UsbClosedByFailure))
        return true;
    // Only a link that a failure made unusable is taken again.
    if (state.LinkType == 0 || !(state.LossReported || state.PortFailed || state.UsbClosedByFailure))
        return false;
    if (usb) {
        if (state.UsbClosedByFailure && !usbDevices::ReopenChosenDevice(state))
            return false;
        state.PortFailed = false;
    } else if (state.PortFailed) {
        state.LastReopenMs = -1;  // the user's click: at once, not at the probe's pace
        if (!commLink::ReopenFailedPort(state))
            return false;
    }
    state.LinkOpen = true;
    commLink::Answered(state);
    return true;
}
}  // namespace

bool TakeLinkForUpload(const commLink::ConsoleLink& link, const std::string& unusable) {
    if (TakeAgain(link.link()))
        return true;
    if (!unusable.empty())
        platform::MsgBox(unusable);
    return false;
}

void OpenPort(const commLink::ConsoleLink& link) {
    try {
        link.OpenPort();
    } catch (const platform::ControlError& e) {
        commLink::PortFailed(link.link(), e.what());
    }
}

void ReleasePort(const commLink::ConsoleLink& link) {
    commLink::ReleasePort(link.link());
}

}  // namespace setupLink
