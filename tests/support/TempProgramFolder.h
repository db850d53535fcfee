// A fresh program folder for one test: a temporary folder with an empty EXE/ in it, set as the
// program folder for the helper's lifetime and removed afterwards.
#pragma once

#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

class TempProgramFolder {
  public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::string& path() const { return folder_.path(); }
    std::string exe() const { return path() + "/EXE"; }
    std::string exeFile(const std::string& name) const { return exe() + "/" + name; }

    // Puts hard links to (or copies of) every built batch program (the build's bin/EXE/) into EXE/.
    void linkBatchPrograms() const;

  private:
    TempFolder folder_;
};

}  // namespace testsupport
