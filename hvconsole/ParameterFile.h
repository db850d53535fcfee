// The advanced setup window's .par file: 24 lines, each ended by CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parameterFile {

// One file's values. Texts are as the controls show them; states are 0 (clear) or 1 (set).
struct Values {
    std::int32_t polarity = 0;  // PolarityWord
    std::string baud;
    std::string deviceId;
    int dioEnable = 0;
    int posicheckEnable = 0;
    std::string posicheckRatio;
    std::string posicheckMaxAttempt;
    std::string posicheckTolRange;
    std::string posicheckErrorRange;
    std::string microstep;
    std::string runCurrent;
    std::string idleCurrent;
    std::string idleTime;
    int runOnBoot = 0;
    int rt = 0;
    int runOnBoot2 = 0;
    int enaDec = 0;
    std::string doBoot;
    std::string eoBoot;
    std::string watchdog;
    std::string hca;
    std::string lca;
    int ierr = 0;
    int rz = 0;

    bool operator==(const Values&) const = default;
};

std::string FormatParameterFile(const Values& values);

// The whole file is checked before anything is taken from it: every number line a number, every
// list line an item of its list, every state 0 or 1, all 24 lines present.
struct ParseResult {
    std::optional<Values> values;
    int badLine = 0;  // the first line that does not hold its value, when values is empty
};
ParseResult ParseParameterFile(const std::string& bytes);

}  // namespace parameterFile
