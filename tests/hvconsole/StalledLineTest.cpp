// The ZRN-HV main window over RS-485 on a scripted line paced at 9600 baud: a device that stalls and
// then sends its backlog. What a box shows is always its own command's value, the link is taken back,
// and the poll comes back to its rate.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <memory>

#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/PacedScriptLine.h"
#include "tests/support/ScriptedUi.h"

namespace {

// Each query's value, unlike every other's, so a box showing another command's value is seen.
const std::map<std::string, std::string> kDevice = {
    {"DN", "HVQ01"}, {"VER", "V226"}, {"ID", "ZRN-HV 1"}, {"DEC", "900"},  {"SSPDM", "0"},  {"EO", "1"},
    {"EO=1", "OK"},  {"HSPD", "2000"}, {"LSPD", "100"},   {"ACC", "300"},  {"EDIO", "0"},   {"LTS", "2"},
    {"SYNS", "1"},   {"MM", "1"},      {"SASTAT", "2"},   {"SPC", "7"},    {"DX", "11"},    {"PX", "1234"},
    {"EX", "4321"},  {"PS", "2500"},   {"MST", "1"},      {"SLS", "1"},    {"SCV", "1"},    {"AI1", "55"},
    {"AI2", "66"},   {"ALM", "0"},     {"DI", "5"},       {"DO", "2"},     {"LTP", "333"},  {"LTE", "444"},
};

class HvStalledLine : public ::testing::Test {
  protected:
    HvStalledLine() {
        rig::ChooseSerial(hvLink);
        w = std::make_unique<frmMain>(hvLink);
        w->Form_Load();
    }
    ~HvStalledLine() override { w.reset(); }

    void tickAndCheck() {
        w->Timer1_Timer();
        const std::pair<QLineEdit*, std::vector<std::string>> boxes[] = {
            {w->MM, {"", "ABS", "INC"}},     {w->ProgStatus, {"", "Idle", "Paused"}},
            {w->ProgIndex, {"", "0", "7"}},  {w->delta, {"", "0", "11"}},
            {w->Pos, {"", "0", "1234"}},     {w->Enc, {"", "0", "4321"}},
            {w->Speed, {"", "0", "2500"}},   {w->Stat, {"", "IDLE", "CONST"}},
            {w->PosicheckStatus, {"", "IDLE", "MOVING"}}, {w->SyncStat, {"", "OFF", "WAITING"}},
            {w->AI1, {"", "0", "55"}},       {w->AI2, {"", "0", "66"}},
            {w->LatchStat, {"", "OFF", "ON"}}, {w->LatchPos, {"", "0", "333"}},
            {w->LatchEnc, {"", "0", "444"}},
        };
        for (const auto& [box, allowed] : boxes)
            EXPECT_THAT(allowed, ::testing::Contains(box->text().toStdString())) << box->objectName().toStdString();
    }

    modVeltrunic::MainLink hvLink;  // the console's link, as main owns it
    testsupport::ScriptedUiScope ui;
    testsupport::PacedScriptLine line{9600, kDevice};
    std::unique_ptr<frmMain> w;
};

TEST_F(HvStalledLine, AStallAndItsBacklogShiftNoValue) {
    ASSERT_TRUE(hvLink.state.Open());
    ui->expectMessage("No Reply to Command: PX");  // the lost link's one message
    const auto [before, after] = line.stallRun("PX", [this] { tickAndCheck(); });
    ASSERT_GT(before, 0.0);
    EXPECT_TRUE(hvLink.state.Open());
    EXPECT_EQ(w->Pos->text(), "1234");
    EXPECT_NEAR(after, before, before * 0.2) << before << " PX/s before, " << after << " after";
    RecordProperty("PxPerSecondBefore", std::to_string(before));
    RecordProperty("PxPerSecondAfter", std::to_string(after));
}

}  // namespace
