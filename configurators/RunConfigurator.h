// The start of a configurator program: its settings window, centred, until it is closed.
#pragma once

#include "configurators/StatusForm.h"

namespace configurator {

int RunConfigurator(int argc, char* argv[], Program program, const char* name);

}  // namespace configurator
