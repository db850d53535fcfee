#include "tests/support/TempProgramFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/ProgramFolder.h"

namespace testsupport {

TempProgramFolder::TempProgramFolder() {
    std::filesystem::create_directory(exe());
    platform::setProgramFolder(path());
}

TempProgramFolder::~TempProgramFolder() {
    platform::setProgramFolder("");
}

void TempProgramFolder::linkBatchPrograms() const {
    // Only the two programs: job and result files that a run by hand left in the build's folder must
    // not reach a test.
    for (const char* name : {"progcompiler", "progloader"}) {
        const std::filesystem::directory_entry entry(std::filesystem::path(ZRN_EXE_DIR) / name);
        if (!entry.is_regular_file())
            continue;
        // A hard link (or a copy), not a symbolic one: a program that finds its folder through its
        // own executable's path then works in this folder.
        const std::filesystem::path target = std::filesystem::path(exe()) / entry.path().filename();
        std::error_code linkError;
        std::filesystem::create_hard_link(entry.path(), target, linkError);
        if (linkError)
            std::filesystem::copy_file(entry.path(), target);
    }
}

}  // namespace testsupport
