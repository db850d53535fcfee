/*
 * Runs exchanges and port calls on a link that is passed in, turning a failure into a cleared
 * LinkOpen flag and a message box.
 */
#include "SetupLink.h"

#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace setupLink {

bool Exchange(const commLink::ConsoleLink& link, const std::string& command, std::string& reply) {
    // The flag is tested before sending, so a closed link sends nothing but still gets the
    // message, and again afterwards, in case it was cleared during the exchange.
    if (link.state->LinkOpen && link.SendReceive(command, reply) >= 0 && link.state->LinkOpen)
        return true;
    link.state->LinkOpen = false;
    platform::MsgBox("Communication Error!");
    return false;
}

bool Exchange(const commLink::ConsoleLink& link, const std::string& command) {
    std::string reply;
    return Exchange(link, command, reply);
}

void OpenPort(const commLink::ConsoleLink& link) {
    try {
        link.OpenPort();
    } catch (const platform::ControlError& e) {
        link.state->LinkOpen = false;
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

void ReleasePort(const commLink::ConsoleLink& link) {
    commLink::ReleasePort(*link.state);
}

}  // namespace setupLink
