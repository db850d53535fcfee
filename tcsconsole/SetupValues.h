// The settings of the ZRN-TC-S setup window as plain values: its lists, its polarity rows and the
// parameter file that keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tcsSetup {

// The polarity rows Dir, Limits, Home, DO, SA Err: bits 0 to 4 of the polarity word ("POL").
constexpr int kPolarityRows = 5;
std::int32_t PolarityWord(const std::array<bool, kPolarityRows>& second);  // built with BitOr24
std::array<bool, kPolarityRows> PolarityRows(std::int32_t word);  // tested with BitAnd24; bits 5 up ignored

const std::vector<std::string>& CurrentItems();    // "100" .. "1500" in steps of 100
const std::vector<std::string>& MicrostepItems();  // "1", "2", "4", "16"

// What the parameter file holds. List texts as the lists show them ("" when nothing is chosen); check
// boxes 0 clear, 1 checked, 2 greyed.
struct ParameterValues {
    std::int32_t polarity = 0;
    std::string deviceId = "01", microstep, runCurrent, idleCurrent, baud = "9600";
    int rt = 0, disableLimit = 0, autostart = 0, autostart1 = 0;
    std::string lca = "0", hca = "0";
    bool operator==(const ParameterValues&) const = default;
};

// The 12 lines, each ended by CR LF.
std::string FormatParameterFile(const ParameterValues& values);

// The whole file is checked before anything is taken from it.
struct ParseResult {
    std::optional<ParameterValues> values;
    int lines = 0;    // the lines the file holds, up to 12: only their values are taken
    int badLine = 0;  // the first line that does not hold its value
};
// A file with fewer than 12 lines whose lines are all valid gives those lines; a control character
// makes its line bad.
ParseResult ParseParameterFile(const std::string& bytes);

}  // namespace tcsSetup
