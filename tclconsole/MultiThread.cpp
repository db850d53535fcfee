/*
 * Joins the shared threads window to this console's link state. The window's commands run through
 * SendReceive, and the link's state afterwards decides whether the exchange counts as good.
 */
#include "MultiThread.h"

#include "tclconsole/modTcl.h"

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.reading = consoleWindows::EachThreadInTurn{.blankBeforeThread = true, .emptyStateIsIdle = true};
    s.port = consoleWindows::ThreadPort::KeptAfterLoss;
    s.intervalMs = 1;
    s.failureMessage = "";
    return s;
}
}  // namespace

MultiThread::MultiThread(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::MultiThread(
          link.WithExchange([state = &link.link()](const std::string& command, std::string& reply) {
              // The lambda keeps a pointer to the link state, so that state must outlive the
              // window's exchanges.
              reply = SendReceive(*state, command);
              // Success comes from the link, not the reply text: 0 while it is open, otherwise -1.
              return state->Open() ? 0 : -1;
          }),
          Settings(), parent) {
    setObjectName("MultiThread");
    ComStatus = link.link().Open();
    ComPortNumber = static_cast<std::int16_t>(link.link().SerialPortNumber);
    Baudrate = link.link().SerialBaud;
}

std::string MultiThread::SendReceive(commLink::LinkState& link, const std::string& command) {
    return modTcl::ChildSendReceive(link, command, linkFrame::StandardWaits(500), true);
}
