// The About message of the ZRN-TC-L console: its version, the controller's firmware and the console
// features that firmware lacks.
#pragma once

#include <string>

namespace tclAbout {

// Lines separated by a single CR; the feature list only below firmware 339.
std::string AboutText(const std::string& guiVersion, int firmwareVersion);

}  // namespace tclAbout
