// zrnsim as a process of its own: started with its options and a frame log file, its environment
// lines read, ended with SIGTERM.
#pragma once

#include <QProcess>
#include <map>
#include <string>
#include <vector>

namespace e2e {

class SimProcess {
  public:
    // Starts zrnsim with --dir and --log in `folder`; the test fails when it does not come up.
    SimProcess(const std::string& folder, const std::vector<std::string>& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool serving() const { return serving_; }
    // The value of an environment line it printed ("ZRN_COM1", "ZRN_TCP_01"), or "".
    std::string env(const std::string& name) const;
    // Sets the environment lines in this process, so programs started from here reach the devices.
    void exportEnv() const;
    // The frames received so far, as the log shows them ("COM1 < @01SA0=L0<CR>" gives "@01SA0=L0<CR>").
    std::vector<std::string> framesIn() const;
    // Every logged frame in order, "<" or ">" and its bytes.
    std::vector<std::string> logLines() const;

  private:
    QProcess process_;
    std::string logFile_;
    std::map<std::string, std::string> env_;
    bool serving_ = false;
};

}  // namespace e2e
