// The ZRN-TC-L main window and its variables and threads windows on a scripted line paced at 9600
// baud: a device that stalls and then sends its backlog, a reply that never comes, a reply of another
// form. What a box shows is always its own command's value, and the poll comes back to its rate.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <functional>
#include <memory>

#include "common/link/ConsoleLink.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/MultiThread.h"
#include "tclconsole/VariableForm.h"
#include "tclconsole/modTcl.h"
#include "tests/support/PacedScriptLine.h"
#include "tests/support/ScriptedUi.h"
#include "tests/tclconsole/TclRig.h"

namespace {

// Each query's value, unlike every other's, so a box showing another command's value is seen.
std::map<std::string, std::string> Device() {
    std::map<std::string, std::string> d = {
        {"ID", "Torqwell-TC"}, {"VER", "V335"}, {"SYNC", "1"},  {"SYNP", "900"}, {"DN", "TCQ01"},
        {"HSPD", "2000"},      {"LSPD", "100"}, {"ACC", "300"}, {"DEC", "400"},  {"AR", "0"},
        {"EX", "4321"},        {"PX", "1234"},  {"SPC", "7"},   {"DX", "11"},    {"PS", "2500"},
        {"LTP", "333"},        {"LTE", "444"},  {"LTS", "2"},   {"SYNS", "1"},   {"CUR", "600"},
        {"MST", "1"},          {"SLS", "1"},    {"DI", "5"},    {"DO", "2"},     {"SASTAT", "2"},
        {"SCV", "1"},          {"EO", "1"},     {"MM", "1"},
    };
    for (int v = 0; v < 100; ++v)
        d["V " + std::to_string(v)] = std::to_string(1000 + v);
    for (int t = 0; t < 2; ++t) {
        d["SASTAT " + std::to_string(t)] = "1";
        d["SPC " + std::to_string(t)] = std::to_string(50 + t);
    }
    return d;
}

class TclStalledLine : public ::testing::Test {
  protected:
    TclStalledLine() {
        main = std::make_unique<MainControlForm>(tclrig::StartLink());
        main->Form_Load();
    }

    // Ticks until the line's time has reached `ms`; after each, every box shows its own command's
    // value, the value it had, or the unknown text.
    void pollUntil(double ms) { line.tickUntil(ms, [this] { tickAndCheck(); }); }
    void tickAndCheck() {
        main->Timer1_Timer();
        expectOwnValues();
    }
    // Every box shows its own command's value or nothing (not read yet).
    void expectOwnValues() {
        const std::pair<QLineEdit*, std::vector<std::string>> boxes[] = {
            {main->Enc, {"", "4321"}},         {main->Pos, {"", "1234"}},
            {main->ProgIndex, {"", "7"}},      {main->delta, {"", "11"}},
            {main->Speed, {"", "2500"}},       {main->LatchPos, {"", "333"}},
            {main->LatchEnc, {"", "444"}},     {main->LatchStat, {"", "ON"}},
            {main->SyncStat, {"", "WAITING"}}, {main->CurCurrent, {"", "600"}},
            {main->Stat, {"", "CONST"}},       {main->PosicheckStatus, {"", "MOVING"}},
            {main->ProgStatus, {"", "Paused"}}, {main->MoveMode, {"", "INC"}},
        };
        for (const auto& [box, allowed] : boxes)
            EXPECT_THAT(allowed, ::testing::Contains(box->text().toStdString())) << box->objectName().toStdString();
        const std::string version = main->Version->text().toStdString();
        EXPECT_TRUE(version == "V335" || version == "???") << version;
    }

