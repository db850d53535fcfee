// The link handle a console hands to each of its windows: the console's link state, the exchange that
// window must use, and the port routines. A window never reaches for a console's globals.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/link/LinkState.h"
#include "common/link/UsbDevices.h"

namespace commLink {

// One command out, its reply back. A negative result is a failed exchange, already reported the
// console's way; 0 or more is the console's own result (1 after USB, 0 after serial in most).
using Exchange = std::function<int(const std::string& command, std::string& reply)>;

// A poll tick's probe of an unusable link: the link taken back quietly and at most once a second (the
// console's re-identification). A probe of a USB device leaves the library's short waits in `waits` for
// the rest of the tick, so a device that stays silent never holds the window for the usual time-out.
// True when the link is usable.
using Probe = std::function<bool(std::optional<usbDevices::ProbeWaits>& waits)>;

class ConsoleLink;
// A handle on `state` whose port routines are OpenPort and ClosePort of LinkState.h.
ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<bool()> exchangeUnderWay = {});
// A handle on `state` with port routines of its own (a console's or a window's own port, or none).
ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<void()> openPort,
                            std::function<void()> closePort, std::function<bool()> exchangeUnderWay = {});

// Only MakeConsoleLink makes a handle (WithExchange copies one), and every routine of it is callable: an
// exchange not given sends nothing and fails (-1, empty reply), port routines not given do nothing, and
// no exchange is ever under way when none is said to be.
class ConsoleLink {
  public:
    LinkState& link() const { return *state_; }
    int SendReceive(const std::string& command, std::string& reply) const {
        return sendReceive_(command, reply);
    }
    void OpenPort() const { openPort_(); }    // takes the serial port for the window; may throw ControlError
    void ClosePort() const { closePort_(); }  // hands it back
    bool ExchangeUnderWay() const { return exchangeUnderWay_(); }  // an exchange (its messages included)

    // What the link's transport means for a window (LinkTransport, set with the link's type).
    bool FramesCarryAddress() const { return state_->Transport().framesCarryAddress; }
    bool WindowsSharePort() const { return state_->Transport().windowsSharePort; }
    // A failed exchange has closed the link: a timer tick must not try it again (each try would show
    // another message). A link that a failure only marks unusable sends nothing by itself.
    bool ClosedByFailure() const { return state_->Transport().failureClosesLink && !state_->Open(); }

    // A user's Upload (Read): a new start of the link for the window (LinkState::NewStartByUser). True
    // when the link is usable.
    bool NewStartByUser() const { return state_->NewStartByUser(); }

    // A poll tick on an unusable link, in the main window and its children alike: true when the tick may
    // go on. The handle's probe takes the link back (Probe; the waits it leaves live as long as `waits`).
    // A handle without one leaves the link to its exchange, which probes by itself, or, where a failure
    // closed the link (ClosedByFailure), to the window that opened this one.
    bool ProbeForTick(std::optional<usbDevices::ProbeWaits>& waits) const;

    // The same link with another exchange (a window with a routine of its own).
    ConsoleLink WithExchange(Exchange exchange) const;
    // The same link with the console's probe.
    ConsoleLink WithProbe(Probe probe) const;

  private:
    ConsoleLink(LinkState& state, Exchange exchange, std::function<void()> openPort,
                std::function<void()> closePort, std::function<bool()> exchangeUnderWay);
    friend ConsoleLink MakeConsoleLink(LinkState&, Exchange, std::function<void()>, std::function<void()>,
                                       std::function<bool()>);

    LinkState* state_;
    Exchange sendReceive_;
    std::function<void()> openPort_;
    std::function<void()> closePort_;
    std::function<bool()> exchangeUnderWay_;
    Probe probe_;
};

// The library's waits of a poll's ticks on a USB link, in the main window and its children alike. From
// a tick that was not answered in full (a query failed or went unanswered, or the link was not taken
// back) until the poll has answered a whole cycle of ticks in a row, and while the link's poll is
// failing (LinkState::PollFailing), every exchange of a tick waits the short time: a query that keeps
// failing costs the short wait, not the usual one, and the window stays free to be closed. A poll
// that reads one query a tick comes back to the failing query only a cycle later, so one tick
// answered in full is not yet the failure's end.
class PollWaits {
  public:
    explicit PollWaits(int ticksPerCycle);
    // A tick about to exchange on `link`: the short waits left in `waits` (for as long as it lives)
    // where they are due and not there yet.
    void ForTick(const LinkState& link, std::optional<usbDevices::ProbeWaits>& waits) const;
    // The tick has ended, answered in full or not.
    void TickEnded(bool answeredInFull);

  private:
    int ticksPerCycle_;
    int answeredTicks_ = 0;  // ticks answered in full in a row since the last failing one
    bool failing_ = false;
};

// The link fields a child window gets from its opener before it loads, where the window sets up a
// serial port of its own.
struct ChildLinkFields {
    bool ComStatus = false;      // the device answers; a failed exchange clears it
    bool ComPortStatus = false;  // the opener's port was open: the window opens its own
    std::int16_t ComPortNumber = 1;
    std::string ComAddress = "01";
    std::string Baudrate = "9600";
};

}  // namespace commLink
