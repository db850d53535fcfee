// The ZRN TD parameter file (.par): 24 lines, each ended by CR LF: the eight setting list indexes, then per
// motion preset its move type and accel type indexes and its position and speed texts as typed. An index
// is written with a blank before (or a minus sign) and a blank after it.
#pragma once

#include <array>
#include <string>

namespace parameterFile {

constexpr int kLines = 24;

struct Row {
    int moveType = 0;
    int accelType = 0;
    std::string targetPos;
    std::string highSpeed;
};

struct Values {
    // Microstep, run current, idle current, idle time, dir polarity, clock mode, driver mode, alarm.
    std::array<int, 8> lists{};
    std::array<Row, 4> rows{};
};

std::string FormatParameterFile(const Values& values);

struct Parsed {
    Values values;
    int badLine = 0;  // the first line (1-based) that is missing or not valid; 0 when all are good
};

// The first 24 lines of a file; the eight list indexes must lie within the given list sizes, the move
// types within 0 to 3 and the accel types within 0 to 4. Lines after the 24th are ignored.
Parsed ParseParameterFile(const std::string& bytes, const std::array<int, 8>& listSizes);

}  // namespace parameterFile
