// The setup window's parameter file: 12 lines, each ending CR LF, no header.
//
//   1 polarity word   2 DO Boot   3 EO Boot   4 Auto Run 0   5 Auto Run 1   6 device number
//   7 LCA   8 HCA   9 limit disable   10 run current   11 idle current   12 idle time
//
// Lines 4, 5 and 9 hold a check box state (0, 1, or 2 for grayed) in print form: a space, the digit,
// a space. Text-box lines hold the box's whole number, or nothing for a box of a feature the firmware
// lacks. A shorter file whose lines are all good
// (an older program's) gives the lines it holds; lines may end CR LF, CR or LF.
#pragma once

#include <optional>
#include <string>

namespace gbSetupFile {

struct Values {
    int polarity = 0;
    std::string doBoot, eoBoot;
    int runOnBoot = 0, runOnBoot1 = 0;
    std::string deviceNumber;  // "00" to "99", or empty when none is chosen
    std::string lca, hca;
    int disableLimit = 0;
    std::string runCurrent, idleCurrent, idleCounter;
    int lines = 12;  // the lines the file held: only these are applied
    bool operator==(const Values&) const = default;
};

std::string FormatParameterFile(const Values& values);

// A file is read whole before anything is applied: the values, or the first bad line.
struct Parsed {
    std::optional<Values> values;
    int badLine = 0;  // 1 to 12
    std::string problem;
};
Parsed ParseParameterFile(const std::string& bytes);

}  // namespace gbSetupFile
