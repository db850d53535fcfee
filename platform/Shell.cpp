/*
 * Runs a program as a child process and blocks the caller until it ends. FileActions only records
 * the child's setup steps; posix_spawn carries them out in the child, in the order added, before
 * the program starts. A false return means nothing was waited for.
 */
#include "Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>

extern char** environ;

namespace platform {

namespace {

class FileActions {
  public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_)
            ::posix_spawn_file_actions_destroy(&actions_);
    }
    // A copy would destroy the same actions twice.
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool ok() const { return ok_; }
    bool changeFolder(const std::string& dir) {
        return ::posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()) == 0;
    }
    // The child gets standard input, output and error only, as a program started without handle
    // inheritance: no open file, port or socket of this process (or of its parent) reaches it.
    bool closeInherited() { return ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

}  // namespace

bool ShellAndWait(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir) {
    // The folder change comes before the program is executed, so a relative path would be looked
    // up from workingDir.
    if (program.empty() || program.front() != '/')
        return false;

    // The pointers borrow from program and args; {"-a"} gives program, "-a", null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    FileActions actions;
    if (!actions.ok() || !actions.closeInherited())
        return false;
    if (!workingDir.empty() && !actions.changeFolder(workingDir))
        return false;

    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace platform
