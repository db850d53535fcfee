/*
 * Builds the handle through which a window sends commands and takes or returns the port. Routines
 * passed empty are replaced with callable defaults as the handle is made or copied, so its calls
 * need no test. Copies keep the same LinkState pointer, so a state change shows in all of them and
 * the LinkState must outlive them.
 */
#include "ConsoleLink.h"

namespace commLink {

namespace {
Exchange OrNone(Exchange exchange) {
    if (exchange)
        return exchange;
    return [](const std::string&, std::string& reply) {
        // Cleared so that a caller reusing its string does not take an earlier answer for this
        // one.
        reply.clear();
        return -1;
    };
}
std::function<void()> OrNothing(std::function<void()> routine) {
    return routine ? std::move(routine) : [] {};
}
std::function<bool()> OrNever(std::function<bool()> underWay) {
    return underWay ? std::move(underWay) : [] { return false; };
}
}  // namespace

ConsoleLink::ConsoleLink(LinkState& state, Exchange exchange, std::function<void()> openPort,
                         std::function<void()> closePort, std::function<bool()> exchangeUnderWay)
    : state_(&state),
      sendReceive_(OrNone(std::move(exchange))),
      openPort_(OrNothing(std::move(openPort))),
      closePort_(OrNothing(std::move(closePort))),
      exchangeUnderWay_(OrNever(std::move(exchangeUnderWay))) {}

ConsoleLink ConsoleLink::WithExchange(Exchange exchange) const {
    ConsoleLink other = *this;
    other.sendReceive_ = OrNone(std::move(exchange));
    return other;
}

ConsoleLink ConsoleLink::WithProbe(Probe probe) const {
    ConsoleLink other = *this;
    other.probe_ = std::move(probe);
    return other;
}

bool ConsoleLink::ProbeForTick(std::optional<usbDevices::ProbeWaits>& waits) const {
    if (probe_)
        return probe_(waits);
    // On serial failureClosesLink is false, so the tick goes on even while Open() is false; on USB
    // it stops until the link is open again.
    return !ClosedByFailure();
}

ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<bool()> exchangeUnderWay) {
    return MakeConsoleLink(
        state, std::move(exchange), [&state] { state.OpenPort(); }, [&state] { state.ClosePort(); },
        std::move(exchangeUnderWay));
}

ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<void()> openPort,
                            std::function<void()> closePort, std::function<bool()> exchangeUnderWay) {
    return ConsoleLink(state, std::move(exchange), std::move(openPort), std::move(closePort),
                       std::move(exchangeUnderWay));
}

}  // namespace commLink
