// The three-line serial settings file of the consoles: port text, baud text and device address, each
// line ended by CR LF, each the list's text exactly.
#pragma once

#include <string>

namespace serialSettingsFile {

struct SerialSettings {
    std::string port;     // "COM1"
    std::string baud;     // "9600"
    std::string address;  // "01"
    int lines = 0;        // the lines the file held (0 when there is no file)
};

// The file's first three lines; a missing file or line leaves its text empty.
SerialSettings Read(const std::string& path);

// Writes the three texts whole (through a temporary file); false when it could not be written.
bool Write(const std::string& path, const SerialSettings& settings);

}  // namespace serialSettingsFile
