// Close in every state of the RS-485 link: the main window hides at once and sends nothing more.
#include <gmock/gmock.h>

#include "tclconsole/MainControlForm.h"
#include "tests/tclconsole/TclRig.h"

namespace {

class CloseAtOnce : public tclrig::Fixture, public ::testing::WithParamInterface<testsupport::CloseCase> {};

TEST_P(CloseAtOnce, TheMainWindowHidesAtOnceAndSendsNothingAfter) {
    MainControlForm w(tclrig::StartLink());
    w.Form_Load();
    ASSERT_TRUE(w.State().Open());
    testsupport::RunCloseAtOnce(*ui, GetParam().state, {&w, w.Command2, w.Timer1, [&w] { w.Timer1_Timer(); }, "PX"},
                                closeRig(tcl));
}

INSTANTIATE_TEST_SUITE_P(Cells, CloseAtOnce, ::testing::ValuesIn(testsupport::CloseCases(false)),
                         [](const ::testing::TestParamInfo<testsupport::CloseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
