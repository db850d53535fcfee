// The folder of the running program; the batch programs and their job files lie in its EXE/.
#pragma once

#include <string>

namespace platform {

std::string ProgramFolder();                       // without a trailing slash
std::string ExeFolder();                           // ProgramFolder() + "/EXE"
void setProgramFolder(const std::string& folder);  // tests: a fresh temporary folder; "" restores

}  // namespace platform
