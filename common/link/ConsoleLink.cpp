#include "ConsoleLink.h"

namespace commLink {

namespace {
Exchange OrNone(Exchange exchange) {
    if (exchange)
        return exchange;
    return [](const std::string&, std::string& reply) {
        reply.clear();
        return -1;
    };
}
std::function<void()> OrNothing(std::function<void()> routine) {
    return routine ? std::move(routine) : [] {};
}
}  // namespace

ConsoleLink ConsoleLink::WithExchange(Exchange exchange) const {
    ConsoleLink other = *this;
    other.SendReceive = OrNone(std::move(exchange));
    return other;
}

ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<bool()> exchangeUnderWay) {
    return MakeConsoleLink(
        state, std::move(exchange), [&state] { OpenPort(state); }, [&state] { ClosePort(state); },
        std::move(exchangeUnderWay));
}

ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange, std::function<void()> openPort,
                            std::function<void()> closePort, std::function<bool()> exchangeUnderWay) {
    ConsoleLink link;
    link.state = &state;
    link.SendReceive = OrNone(std::move(exchange));
    link.OpenPort = OrNothing(std::move(openPort));
    link.ClosePort = OrNothing(std::move(closePort));
    if (exchangeUnderWay)
        link.ExchangeUnderWay = std::move(exchangeUnderWay);
    else
        link.ExchangeUnderWay = [] { return false; };
    return link;
}

}  // namespace commLink
