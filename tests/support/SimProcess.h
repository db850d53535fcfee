// zrnsim as a process of its own for a test: started with its options, its environment lines read,
// ended with SIGTERM.
//
//   testsupport::TempFolder dir;
//   testsupport::SimProcess sim({"--dir", dir.path(), "--hv", "01:9600:COM1"});
//   ASSERT_TRUE(sim.ready());
//   ::setenv("ZRN_COM1", sim.env("ZRN_COM1").c_str(), 1);
#pragma once

#include <QProcess>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class SimProcess {
  public:
    // zrnsim with exactly these options.
    explicit SimProcess(const std::vector<std::string>& options);
    // zrnsim with --dir <folder>/sim and --log <folder>/frames.log in front of the options; the test
    // fails when it does not come up.
    SimProcess(const std::string& folder, const std::vector<std::string>& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    qint64 pid() const { return process_.processId(); }
    // It printed its serving line.
    bool ready() const { return serving_; }
    bool serving() const { return serving_; }
    // The value of an environment line it printed ("ZRN_COM1", "ZRN_TCP_01"), or "".
    std::string env(const std::string& name) const;
    // Sets the environment lines in this process, so programs started from here reach the devices.
    void exportEnv() const;
    // Sends SIGTERM and gives the exit status (-1 when it did not exit normally or was not running).
    int terminate();

    // With a frame log (the folder form): the frames received so far, as the log shows them
    // ("COM1 < @01SA0=L0<CR>" gives "@01SA0=L0<CR>").
    std::vector<std::string> framesIn() const;
    // Every logged frame in order, "<" or ">" and its bytes.
    std::vector<std::string> logLines() const;

  private:
    void start(const std::vector<std::string>& options);

    QProcess process_;
    std::string logFile_;
    std::map<std::string, std::string> env_;
    bool serving_ = false;
};

}  // namespace testsupport
