#include "ProgramFolder.h"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {
std::string& overrideFolder() {
    static std::string f;
    return f;
}

std::string runningProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}
}  // namespace

std::string ProgramFolder() {
    if (!overrideFolder().empty()) return overrideFolder();
    static const std::string folder = runningProgramFolder();
    return folder;
}

std::string ExeFolder() { return ProgramFolder() + "/EXE"; }

void setProgramFolder(const std::string& folder) { overrideFolder() = folder; }

}  // namespace platform
