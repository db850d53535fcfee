#include "ConsoleLink.h"

namespace commLink {

ConsoleLink ConsoleLink::WithExchange(Exchange exchange) const {
    ConsoleLink other = *this;
    other.SendReceive = std::move(exchange);
    return other;
}

ConsoleLink MakeConsoleLink(LinkState& state, Exchange exchange) {
    ConsoleLink link;
    link.state = &state;
    link.SendReceive = std::move(exchange);
    link.OpenPort = [&state] { OpenPort(state); };
    link.ClosePort = [&state] { ClosePort(state); };
    link.ExchangeUnderWay = [] { return false; };
    return link;
}

}  // namespace commLink
