/*
 * Checks and converts the port and address texts using their length and digits alone; the "COM"
 * prefix is never compared.
 */
#include "SerialSettingsText.h"

#include <algorithm>
#include <cctype>

namespace serialSettingsText {

namespace {
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
}  // namespace

int PortNumberOfText(const std::string& portText) {
    if (portText.empty())
        return 0;
    // "COM12" gives "12" and "COM1" gives "1". The empty text has already returned, so size() - 1
    // cannot wrap around.
    const std::string digits =
        portText.size() == 5 ? portText.substr(3) : portText.substr(portText.size() - 1);
    return AllDigits(digits) ? std::stoi(digits) : 0;
}

bool IsPortNumber(int port) {
    return port >= 1 && port <= kMaxPort;
}

bool IsDeviceAddress(const std::string& address) {
    return address.size() == 2 && AllDigits(address);
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace serialSettingsText
