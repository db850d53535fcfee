// The link state of a console and the rules that change it: every change is a method named for the
// event that causes it; the state itself is read through const accessors.
#pragma once

#include <functional>
#include <set>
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
    // The link is a USB device handle (UsbHandle): the loader is handed the device, a closing main window
    // closes it, and the device choice's device is the one opened again.
    bool usbHandle = false;
    // The link runs on SerialPort, the main window's serial control: the main window's load sets it up
    // and checks the device, and its unload closes it.
    bool serialControl = false;
};

// Opens a port that a failure closed, without a message, at most once a second (ReopenFailedPort).
constexpr long long kReopenEveryMs = 1000;

class LinkState {
  public:
    // ---- configuration: plain values the windows set and read
    std::string SerialBaud = "9600";
    std::string DeviceAddress = "01";  // "00" addresses every device
    int SerialPortNumber = 1;
    platform::SerialControl* SerialPort = nullptr;  // the main window's serial control
    platform::UsbHandleT UsbHandle = 0;
    int UsbDeviceIndex = 0;  // the USB library's index of the device opened last
    std::string UsbProduct;  // its product string when it was opened (usbDevices::OpenDevice)
    std::string SocketPeer;  // an Ethernet link's device as a message names it: "<address>:<port>"
    int UsbResult = 0;
    int FirmwareVersion = 0;
    std::string GuiVersion;
    std::string ModelName;
    std::string CodeSpaceLines;
    // The device may still send late replies on the serial line: the next frame first drains it
    // (linkFrame::SerialRules::unsettled).
    bool LineUnsettled = false;
    // A link whose port is its own, with no serial control or USB device (the Ethernet socket): opens it
    // again and checks that the device answers there, quietly; true when it does. ReopenFailedPort and
    // NewStartByUser use it in place of the serial control.
    std::function<bool()> ReopenOwnPort;

    // ---- the transport
    // The link opens as `linkType` (kLinkUsb, kLinkSerial, kLinkEthernet): its type and Transport set.
    void SetLinkType(int linkType);
    int LinkType() const { return linkType_; }  // kLinkUsb, kLinkSerial, kLinkEthernet; 0 before SetLinkType
    const LinkTransport& Transport() const { return transport_; }

    // ---- what the link is now
    bool Open() const { return open_; }  // the link is usable
    // A run-time failure closed the port, the USB device or the socket; nothing goes out on it until it is
    // opened again (ReopenFailedPort, PortReopened, NewStartByUser).
    bool PortClosedByFailure() const { return closedByFailure_; }
    // The lost link's message was shown and the loss is not over (ReportLost): a query whose failure
    // was reported has not been answered since (CommandAnswered), or, for a loss of no query, no full
    // poll cycle has been answered (PollTickAnswered). A device that is identified again but fails a
    // query stays reported.
    bool LossReported() const { return lossReported_; }
    // A poll query or the whole device failed and no poll tick has been answered in full since: the poll
    // only probes, at most once a second (PollFailed, ProbeDue).
    bool PollFailing() const { return pollFailing_; }

    // ---- the device
    // A new start linked the device: the user chose it, or the load opened its port; the load's identity
    // check follows.
    void Linked() { open_ = true; }
    // The device answered as this console's model (a load's identity check, a re-identification, a
    // connect): the link is usable.
    void DeviceIdentified() { open_ = true; }
    // An exchange failed: the link is unusable until the device is identified again.
    void ExchangeFailed() { open_ = false; }
    // No device is linked: the link closed (its window unloaded), a new start found none, or the peer is
    // not of this console's model.
    void Unlinked() { open_ = false; }

    // ---- the port (a serial control, the USB device, the socket)
    // Open the port of SerialPort when the link is usable, its windows share the port and it is closed (a
    // second try when it still reads closed). Failures of the control reach the caller as ControlError.
    void OpenPort();
    // Close the port of SerialPort when the link is usable, its windows share the port and it is open.
    void ClosePort();
    // Hand a child window's port back as the window closes: close it when it is open on a link whose
    // windows share the port, also when a failed exchange has marked the link unusable on the way. A port
    // that is gone counts as closed.
    void ReleasePort();
    // Set SerialPort up from SerialBaud and SerialPortNumber and open it.
    void ConfigurePort();
    // A run-time failure of the port, the USB device or the socket (write or read error, device gone):
    // the link is marked unusable and closed by failure; a serial port is closed (a failure to close
    // counts as closed), a USB device too (once: a handle a failure closed is not closed again). Nothing
    // more is written to it.
    void PortLost();
    // The port or USB device could not be opened again (after a loader job, at a user's new start): the
    // link is marked unusable and closed by failure, as by PortLost; what is closed is not closed again.
    void ReopenFailed();
    // A port failed in a window at run time: PortLost, and the loss reported once across the windows
    // sharing the link, as "Communication Error! " and the control's description.
    void PortFailed(const std::string& description);
    // Opens a serial port that PortLost closed (or the link's own port: ReopenOwnPort), without a message
    // and at most once a second (kReopenEveryMs): true when the port is open again. The link stays
    // unusable until the caller has re-identified the device (DeviceIdentified). True at once for a port
    // that did not fail.
    bool ReopenFailedPort();
    // The port, USB device or socket was opened anew: no failure of an earlier one holds for it.
    void PortReopened() { closedByFailure_ = false; }

