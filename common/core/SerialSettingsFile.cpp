/*
 * Loads and stores three serial settings as lines of text, by position and without checking their
 * content.
 */
#include "SerialSettingsFile.h"

#include <vector>

#include "platform/TextFile.h"

namespace serialSettingsFile {

SerialSettings Read(const std::string& path) {
    std::vector<std::string> lines;
    if (const auto text = platform::readFile(path))
        lines = platform::splitLinesCR(*text);
    SerialSettings settings;
    settings.lines = static_cast<int>(lines.size());
    // Runs after the line count is stored: it pads a short file with empty texts, so the three
    // indexes below exist.
    lines.resize(3);
    settings.port = lines[0];
    settings.baud = lines[1];
    settings.address = lines[2];
    return settings;
}

bool Write(const std::string& path, const SerialSettings& settings) {
    return platform::writeFileAtomic(
        path, platform::joinLinesCRLF({settings.port, settings.baud, settings.address}));
}

}  // namespace serialSettingsFile
