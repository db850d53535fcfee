/*
 * Binds the shared terminal window to one serial link: the base class receives an exchange
 * function over the link state and a settings value with the address and silence rules. Silence
 * comes back as a return code, while a missing or failed serial control comes back as an
 * exception.
 */
#include "TerminalForm.h"

#include "common/link/LinkFrame.h"
#include "common/core/CommandText.h"
#include "platform/SerialControl.h"

TerminalForm::TerminalForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::TerminalForm(
          link.WithExchange([state = &link.link()](const std::string& command, std::string& reply) {
              return Exchange(*state, command, reply);
          }),
          Settings(), parent) {
    setObjectName("TerminalForm");
}

consoleWindows::TerminalSettings TerminalForm::Settings() {
    consoleWindows::TerminalSettings s;
    s.address = consoleWindows::SixteenBitAddress{};
    s.exchange = consoleWindows::ExchangeThroughLink{.silenceShowsReplySoFar = true};
    return s;
}

int TerminalForm::Exchange(commLink::LinkState& link, const std::string& command, std::string& reply) {
    static const linkFrame::SerialRules rules = [] {
        linkFrame::SerialRules r;
        r.waits = linkFrame::StandardWaits(1000);
        // Inserting at index 1 keeps the first standard wait in front and needs a list of at least
        // one entry.
        r.waits.insert(r.waits.begin() + 1, linkFrame::CommandWait{500, {}, {"GS"}, {}});
        r.stripPrefix = false;
        r.readBroadcast = false;
        return r;
    }();
    if (link.SerialPort == nullptr)
        throw platform::ControlError("no serial control");
    const linkFrame::Reply r = linkFrame::SerialExchange(
        *link.SerialPort, link.DeviceAddress, commandText::RemoveControlCharacters(command), rules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        link.PortLost();  // nothing more goes to a port that failed
        throw platform::ControlError(r.failure);
    }
    reply = r.text;
    return r.status == linkFrame::ReplyStatus::Silent ? -1 : 0;
}