    // ---- hand-overs
    // A loader job takes the link: the USB device is closed whatever the link's state (the loader opens
    // it itself), the serial port while the link is usable and its windows share it (ClosePort).
    void HandToLoader();
    // The job is over, also one that failed half-way: the serial port (OpenPort) or the USB device the
    // device choice opened is opened again. False when it cannot be: the link is then unusable and closed
    // by failure (ReopenFailed), and `failure` holds the message for the loss.
    bool TakeBackFromLoader(std::string& failure);
    // The main window closes (its unload, or a peer it refused): the USB device is closed while the link
    // is usable, the serial control closed and the link unlinked.
    void CloseAtUnload();
    // A user's Upload (Read) is a new start of the link for that window: a link that a failed exchange
    // marked unusable or closed is taken again at once and quietly, with no wait between tries (the user
    // asked), the serial port, the USB device or the link's own port (ReopenOwnPort) opened again where a
    // failure closed it, and the next loss is reported again. True when the link is usable; false, and
    // nothing changed, when the port or device cannot be opened (the caller shows its message).
    bool NewStartByUser();
    // Where the device answers, as a message names it: "USB", "COM<n>, address <a>", or on Ethernet
    // "TCP/IP " and SocketPeer.
    std::string Where() const;
    // A loss's message naming the link: `failure` and Where() in brackets.
    std::string NamedLoss(const std::string& failure) const { return failure + " (" + Where() + ")"; }

    // ---- the lost link's one message
    // One message per lost link, across every window that shares this state: shows `message` when it is
    // the first report since a full poll cycle was last answered and no other message box of the program
    // is open. True when it was shown. Every failure starts the count of answered ticks again.
    bool ReportLost(const std::string& message);
    // The same for a failed exchange of `command`: the report names the command that failed.
    bool ReportLost(const std::string& message, const std::string& command);
    // The caller has shown the loss its own way (a click's own message, a loader result that names the
    // link's failure): it counts as the lost link's one message.
    void LossShown() { lossReported_ = true; }
    // An exchange of `command` was answered. While poll queries fail (PollQueryFailed), the loss is
    // over when the last of them is answered again; else when `command` is the one whose failure was
    // reported (a user asking again what failed). Any other answer, a re-identification or another
    // window's poll among them, leaves the loss reported.
    void CommandAnswered(const std::string& command);
    // A new start linked the device (a device choice, a connect): the next loss is reported again.
    void Answered();

    // ---- the poll on a failing link
    // A query of the poll (or the whole device) failed: from now on the poll only probes, the first a
    // second after this failure.
    void PollFailed();
    // True when the poll may run now: always while nothing failed; after a failure once a second
    // (kReopenEveryMs), and the probe's time counts from now. Between probes the window sends nothing.
    bool ProbeDue();
    // One query failed on a device that answers the others: the next probe may come at once.
    void ProbeAtOnce() { lastProbeMs_ = -1; }
    // A poll query of some window, `command`, failed: the loss lasts until it is answered again, in
    // whichever window; answered ticks of other polls do not end it.
    void PollQueryFailed(const std::string& command);
    // The poll that asked `command` stopped (its window closed) while it failed: its failure holds the
    // loss report no more, as if it had been answered.
    void PollQueryStopped(const std::string& command) { CommandAnswered(command); }
    // A poll tick was answered in full: the poll runs at its own rate again, and once `ticksPerCycle`
    // ticks in a row have been answered (every query of the poll) a loss of no query is over.
    void PollTickAnswered(int ticksPerCycle);
    // The poll stopped (its window closed): nothing is probed any more.
    void PollStopped() { pollFailing_ = false; }

  private:
    // The serial port set up again where it is closed, or the link's own port opened again.
    bool ReopenPort();

    int linkType_ = 0;
    LinkTransport transport_;
    bool open_ = false;
    bool closedByFailure_ = false;
    long long lastReopenMs_ = -1;  // when ReopenFailedPort last tried
    bool lossReported_ = false;
    bool pollFailing_ = false;
    long long lastProbeMs_ = -1;  // when the poll last failed or a probe last began
    int answeredTicks_ = 0;       // poll ticks answered in full since the last failure
    std::string lostCommand_;     // the command whose failure was reported (ReportLost, CommandAnswered)
    std::set<std::string> failingQueries_;  // poll queries failed and not answered since
};

// The one port set-up: receive threshold 1, input length 1, "<baud>,N,8,1", DTR off, the port number,
// then open. Failures of the control reach the caller as platform::ControlError.
void SetUpPort(platform::SerialControl& port, int portNumber, const std::string& baud);

}  // namespace commLink
