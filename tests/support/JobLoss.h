// A console's device lost around a loader job, end to end against zrnsim as a process: the device
// stopped during a Download (it vanishes at a program line, then the simulator ends) or just before a
// Clear Code Space; one message for the loss (the loader's result during the download), the window
// showing it, the device started again, the poll back within two seconds and a Download "Done!", all in
// the same window.
//
//   testsupport::JobLossRig rig{folder.path(), {"--tcl", "01:9600:COM1"}, "@01PX"};
//   rig.start(testsupport::JobLoss::DuringDownload);
//   ... the console's window, polling ...
//   testsupport::RunJobLoss(rig, console, testsupport::JobLoss::DuringDownload, *ui);
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"

namespace testsupport {

enum class JobLoss { DuringDownload, BeforeClear };

// The simulator of the scenario: the device's options and the frame its console's poll sends.
struct JobLossRig {
    std::string folder;
    std::vector<std::string> device;  // zrnsim options of the console's device, address 01
    std::string pollFrame;            // a frame (part) of the main window's poll
    std::unique_ptr<SimProcess> sim = {};

    // Starts zrnsim (again) and exports its environment; for DuringDownload the device vanishes at the
    // third program line of a download.
    void start(JobLoss when, bool vanishing = true);
    std::size_t polls() const;  // frames holding pollFrame so far
};

// What the scenario clicks and looks at in the console.
struct JobLossConsole {
    std::function<void()> compile;    // a short program into the compile box, compiled
    std::function<void()> download;   // the Download button (and the window it is in)
    std::function<void()> clear;      // the Clear Code Space button
    std::function<bool()> showsLoss;  // the window shows the lost link, no value that looks read
};

// The scenario, once the console's window polls the device of `rig`. Pumps events throughout.
void RunJobLoss(JobLossRig& rig, const JobLossConsole& console, JobLoss when, ScriptedUi& ui);

}  // namespace testsupport
