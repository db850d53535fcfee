// Starting a batch program and waiting for its end.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the program at an absolute path with the given arguments (no shell, no PATH search) in
// the given working folder (empty: the current one), blocks until it has ended and reaps it.
// Returns false when it could not be started. The exit code is not used.
bool ShellAndWait(const std::string& program, const std::vector<std::string>& args = {},
                  const std::string& workingDir = {});

}  // namespace platform
