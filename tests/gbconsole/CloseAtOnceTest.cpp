// Close in every state of the USB link: the main window and its variables and thread windows hide at
// once and send nothing more.
#include <gmock/gmock.h>

#include "gbconsole/VariableForm.h"
#include "gbconsole/XThreadForm.h"
#include "tests/gbconsole/GbFixture.h"

namespace {

// Runs one close check for three windows, crossed with the link states supplied by the shared
// close cases. Cells() builds the pairs, and the test picks the window from the row, then passes
// its Close button, timer, tick function and silent query to the shared runner. The main window is
// loaded and polling in each case, because the child windows use its link.
enum class Window { Main, Variables, Threads };

struct Row {
    const char* name;
    Window window;
    const char* silent;  // the query made silent
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

std::vector<std::tuple<Row, testsupport::CloseCase>> Cells() {
    std::vector<std::tuple<Row, testsupport::CloseCase>> cells;
    for (const Row& row : {Row{.name = "Main", .window = Window::Main, .silent = "PX"},
                           Row{.name = "Variables", .window = Window::Variables, .silent = "V5"},
                           Row{.name = "Threads", .window = Window::Threads, .silent = "SPC0"}})
        for (const testsupport::CloseCase& c : testsupport::CloseCases(true))
            cells.emplace_back(row, c);
    return cells;
}

class CloseAtOnce : public gbtest::Fixture,
                    public ::testing::WithParamInterface<std::tuple<Row, testsupport::CloseCase>> {};

TEST_P(CloseAtOnce, HidesAtOnceAndSendsNothingAfter) {
    const auto& [row, c] = GetParam();
    auto& main = polling();
    if (row.window == Window::Main) {
        testsupport::RunCloseAtOnce(*ui, c.state, {&main, main.Close, main.Timer1, [&main] { main.Timer1_Timer(); }, row.silent},
                                    closeRig(gbDevice));
        // Closing the main window must end the program exactly once; the child windows have no
        // such check.
        EXPECT_EQ(programEnds, 1);
        return;
    }
    main.Timer1->stop();  // its ticks beside the window are not the window's
    if (row.window == Window::Variables) {
        VariableForm v(main.Link(), &main);
        // Only the tick function handed to the runner should poll, so the timer started with the
        // window is stopped first.
        v.Timer1->stop();
        testsupport::RunCloseAtOnce(*ui, c.state, {&v, v.Close, v.Timer1, [&v] { v.Timer1_Timer(); }, row.silent},
                                    closeRig(gbDevice));
    } else {
        XThreadForm t(main.Link());
        t.Timer1->stop();
        // In this window the closing button is the member Command1.
        testsupport::RunCloseAtOnce(*ui, c.state, {&t, t.Command1, t.Timer1, [&t] { t.Timer1_Timer(); }, row.silent},
                                    closeRig(gbDevice));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, CloseAtOnce, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<std::tuple<Row, testsupport::CloseCase>>& info) {
                             // Joins row and state, as in "Main_" followed by the state's name,
                             // which keeps names unique across the crossed cells.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
