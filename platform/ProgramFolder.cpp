#include "ProgramFolder.h"

#include <sys/auxv.h>
#include <unistd.h>
#include <climits>

namespace platform {

namespace {
std::string& overrideFolder() {
    static std::string f;
    return f;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string runningProgramFolder() {
    // The folder of the path the program was started by, so that a link to a batch program works in
    // the folder of the link (a console's EXE); a link's target folder only when that path is unknown.
    if (const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN)); started && *started) {
        std::string path = started;
        if (path[0] != '/') {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd) == nullptr)
                path.clear();
            else
                path = std::string(cwd) + "/" + path;
        }
        if (!path.empty())
            return folderOf(path);
    }
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    return folderOf(std::string(buf, static_cast<size_t>(n)));
}
}  // namespace

std::string ProgramFolder() {
    if (!overrideFolder().empty())
        return overrideFolder();
    static const std::string folder = runningProgramFolder();
    return folder;
}

std::string ExeFolder() {
    return ProgramFolder() + "/EXE";
}

void setProgramFolder(const std::string& folder) {
    overrideFolder() = folder;
}

}  // namespace platform
