// Items of the setup windows' drop-down lists (the microstep driver's microstep, current, idle-time and
// direction lists among them) and the baud code behind the baud list.
#pragma once

#include <string>
#include <vector>

namespace setupLists {

const std::vector<std::string>& BaudItems();       // "9600" .. "115200"
const std::vector<std::string>& DeviceIdItems();   // "01" .. "99"
const std::vector<std::string>& MicrostepItems();  // "2" .. "500"
const std::vector<std::string>& CurrentItems();    // "100" .. "3000" in steps of 100
const std::vector<std::string>& IdleTimeItems();   // "1" .. "100"
const std::vector<std::string>& DirectionItems();  // "0", "1"

bool Contains(const std::vector<std::string>& items, const std::string& text);

// "DB=1" for "9600" up to "DB=5" for "115200"; empty for a text that is no baud item.
std::string BaudCommand(const std::string& baud);
// The baud item of code 1 to 5; empty for any other code.
std::string BaudText(int code);

}  // namespace setupLists
