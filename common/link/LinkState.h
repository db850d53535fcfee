// The link state of a console and the serial port routines that work on it.
#pragma once

#include <string>

#include "platform/SerialControl.h"
#include "platform/VeltrunicCom.h"

namespace commLink {

constexpr int kLinkUsb = 1;
constexpr int kLinkSerial = 2;
constexpr int kLinkEthernet = 3;

// What the windows sharing a link need to know of its transport; one for each transport, set with the
// link's type when the link opens (SetLinkType). A link not yet opened has none of these.
struct LinkTransport {
    // Each frame carries the device address: a window shows it and may change it, puts back the
    // console's address as it closes, and the terminal echoes ">@", the address and the command.
    bool framesCarryAddress = false;
    // The windows share the console's port: a window takes it as it opens and hands it back as it closes.
    bool windowsSharePort = false;
    // A failed exchange closes the link (the device handle), not only marks it unusable.
    bool failureClosesLink = false;
};

struct LinkState {
    bool LinkOpen = false;    // the link is usable
    int LinkType = 0;         // kLinkUsb, kLinkSerial, kLinkEthernet (SetLinkType)
    LinkTransport Transport;  // what LinkType means for the windows (SetLinkType)
    std::string SerialBaud = "9600";
    std::string DeviceAddress = "01";  // "00" addresses every device
    int SerialPortNumber = 1;
    platform::SerialControl* SerialPort = nullptr;  // the main window's serial control
    platform::UsbHandleT UsbHandle = 0;
    int UsbDeviceIndex = 0;  // the USB library's index of the device opened last
    std::string UsbProduct;  // its product string when it was opened (usbDevices::OpenDevice)
    bool UsbClosedByFailure =
        false;  // a failed exchange closed the device; nothing goes out until it reopens
    int UsbResult = 0;
    int FirmwareVersion = 0;
    std::string GuiVersion;
    std::string ModelName;
    std::string CodeSpaceLines;
    // A run-time failure closed the port (PortLost); only ReopenFailedPort opens it again.
    bool PortFailed = false;
    long long LastReopenMs = -1;  // when ReopenFailedPort last tried
    // The lost link's message was shown and no full poll cycle has been answered since (ReportLost,
    // PollTickAnswered). A device that is identified again but fails a query stays reported.
    bool LossReported = false;
    // A poll query or the whole device failed and no poll tick has been answered in full since: the
    // poll only probes, at most once a second (PollFailed, ProbeDue).
    bool PollFailing = false;
    long long LastProbeMs = -1;  // when the poll last failed or a probe last began
    int AnsweredTicks = 0;       // poll ticks answered in full since the last failure
    std::string LostCommand;     // the command whose failure was reported (ReportLost, CommandAnswered)
    // The device may still send late replies on the serial line: the next frame first drains it
    // (linkFrame::SerialRules::unsettled).
    bool LineUnsettled = false;
};

// The link opens as `linkType` (kLinkUsb, kLinkSerial, kLinkEthernet): LinkType and its Transport set.
void SetLinkType(LinkState& link, int linkType);

// Open the port of SerialPort when the link is usable, its windows share the port and it is closed (a
// second try when it still reads closed). Failures of the control reach the caller as ControlError.
void OpenPort(LinkState& link);
// Close the port of SerialPort when the link is usable, its windows share the port and it is open.
void ClosePort(LinkState& link);
// Hand a child window's port back as the window closes: close it when it is open on a link whose windows
// share the port, also when a failed exchange has marked the link unusable on the way. A port that is
// gone counts as closed.
void ReleasePort(LinkState& link);
// Set SerialPort up from SerialBaud and SerialPortNumber and open it.
void ConfigurePort(LinkState& link);

// A run-time failure of the port (write or read error, device gone): the port is closed (a failure to
// close counts as closed), the link marked unusable and the port failed. Nothing more is written to it.
void PortLost(LinkState& link);
// A port failed in a window at run time: PortLost, and the loss reported once across the windows sharing
// the link, as "Communication Error! " and the control's description.
void PortFailed(LinkState& link, const std::string& description);
// Opens a port that PortLost closed, without a message and at most once a second (kReopenEveryMs): true
// when the port is open again. The link stays unusable until the caller has re-identified the device
// and set LinkOpen. True at once for a port that did not fail.
constexpr long long kReopenEveryMs = 1000;
bool ReopenFailedPort(LinkState& link);

// One message per lost link, across every window that shares this state: shows `message` when it is
// the first report since a full poll cycle was last answered and no other message box of the program
// is open. True when it was shown. Every failure starts the count of answered ticks again.
bool ReportLost(LinkState& link, const std::string& message);
// The same for a failed exchange of `command`: the report names the command that failed.
bool ReportLost(LinkState& link, const std::string& message, const std::string& command);
// An exchange of `command` was answered: when it is the command whose failure was reported (a user
// asking again what failed), the next loss is reported again. Any other answer, a re-identification
// among them, leaves the loss reported.
void CommandAnswered(LinkState& link, const std::string& command);
// A new start linked the device (a device choice, a connect): the next loss is reported again.
void Answered(LinkState& link);

// The one rule of every console's poll on a failing link. A query of the poll (or the whole device)
// failed: from now on the poll only probes, the first a second after this failure.
void PollFailed(LinkState& link);
// True when the poll may run now: always while nothing failed; after a failure once a second
// (kReopenEveryMs), and the probe's time counts from now. Between probes the window sends nothing.
bool ProbeDue(LinkState& link);
// A poll tick was answered in full: the poll runs at its own rate again, and once `ticksPerCycle`
// ticks in a row have been answered (every query of the poll) the next loss is reported again.
void PollTickAnswered(LinkState& link, int ticksPerCycle);

// The one port set-up: receive threshold 1, input length 1, "<baud>,N,8,1", DTR off, the port number,
// then open. Failures of the control reach the caller as platform::ControlError.
void SetUpPort(platform::SerialControl& port, int portNumber, const std::string& baud);

}  // namespace commLink
