// Texts of the status codes the consoles poll: move mode, program state, closed-loop check state,
// latch and sync state.
#pragma once

#include <optional>
#include <string>

namespace statusCodes {

std::string MoveModeText(int code);                     // 0 "ABS", any other "INC"
std::optional<std::string> ProgramStateText(int code);  // 0 1 2 4; nothing for other codes
std::optional<std::string> PosicheckText(int code);     // 0 to 13; nothing for other codes
std::optional<std::string> LatchStateText(int code);    // 0 "OFF", 1 "WAITING", 2 "ON"

}  // namespace statusCodes
