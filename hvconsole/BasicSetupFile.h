// The basic setup window's list items, its mapping to the driver settings, and its .ezp file:
// six header lines (the lists' texts) and the move table's 80 lines.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hvconsole/MoveTable.h"

namespace basicSetupFile {

const std::vector<std::string>& StepItems();    // steps per revolution: 400, 600, ... 100000
const std::vector<std::string>& TorqueItems();  // percent: 3.3, 6.6, ... 99

// The list text for a driver reply: 200 times the "DRVMS" reply; 3.3 times the "DRVRC" or "DRVIC"
// reply in hundreds of mA (rounded, halves to even). Empty for a reply that is no number.
std::string StepsText(const std::string& reply);
std::string TorqueText(const std::string& reply);
// The position check's ratio for a microstep setting: microstep * 200 / 4000, exact, shortest form.
std::string RatioText(int microstep);

struct Values {
    // Steps, running torque, holding torque, direction, closed loop, move-table mode; empty when
    // the list has no selection.
    std::array<std::string, 6> header;
    moveTable::Table moves;
    bool operator==(const Values&) const = default;
};

std::string Format(const Values& values);
// Checked whole: every header line empty or an item of its list, every move line a number.
struct ParseResult {
    std::optional<Values> values;
    int badLine = 0;
};
ParseResult Parse(const std::string& bytes);

}  // namespace basicSetupFile
