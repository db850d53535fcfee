// The settings of the ZRN-NW setup window as plain values: the polarity word in its device and file
// forms, the queries of an upload, the commands of a download, the 22-line parameter file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nwSetup {

// The nine two-way polarity groups, in their order: Dir, Limit, Home, Latch, Z Index, Output, Input,
// SA Err, Enable; and the encoder mode, 1, 2 or 4.
constexpr int kPolarityGroups = 9;
struct Polarity {
    std::array<bool, kPolarityGroups> high{};
    int encoder = 1;
    bool operator==(const Polarity&) const = default;
};
std::int32_t DeviceWord(const Polarity& p);  // "POL": bits 1, 4..7, 8 (x2), 9 (x4), 10..13
std::int32_t FileWord(const Polarity& p);    // line 1: bits 1, 4..7, 8..10 (1X, 2X, 4X), 11..14
// As an upload selects the options from a "POL" reply (both encoder bits: x4).
Polarity FromDeviceWord(std::int32_t word);
// As Open selects them from line 1; an encoder mode the word does not name stays `before`'s.
Polarity FromFileWord(std::int32_t word, const Polarity& before);

// The controls' values. Check boxes hold 0, 1 (or 2 for the third state); the rest are texts as shown.
struct SetupValues {
    Polarity polarity;
    int posicheckEnable = 0;
    std::string ratio = "1", maxAttempt = "1", tolRange = "1", errorRange = "1";
    std::string microstep = "2", runCurrent = "100", idleCurrent = "100", idleTime = "1", direct = "0";
    int runOnBoot = 0;
    std::string ipAddr;
    int runOnBoot2 = 0, enaDec = 0;
    std::string doBoot = "0", eoBoot = "0", watchdog = "0";
    int rz = 0, ierr = 0;
    std::string lca = "0", hca = "0";
    bool operator==(const SetupValues&) const = default;
};

// The 16 commands of a download, whatever the firmware.
std::vector<std::string> DownloadCommands(const SetupValues& values);

// The file: 22 lines, each ended by CR LF; check-box lines as " n ".
std::string FormatParameterFile(const SetupValues& values);
// The whole file is checked before anything is taken from it; lines end with CR LF, CR or LF.
// `values` gives what a line the file does not hold keeps: a file that ends early with every line
// valid (an older program's) sets the lines it has; a first line without an encoder mode keeps it.
struct ParseResult {
    std::optional<SetupValues> values;
    int badLine = 0;  // the first line that does not hold its value
    int lines = 0;    // the lines it held, at most 22: the settings it gave
};
ParseResult ParseParameterFile(const std::string& bytes, const SetupValues& values);

}  // namespace nwSetup
