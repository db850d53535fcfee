#include "tests/support/TempProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/ProgramFolder.h"

namespace testsupport {

TempProgramFolder::TempProgramFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zrn-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = buf.data();
    std::filesystem::create_directory(exe());
    platform::setProgramFolder(path_);
}

TempProgramFolder::~TempProgramFolder() {
    platform::setProgramFolder("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempProgramFolder::linkBatchPrograms() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ZRN_EXE_DIR, ec)) {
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
