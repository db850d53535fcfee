// Close in every state of the Ethernet link: the main window hides at once, whatever reply it is
// waiting for, and sends nothing more.
#include <gmock/gmock.h>

#include "tests/nwconsole/Rig.h"

namespace {

class CloseAtOnce : public nwtest::Rig, public ::testing::WithParamInterface<testsupport::CloseCase> {};

TEST_P(CloseAtOnce, TheMainWindowHidesAtOnceAndSendsNothingAfter) {
    Form1* main = connect();
    ASSERT_NE(main, nullptr);
    testsupport::RunCloseAtOnce(*ui, GetParam().state,
                                {main, main->Command8, main->Timer1, [main] { main->Timer1_Timer(); }, "PX"},
                                closeRig(nw));
}

INSTANTIATE_TEST_SUITE_P(Cells, CloseAtOnce, ::testing::ValuesIn(testsupport::CloseCases(false)),
                         [](const ::testing::TestParamInfo<testsupport::CloseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
