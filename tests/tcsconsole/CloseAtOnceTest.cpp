// Close in every state of the RS-485 link: the main window and its variables window (a sweep of all
// 32 variables a tick) hide at once and send nothing more.
#include <gmock/gmock.h>

#include "tcsconsole/VariableForm.h"
#include "tests/tcsconsole/TcsRig.h"

namespace {

struct Row {
    const char* name;
    bool variables;
    const char* silent;  // the query made silent
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

std::vector<std::tuple<Row, testsupport::CloseCase>> Cells() {
    std::vector<std::tuple<Row, testsupport::CloseCase>> cells;
    for (const Row& row : {Row{.name = "Main", .variables = false, .silent = "PX"},
                           Row{.name = "Variables", .variables = true, .silent = "V5"}})
        for (const testsupport::CloseCase& c : testsupport::CloseCases(false))
            cells.emplace_back(row, c);
    return cells;
}

class CloseAtOnce : public tcsrig::Fixture,
                    public ::testing::WithParamInterface<std::tuple<Row, testsupport::CloseCase>> {
  protected:
    std::shared_ptr<sim::TcsDevice> device = addDevice("01", 9600, 322);
};

TEST_P(CloseAtOnce, HidesAtOnceAndSendsNothingAfter) {
    const auto& [row, c] = GetParam();
    if (!row.variables) {
        auto w = loadMain();
        ASSERT_TRUE(w->LinkOpen());
        testsupport::RunCloseAtOnce(*ui, c.state, {w.get(), w->Command2, w->Timer1, [&w] { w->Timer1_Timer(); }, row.silent},
                                    closeRig(device, linePort));
        return;
    }
    // As the main window opens it: its port handed over, the link usable.
    VariableForm v;
    v.ComPortStatus = true;
    v.ComStatus = true;
    v.ComPortNumber = static_cast<std::int16_t>(linePort);
    v.ComAddress = "01";
    v.Form_Load();
    v.Timer1->stop();
    testsupport::RunCloseAtOnce(*ui, c.state, {&v, v.Close, v.Timer1, [&v] { v.Timer1_Timer(); }, row.silent},
                                closeRig(device, linePort));
}

INSTANTIATE_TEST_SUITE_P(Cells, CloseAtOnce, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<std::tuple<Row, testsupport::CloseCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
