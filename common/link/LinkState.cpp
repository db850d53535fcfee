#include "LinkState.h"

#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace commLink {

namespace {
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

void LinkState::SetLinkType(int linkType) {
    static constexpr LinkTransport kSerial{true, true, false, false};
    static constexpr LinkTransport kUsb{false, false, true, true};
    static constexpr LinkTransport kEthernet{false, false, false, false};
    linkType_ = linkType;
    transport_ = linkType == kLinkSerial ? kSerial : linkType == kLinkUsb ? kUsb : kEthernet;
}

void LinkState::OpenPort() {
    if (!open_ || !transport_.windowsSharePort || SerialPort == nullptr || SerialPort->PortOpen())
        return;
    SerialPort->setPortOpen(true);
    if (!SerialPort->PortOpen())
        SerialPort->setPortOpen(true);
}

void LinkState::ClosePort() {
    if (open_ && transport_.windowsSharePort && SerialPort != nullptr && SerialPort->PortOpen())
        SerialPort->setPortOpen(false);
}

void LinkState::ReleasePort() {
    if (transport_.windowsSharePort)
        CloseQuietly(SerialPort);
}

void LinkState::ConfigurePort() {
    if (SerialPort == nullptr)
        throw platform::ControlError("no serial control");
    SetUpPort(*SerialPort, SerialPortNumber, SerialBaud);
}

void LinkState::PortLost() {
    if (transport_.usbHandle && !closedByFailure_)
        platform::fnVeltrunicComClose(UsbHandle);
    ReopenFailed();
}

void LinkState::ReopenFailed() {
    open_ = false;
    closedByFailure_ = true;
    lastReopenMs_ = platform::MonotonicMs();
    CloseQuietly(SerialPort);
}

void LinkState::PortFailed(const std::string& description) {
    PortLost();
    ReportLost("Communication Error! " + description);
}

bool LinkState::ReopenFailedPort() {
    if (!closedByFailure_)
        return true;
    if (!SecondGone(lastReopenMs_))
        return false;
    if (SerialPort == nullptr)
        return false;
    try {
        if (!SerialPort->PortOpen())
            SetUpPort(*SerialPort, SerialPortNumber, SerialBaud);
    } catch (const platform::ControlError&) {
        return false;
    }
    closedByFailure_ = false;
    return true;
}

bool LinkState::ReportLost(const std::string& message) {
    answeredTicks_ = 0;
    if (lossReported_)
        return false;
    lossReported_ = true;
    if (platform::MessageOpen())
        return false;
    platform::MsgBox(message);
    return true;
}

bool LinkState::ReportLost(const std::string& message, const std::string& command) {
    if (!lossReported_)
        lostCommand_ = command;
    return ReportLost(message);
}

void LinkState::CommandAnswered(const std::string& command) {
    if (lossReported_ && !lostCommand_.empty() && command == lostCommand_)
        Answered();
}

void LinkState::Answered() {
    lossReported_ = false;
    pollFailing_ = false;
    answeredTicks_ = 0;
    lostCommand_.clear();
}

void LinkState::PollFailed() {
    pollFailing_ = true;
    answeredTicks_ = 0;
    lastProbeMs_ = platform::MonotonicMs();
}

bool LinkState::ProbeDue() {
    return !pollFailing_ || SecondGone(lastProbeMs_);
}

void LinkState::PollTickAnswered(int ticksPerCycle) {
    pollFailing_ = false;
    if (!lossReported_)
        return;
    if (++answeredTicks_ >= ticksPerCycle)
        Answered();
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
