/*
 * Keeps two separate facts about a console's link: whether it is usable (open_) and whether a
 * failure closed its port (closedByFailure_). ReopenFailedPort clears only the second; the link
 * becomes usable once the device is identified or linked, or the user starts anew. Beside them run
 * the record of a reported loss, which holds back further messages until Answered ends it, and the
 * clock that spaces a failing poll's probes.
 */
#include "LinkState.h"

#include "common/link/UsbDevices.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace commLink {

namespace {
// True when a second has passed since `last` (or it never was), and `last` becomes now.
bool SecondGone(long long& last) {
    // The stamp changes only on true. With last 5000, a now of 5999 gives false and 6000 gives
    // true; a negative last passes at once.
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
// Sets a port up again that is closed (an open one is left as it is): false when there is none or it
// cannot be opened.
bool SetUpIfClosed(platform::SerialControl* port, int portNumber, const std::string& baud) {
    if (port == nullptr)
        return false;
    try {
        if (!port->PortOpen())
            SetUpPort(*port, portNumber, baud);
    } catch (const platform::ControlError&) {
        return false;
    }
    return true;
}
}  // namespace

void LinkState::SetLinkType(int linkType) {
    static constexpr LinkTransport kSerial{true, true, false, false, true};
    static constexpr LinkTransport kUsb{false, false, true, true, false};
    static constexpr LinkTransport kEthernet{false, false, false, false, false};
    linkType_ = linkType;
    // A type that is none of the three constants gets the Ethernet row, in which every field is
    // false.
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
    // Tested before ReopenFailed sets closedByFailure_, so that a second failure does not close
    // the same handle twice.
    if (transport_.usbHandle && !closedByFailure_)
        platform::fnVeltrunicComClose(UsbHandle);
    ReopenFailed();
}

void LinkState::ReopenFailed() {
    open_ = false;
    closedByFailure_ = true;
    // Counts as a try, so ReopenFailedPort makes its first attempt no sooner than a second after
    // the failure.
    lastReopenMs_ = platform::MonotonicMs();
    CloseQuietly(SerialPort);
}

void LinkState::PortFailed(const std::string& description) {
    // The link is marked closed before the message is shown, so code that runs while the box is up
    // finds it unusable.
    PortLost();
    ReportLost("Communication Error! " + description);
}

bool LinkState::ReopenPort() {
    return ReopenOwnPort ? ReopenOwnPort() : SetUpIfClosed(SerialPort, SerialPortNumber, SerialBaud);
}

bool LinkState::ReopenFailedPort() {
    if (!closedByFailure_)
        return true;
    // SecondGone comes first and uses up the second even when ReopenPort then fails, so failed
    // tries are spaced too.
    if (!SecondGone(lastReopenMs_) || !ReopenPort())
        return false;
    closedByFailure_ = false;
    return true;
}

void LinkState::HandToLoader() {
    if (transport_.usbHandle)
        platform::fnVeltrunicComClose(UsbHandle);
    else
        ClosePort();
}

bool LinkState::TakeBackFromLoader(std::string& failure) {
    if (!transport_.usbHandle) {
        try {
            OpenPort();
            return true;
        } catch (const platform::ControlError& e) {
            failure = std::string("Communication Error! ") + e.what();
        }
    } else if (usbDevices::OpenDevice(UsbDeviceIndex, *this)) {
        usbDevices::RecordHandle(UsbDeviceIndex, UsbHandle);
        return true;
    } else {
        failure = "Error opening device. Reset hardware and try again.";
    }
    ReopenFailed();
    return false;
}

void LinkState::CloseAtUnload() {
    if (transport_.usbHandle) {
        if (open_)
            platform::fnVeltrunicComClose(UsbHandle);
        return;
    }
    CloseQuietly(SerialPort);
    open_ = false;
}

bool LinkState::NewStartByUser() {
    if (open_ && !closedByFailure_)
        return true;
    if (closedByFailure_) {
        // Both flags change only after the reopening has worked. A link merely marked unusable
        // skips this step and is taken as usable without asking the device.
        const bool reopened = transport_.usbHandle ? usbDevices::ReopenChosenDevice(*this) : ReopenPort();
        if (!reopened)
            return false;
        closedByFailure_ = false;
    }
    open_ = true;
    Answered();
    return true;
}

std::string LinkState::Where() const {
    if (transport_.usbHandle)
        return "USB";
    if (linkType_ == kLinkEthernet)
        return "TCP/IP " + SocketPeer;
    return "COM" + std::to_string(SerialPortNumber) + ", address " + DeviceAddress;
}

bool LinkState::ReportLost(const std::string& message) {
    answeredTicks_ = 0;
    if (lossReported_)
        return false;
    // Set before the box opens, so a failure during it shows no second one; a loss kept silent by
    // another open box also counts as reported.
    lossReported_ = true;
    if (platform::MessageOpen())
        return false;
    platform::MsgBox(message);
    return true;
}

bool LinkState::ReportLost(const std::string& message, const std::string& command) {
    // Must run before ReportLost sets the flag; later failures then do not replace the first
    // command.
    if (!lossReported_)
        lostCommand_ = command;
    return ReportLost(message);
}

void LinkState::CommandAnswered(const std::string& command) {
    // With "A" and "B" failing, an answer to "A" leaves the loss standing and one to "B" ends it,
    // whichever of them was reported.
    const bool lastQuery = failingQueries_.erase(command) > 0 && failingQueries_.empty();
    if (!lossReported_ || !failingQueries_.empty())
        return;
    if (lastQuery || (!lostCommand_.empty() && command == lostCommand_))
        Answered();
}

void LinkState::PollQueryFailed(const std::string& command) {
    if (!command.empty())
        failingQueries_.insert(command);
}

void LinkState::Answered() {
    lossReported_ = false;
    pollFailing_ = false;
    answeredTicks_ = 0;
    lostCommand_.clear();
    failingQueries_.clear();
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
    if (!lossReported_ || !failingQueries_.empty())
        return;
    // With ticksPerCycle 4, three answered ticks and then a reported failure start the count at 0
    // again; the fourth in a row ends the loss.
    if (++answeredTicks_ >= ticksPerCycle)
        Answered();
}

void SetUpPort(platform::SerialControl& port, int portNumber, const std::string& baud) {
    port.RThreshold = 1;
    // Makes each Input return one character: ReadReply tests only c[0] but adds the whole string.
    port.InputLen = 1;
    port.setSettings(baud + ",N,8,1");
    port.setDTREnable(false);
    port.setCommPort(portNumber);
    port.setPortOpen(true);
}

}  // namespace commLink
