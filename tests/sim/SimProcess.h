// Runs zrnsim as a child process for a test and reads the environment lines it prints.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace simtest {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/zrnsim-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> args) {
        // Tests run the lines at full speed; the benchmarks and the demo see them paced.
        args.insert(args.begin(), {std::string(ZRN_BIN_DIR) + "/zrnsim", "--no-pace"});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = ::fdopen(out[0], "r");
        // Lines until the serving line.
        char line[512];
        while (stdout_ && std::fgets(line, sizeof line, stdout_)) {
            std::string text = line;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            if (text.rfind("#", 0) == 0) {
                ready_ = true;
                break;
            }
            auto eq = text.find('=');
            if (eq != std::string::npos)
                env_[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    ~SimProcess() { terminate(); }

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    std::string env(const std::string& name) const {
        auto it = env_.find(name);
        return it == env_.end() ? std::string() : it->second;
    }
    // Sends SIGTERM and gives the exit status (-1 when it did not exit normally).
    int terminate() {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (stdout_)
            std::fclose(stdout_);
        stdout_ = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    bool ready_ = false;
    std::map<std::string, std::string> env_;
};

}  // namespace simtest