    testsupport::ScriptedUiScope ui;  // a message box fails the test
    testsupport::PacedScriptLine line{9600, Device()};
    std::unique_ptr<MainControlForm> main;
};

TEST_F(TclStalledLine, AStallAndItsBacklogShiftNoValue) {
    ASSERT_EQ(main->ComStatusDisplay->text(), "Successful");
    const auto [before, after] = line.stallRun("PX", [this] { tickAndCheck(); });
    ASSERT_GT(before, 0.0);
    EXPECT_EQ(main->ComStatusDisplay->text(), "Successful");
    EXPECT_EQ(main->Pos->text(), "1234");
    RecordProperty("PxPerSecondBefore", std::to_string(before));
    RecordProperty("PxPerSecondAfter", std::to_string(after));
    EXPECT_NEAR(after, before, before * 0.2) << before << " PX/s before, " << after << " after";
}

// A reply that never comes, or one of another form, after the value was shown: the value stays (never
// "0" or the foreign text), and the poll goes on once the device answers again.
TEST_F(TclStalledLine, AMissingOrForeignReplyLeavesTheShownValue) {
    const std::vector<std::function<void()>> faults = {
        [&] { line.silence("PX"); },
        [&] { line.replyOnce("PX", "\x7f~%\xfe"); },
        [&] { line.replyOnce("PX", "?PX"); },
        [&] { line.silence("EX"); },  // Position and the group after it not reached
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        pollUntil(line.nowMs() + 500);
        ASSERT_EQ(main->Pos->text(), "1234");
        ASSERT_EQ(main->CurCurrent->text(), "600");
        faults[i]();
        for (int tick = 0; tick < 3; ++tick) {
            main->Timer1_Timer();
            expectOwnValues();
            EXPECT_EQ(main->Pos->text(), "1234");
            EXPECT_EQ(main->CurCurrent->text(), "600");
            EXPECT_EQ(main->ProgIndex->text(), "7");
        }
        pollUntil(line.nowMs() + 1500);
        EXPECT_EQ(main->ComStatusDisplay->text(), "Successful");
    }
}

// The variables and threads windows on the main window's link: after one silent period (its one
// message) they ask again quietly and fill again once the device answers.
TEST_F(TclStalledLine, ChildWindowsFillAgainAfterASilentPeriod) {
    for (bool variables : {true, false}) {
        SCOPED_TRACE(variables ? "variables" : "threads");
        commLink::ConsoleLink link = main->ChildLink();
        main->State().ClosePort();
        std::unique_ptr<QDialog> window;
        std::function<std::vector<std::string>()> shown;
        if (variables) {
            auto w = std::make_unique<VariableForm>(link);
            auto* raw = w.get();
            shown = [raw] {
                std::vector<std::string> texts;
                for (QLineEdit* box : raw->V0)
                    texts.push_back(box->text().toStdString());
                return texts;
            };
            window = std::move(w);
        } else {
            auto w = std::make_unique<MultiThread>(link);
            w->Form_Load();
            auto* raw = w.get();
            shown = [raw] {
                return std::vector<std::string>{raw->ProgIndex[0]->text().toStdString(),
                                                raw->ProgIndex[1]->text().toStdString(),
                                                raw->ProgStatus[0]->text().toStdString(),
                                                raw->ProgStatus[1]->text().toStdString()};
            };
            window = std::move(w);
        }
        std::vector<std::string> full;
        if (variables) {
            for (int v = 0; v < 100; ++v)
                full.push_back(std::to_string(1000 + v));
        } else {
            full = {"50", "51", "Running", "Running"};
        }
        const auto tick = [&] {
            if (auto* v = dynamic_cast<VariableForm*>(window.get()))
                v->Timer1_Timer();
            else
                dynamic_cast<MultiThread*>(window.get())->Timer1_Timer();
        };
        const auto tickUntil = [&](double ms) { line.tickUntil(ms, tick); };
        tickUntil(line.nowMs() + 2000);
        ASSERT_EQ(shown(), full);
        // Silent for a while (a stall, then its backlog): one message, then calm retries.
        ui->expectMessage(::testing::StartsWith("No Reply to Command: "));
        line.stall(variables ? "V 5" : "SPC 1", 1500);
        tickUntil(line.nowMs() + 3000);
        for (const std::string& text : shown())
            EXPECT_THAT(text, ::testing::Not(::testing::StartsWith("0"))) << "a non-reply shown";
        tickUntil(line.nowMs() + 5000);
        EXPECT_EQ(shown(), full);
        window.reset();
        modTcl::OpenPort(main->State());
    }
}

}  // namespace
