// The simulator-process helpers under the names the simulator's tests use.
#pragma once

#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace simtest {
using SimProcess = testsupport::SimProcess;
using TempDir = testsupport::TempFolder;
}  // namespace simtest
