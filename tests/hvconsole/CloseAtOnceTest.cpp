// Close in every state of the link, on RS-485 and USB: the main window and its variables and threads
// windows hide at once and send nothing more.
#include <gmock/gmock.h>

#include "common/link/UsbDevices.h"
#include "hvconsole/MultiThread.h"
#include "hvconsole/VariableForm.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/CloseAtOnce.h"

namespace {

enum class Window { Main, Variables, Threads };

// The name becomes part of the test's name, so it must be unique and hold only characters allowed
// there.
struct Row {
    const char* name;
    Window window;
    bool usb;
    const char* silent;  // the query made silent
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// The silent query depends on the window, not on the link: both Main rows use PX, both Variables
// rows V 5.
const std::vector<Row> kRows = {
    {.name = "MainRS485", .window = Window::Main, .usb = false, .silent = "PX"},
    {.name = "MainUSB", .window = Window::Main, .usb = true, .silent = "PX"},
    {.name = "VariablesRS485", .window = Window::Variables, .usb = false, .silent = "V 5"},
    {.name = "VariablesUSB", .window = Window::Variables, .usb = true, .silent = "V 5"},
    {.name = "ThreadsRS485", .window = Window::Threads, .usb = false, .silent = "SPC0"},
    {.name = "ThreadsUSB", .window = Window::Threads, .usb = true, .silent = "SPC0"},
};

// The close cases depend on the row's link, so a plain Combine of two fixed lists would not do.
// Each row is paired only with the cases for its own usb value.
std::vector<std::tuple<Row, testsupport::CloseCase>> Cells() {
    std::vector<std::tuple<Row, testsupport::CloseCase>> cells;
    for (const Row& row : kRows)
        for (const testsupport::CloseCase& c : testsupport::CloseCases(row.usb))
            cells.emplace_back(row, c);
    return cells;
}

class CloseAtOnce : public rig::Fixture,
                    public ::testing::WithParamInterface<std::tuple<Row, testsupport::CloseCase>> {
  protected:
    void load(bool usb) {
        device = hv("01");
        w = loadMainOn(device, usb);
    }
    // Declared before the window, so the window is destroyed first. The tests also hand the device
    // to closeRig.
    std::shared_ptr<sim::HvDevice> device;
    std::unique_ptr<frmMain> w;
};

TEST_P(CloseAtOnce, HidesAtOnceAndSendsNothingAfter) {
    const auto& [row, c] = GetParam();
    load(row.usb);
    if (row.window == Window::Main) {
        // The run gets the window, its close button, its timer, a direct call of its tick and the
        // query to silence, so one routine serves all three windows.
        testsupport::RunCloseAtOnce(*ui, c.state, {w.get(), w->Command8, w->Timer1, [this] { w->Timer1_Timer(); }, row.silent},
                                    closeRig(device));
        return;
    }
    w->Timer1->stop();  // the main window pauses its poll under its children
    if (row.window == Window::Variables) {
        VariableForm v(modVeltrunic::Link(hvLink), w.get());
        // Stopped before the run, so no tick of the child's own comes in ahead of the state being
        // set up. The child is local and is gone before the main window it was given.
        v.Timer1->stop();
        testsupport::RunCloseAtOnce(*ui, c.state, {&v, v.Close, v.Timer1, [&v] { v.Timer1_Timer(); }, row.silent},
                                    closeRig(device));
    } else {
        MultiThread t(modVeltrunic::Link(hvLink), w.get());
        t.Timer1->stop();
        testsupport::RunCloseAtOnce(*ui, c.state, {&t, t.Command1, t.Timer1, [&t] { t.Timer1_Timer(); }, row.silent},
                                    closeRig(device));
    }
}

// Row and case names are joined, as in "MainUSB_" plus the case, because neither alone is unique
// in the suite.
INSTANTIATE_TEST_SUITE_P(Cells, CloseAtOnce, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<std::tuple<Row, testsupport::CloseCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
