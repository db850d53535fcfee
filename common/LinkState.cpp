/*
 * Opens, closes and sets up the serial port held in a shared LinkState. OpenPort and ClosePort act
 * only on a link that is open, serial and has a control, and do nothing otherwise. ReleasePort
 * ignores the open flag, and ConfigurePort throws when there is no control.
 */
#include "LinkState.h"

namespace commLink {

namespace {
bool SerialLinkUsable(const LinkState& link) {
    return link.LinkOpen && link.LinkType == kLinkSerial && link.SerialPort != nullptr;
}
}  // namespace

void OpenPort(LinkState& link) {
    if (!SerialLinkUsable(link) || link.SerialPort->PortOpen())
        return;
    link.SerialPort->setPortOpen(true);
    // One more try if the port still reports closed; an exception from the first skips it.
    if (!link.SerialPort->PortOpen())
        link.SerialPort->setPortOpen(true);
}

void ClosePort(LinkState& link) {
    if (SerialLinkUsable(link) && link.SerialPort->PortOpen())
        link.SerialPort->setPortOpen(false);
}

void ReleasePort(LinkState& link) {
    if (link.LinkType != kLinkSerial || link.SerialPort == nullptr)
        return;
    try {
        if (link.SerialPort->PortOpen())
            link.SerialPort->setPortOpen(false);
    } catch (const platform::ControlError&) {
    }
}

void ConfigurePort(LinkState& link) {
    if (link.SerialPort == nullptr)
        throw platform::ControlError("no serial control");
    SetUpPort(*link.SerialPort, link.SerialPortNumber, link.SerialBaud);
}

void SetUpPort(platform::SerialControl& port, int portNumber, const std::string& baud) {
    port.RThreshold = 1;
    port.InputLen = 1;
    port.setSettings(baud + ",N,8,1");
    port.setDTREnable(false);
    port.setCommPort(portNumber);
    port.setPortOpen(true);
}

}  // namespace commLink
