/*
 * Gives a test its own temporary folder with a link to the built program, starts the program there
 * without arguments and polls until it ends or the time is up. Input goes in through write or
 * writeJob before run; results, exit status and error text are read afterwards. Files stay in the
 * folder between runs, so one object can feed the output of one run into the next.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/TextFile.h"
#include "progcompiler/lib/opcodes.h"
#include "progcompiler/lib/stages.h"

extern char** environ;

namespace progtest {

namespace fs = std::filesystem;

ProgramRun::ProgramRun() {
    // mkdtemp replaces the six X in place, so the string has to be modifiable.
    std::string templ = (fs::temp_directory_path() / "progcompiler-XXXXXX").string();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = templ;
    // A link, as the consoles' tests put it into their EXE folders: the program takes the folder it
    // was started from.
    fs::create_symlink(fs::path(ZRN_EXE_DIR) / "progcompiler", fs::path(folder_) / "progcompiler");
}

ProgramRun::~ProgramRun() {
    // The error code overloads keep a failed removal from throwing out of the destructor. The
    // error file lies beside the folder, not in it, and needs its own removal.
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::remove(errorsPath(), ec);
}

std::string ProgramRun::errors() const {
    return platform::readFile(errorsPath()).value_or("");
}

void ProgramRun::write(const std::string& name, const std::string& bytes) const {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(platform::writeFileAtomic(path(name), bytes));
}

void ProgramRun::writeJob(const std::vector<std::string>& lines) const {
    write("progcompiler_setup.txt", crlf(lines));
}

bool ProgramRun::exists(const std::string& name) const {
    return fs::exists(path(name));
}

std::string ProgramRun::read(const std::string& name) const {
    auto bytes = platform::readFile(path(name));
    return bytes ? *bytes : "<missing>";
}

bool ProgramRun::run(int timeoutMs) const {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("ZRN_NONINTERACTIVE", "1", 1);
    // argv points into this string, so it has to outlive the spawn call.
    const std::string program = path("progcompiler");
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 2, errorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child inherits the two variables set above through environ. Its standard error file is
    // truncated at each start, so errors() holds the last run alone.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The second waitpid collects the killed child, which would otherwise stay as a zombie.
        // exitStatus_ keeps its earlier value on this path.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An end by a signal has no exit code and is kept as -1.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

std::string crlf(const std::vector<std::string>& lines) {
    return platform::joinLinesCRLF(lines);
}

}  // namespace progtest
