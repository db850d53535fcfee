// The device's side of a pseudo-terminal line in a test: what the program wrote, read from the master.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace testsupport {

// Reads from `master` until `enough` holds for what came, or `limit` has passed; gives what came.
std::string ReadDeviceSide(int master, const std::function<bool(const std::string& got)>& enough,
                           std::chrono::milliseconds limit);

}  // namespace testsupport
