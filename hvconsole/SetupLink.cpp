/*
 * Runs the setup windows' commands over the console's port, reporting a failure in a message box
 * and clearing LinkOpen, which makes later exchanges fail without sending while it stays false.
 */
#include "SetupLink.h"

#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace setupLink {

bool Exchange(const std::string& command, std::string& reply) {
    // Tested again afterwards because the flag may be cleared during the exchange itself.
    if (modVeltrunic::state.LinkOpen && modVeltrunic::SendReceive(command, reply) >= 0 &&
        modVeltrunic::state.LinkOpen)
        return true;
    modVeltrunic::state.LinkOpen = false;
    platform::MsgBox("Communication Error!");
    return false;
}

bool Exchange(const std::string& command) {
    std::string reply;
    return Exchange(command, reply);
}

void OpenPort() {
    try {
        modVeltrunic::OpenPort();
    } catch (const platform::ControlError& e) {
        modVeltrunic::state.LinkOpen = false;
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

void ReleasePort() {
    commLink::ReleasePort(modVeltrunic::state);
}

}  // namespace setupLink
