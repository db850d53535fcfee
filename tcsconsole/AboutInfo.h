// The About box of the ZRN-TC-S console.
#pragma once

#include <string>

namespace tcsAbout {

inline constexpr const char* kGuiVersion = "V315";

// The message: the console's version, the firmware's "VER" text and the features this console offers
// that older firmware lacks (always listed).
std::string AboutText(const std::string& versionText);

}  // namespace tcsAbout
