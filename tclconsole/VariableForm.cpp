/*
 * Feeds the shared variables window by two paths over one link state. The poll goes through the
 * child exchange of modTcl, which checks and updates whether the link is usable; a typed command
 * builds its own frame for the address in the box. Both send nothing once a failure has closed the
 * port.
 */
#include "VariableForm.h"

#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "platform/SerialControl.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/modTcl.h"

namespace {
consoleWindows::VariableSettings Settings(commLink::LinkState* state) {
    consoleWindows::VariableSettings s;
    s.reading = consoleWindows::OneVariableATick{.dollarLinesMax = modTcl::kAutoResponseLinesMax};
    s.commandLine = consoleWindows::AddressedCommandLine{
        [state](const std::string& addressText, const std::string& command) {
            VariableForm::SendCommandLine(*state, addressText, command);
        }};
    s.firstVariable = 0;
    s.intervalMs = 1;
    s.commandBoxName = "SendText";
    return s;
}
}  // namespace

VariableForm::VariableForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::VariableForm(
          link.WithExchange([state = &link.link()](const std::string& command, std::string& reply) {
              reply = SendReceive(*state, command);
              // The link state decides, not the text: a silent device makes SendReceive return
              // "0", which would read as a variable's value, so it is cleared and -1 returned.
              if (!state->Open())
                  reply.clear();  // no answer: the box shows no value
              return state->Open() ? 0 : -1;
          }),
          Settings(&link.link()), parent) {
    setObjectName("VariableForm");
}

std::string VariableForm::SendReceive(commLink::LinkState& link, const std::string& command) {
    // The last argument lets the poll send on an unusable link when a probe is due, so the window
    // recovers by itself.
    return modTcl::ChildSendReceive(link, command, {}, true);
}

void VariableForm::SendCommandLine(commLink::LinkState& link, const std::string& addressText,
                                   const std::string& command) {
    // Converted first, so a bad address throws before the port is touched.
    const std::string address = TerminalForm::MakeAddress(addressText);
    if (link.SerialPort == nullptr)
        throw platform::ControlError("no serial control");
    if (link.PortClosedByFailure())
        return;  // closed by its failure, already reported
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(1000);
    const linkFrame::Reply r = linkFrame::SerialExchange(
        *link.SerialPort, address, commandText::RemoveControlCharacters(command), rules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        link.PortLost();
        throw platform::ControlError(r.failure);
    }
}
