// The serial settings as the start windows show them: port texts "COM1".."COM15", addresses "01".."99".
#pragma once

#include <string>

namespace serialSettingsText {

constexpr int kMaxPort = 15;

// The port number of a port text: its last two characters when it has exactly five, else its last
// character, as a number; 0 when those characters are not digits.
int PortNumberOfText(const std::string& portText);

bool IsPortNumber(int port);                       // 1 to kMaxPort
bool IsDeviceAddress(const std::string& address);  // two digits, "00" to "99"

// "01".."99" for 1..99 ("0" put in front of one digit).
std::string TwoDigits(int n);

}  // namespace serialSettingsText
