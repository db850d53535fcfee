#include "LinkState.h"

#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace commLink {

namespace {
bool SerialLinkUsable(const LinkState& link) {
    return link.LinkOpen && link.Transport.windowsSharePort && link.SerialPort != nullptr;
}

// True when a second has passed since `last` (or it never was), and `last` becomes now.
bool SecondGone(long long& last) {
    const long long now = platform::MonotonicMs();
    if (last >= 0 && now - last < kReopenEveryMs)
        return false;
    last = now;
    return true;
}

// Closes the port when it is open; a port that is gone counts as closed.
void CloseQuietly(platform::SerialControl* port) {
    if (port == nullptr)
        return;
    try {
        if (port->PortOpen())
            port->setPortOpen(false);
    } catch (const platform::ControlError&) {
    }
}
}  // namespace

void SetLinkType(LinkState& link, int linkType) {
    static constexpr LinkTransport kSerial{true, true, false};
    static constexpr LinkTransport kUsb{false, false, true};
    static constexpr LinkTransport kEthernet{false, false, false};
    link.LinkType = linkType;
    link.Transport = linkType == kLinkSerial ? kSerial : linkType == kLinkUsb ? kUsb : kEthernet;
}

void OpenPort(LinkState& link) {
    if (!SerialLinkUsable(link) || link.SerialPort->PortOpen())
        return;
    link.SerialPort->setPortOpen(true);
    if (!link.SerialPort->PortOpen())
        link.SerialPort->setPortOpen(true);
}

void ClosePort(LinkState& link) {
    if (SerialLinkUsable(link) && link.SerialPort->PortOpen())
        link.SerialPort->setPortOpen(false);
}

void ReleasePort(LinkState& link) {
    if (link.Transport.windowsSharePort)
        CloseQuietly(link.SerialPort);
}

void PortLost(LinkState& link) {
    link.LinkOpen = false;
    link.PortFailed = true;
    link.LastReopenMs = platform::MonotonicMs();
    CloseQuietly(link.SerialPort);
}

bool ReopenFailedPort(LinkState& link) {
    if (!link.PortFailed)
        return true;
    if (!SecondGone(link.LastReopenMs))
        return false;
    if (link.SerialPort == nullptr)
        return false;
    try {
        if (!link.SerialPort->PortOpen())
            SetUpPort(*link.SerialPort, link.SerialPortNumber, link.SerialBaud);
    } catch (const platform::ControlError&) {
        return false;
    }
    link.PortFailed = false;
    return true;
}

void PortFailed(LinkState& link, const std::string& description) {
    PortLost(link);
    ReportLost(link, "Communication Error! " + description);
}

bool ReportLost(LinkState& link, const std::string& message) {
    link.AnsweredTicks = 0;
    if (link.LossReported)
        return false;
    link.LossReported = true;
    if (platform::MessageOpen())
        return false;
    platform::MsgBox(message);
    return true;
}

bool ReportLost(LinkState& link, const std::string& message, const std::string& command) {
    if (!link.LossReported)
        link.LostCommand = command;
    return ReportLost(link, message);
}

void CommandAnswered(LinkState& link, const std::string& command) {
    if (link.LossReported && !link.LostCommand.empty() && command == link.LostCommand)
        Answered(link);
}

void Answered(LinkState& link) {
    link.LossReported = false;
    link.PollFailing = false;
    link.AnsweredTicks = 0;
    link.LostCommand.clear();
}

void PollFailed(LinkState& link) {
    link.PollFailing = true;
    link.AnsweredTicks = 0;
    link.LastProbeMs = platform::MonotonicMs();
}

bool ProbeDue(LinkState& link) {
    return !link.PollFailing || SecondGone(link.LastProbeMs);
}

void PollTickAnswered(LinkState& link, int ticksPerCycle) {
    link.PollFailing = false;
    if (!link.LossReported)
        return;
    if (++link.AnsweredTicks >= ticksPerCycle)
        Answered(link);
}

void ConfigurePort(LinkState& link) {
    if (link.SerialPort == nullptr)
        throw platform::ControlError("no serial control");
    SetUpPort(*link.SerialPort, link.SerialPortNumber, link.SerialBaud);
}

void SetUpPort(platform::SerialControl& port, int portNumber, const std::string& baud) {
    port.RThreshold = 1;
    port.InputLen = 1;
    port.setSettings(baud + ",N,8,1");
    port.setDTREnable(false);
    port.setCommPort(portNumber);
    port.setPortOpen(true);
}

}  // namespace commLink
