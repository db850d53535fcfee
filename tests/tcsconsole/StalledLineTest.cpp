// The ZRN-TC-S main window on a scripted line paced at 9600 baud: a device that stalls and then sends
// its backlog, a reply that never comes, a reply of another form. What a box shows is always its own
// command's value, and the poll comes back to its rate.
#include <gmock/gmock.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "tcsconsole/MainControlForm.h"
#include "tcsconsole/VariableForm.h"
#include "tcsconsole/XThreadForm.h"
#include "tests/support/PacedScriptLine.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

namespace {

// Each query's value, unlike every other's, so a box showing another command's value is seen.
const std::map<std::string, std::string> kDevice = {
    {"DN", "TCQ01"}, {"VER", "V322"}, {"ID", "ZRN-TC-S 9"}, {"HSPD", "2000"}, {"ACC", "300"},
    {"CUR", "500"},  {"PX", "1234"},  {"EX", "4321"},       {"MST", "1"},     {"EO", "1"},
    {"MM", "1"},     {"DO", "1"},     {"SPC", "7"},         {"SASTAT", "2"},
};

class TcsStalledLine : public ::testing::Test {
  protected:
    TcsStalledLine() {
        char cwd[4096];
        previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(chdir(folder.path().c_str()), 0);
        main = std::make_unique<MainControlForm>();
        main->ComAddress = "01";
        main->Baudrate = "9600";
        main->ComPortNumber = 1;
        main->Form_Load();
    }
    ~TcsStalledLine() override {
        main.reset();
        EXPECT_EQ(chdir(previous_.c_str()), 0);
    }

    // Ticks until the line's time has reached `ms`; after each, every box shows its own command's
    // value, the value it had, or the unknown text.
    void pollUntil(double ms) { line.tickUntil(ms, [this] { tickAndCheck(); }); }
    void tickAndCheck() {
        main->Timer1_Timer();
        expectOwnValues();
    }
    void expectOwnValues() {
        const auto own = [](QLineEdit* box, std::vector<std::string> allowed) {
            const std::string text = box->text().toStdString();
            EXPECT_THAT(allowed, ::testing::Contains(text)) << box->objectName().toStdString();
        };
        own(main->Current, {"", "0", "500"});
        own(main->Pos, {"", "0", "1234"});
        own(main->EncPos, {"", "0", "4321"});
        own(main->Stat, {"", "IDLE", "MOVING"});
        own(main->MoveMode, {"", "0", "ABS", "INC"});
        own(main->ProgIndex, {"", "0", "1", "7"});
        own(main->ProgStatus, {"", "Idle", "Paused"});
        const std::string version = main->Version->text().toStdString();
        EXPECT_TRUE(version == "V322" || version == "???") << version;
        const std::string id = main->ID->text().toStdString();
        EXPECT_TRUE(id == "ZRN-TC-S 9" || id == "???") << id;
        if (main->LinkOpen() && main->ProgStatus->text() == "Paused") {
            EXPECT_TRUE(main->EnableStat->isChecked());
        }
    }

    testsupport::TempFolder folder;
    testsupport::ScriptedUiScope ui;  // a message box fails the test
    testsupport::PacedScriptLine line{9600, kDevice};
    std::unique_ptr<MainControlForm> main;

  private:
    std::string previous_;
};

// A PX reply 1.5 s late, then the replies to the identity queries sent during the stall: no box ever
// shows another command's value, the link comes back, and so does the poll rate.
TEST_F(TcsStalledLine, AStallAndItsBacklogShiftNoValue) {
    ASSERT_EQ(main->ComStatusDisplay->text(), "Communication OK");
    const auto [before, after] = line.stallRun("PX", [this] { tickAndCheck(); });
    ASSERT_GT(before, 0.0);
    EXPECT_EQ(main->ComStatusDisplay->text(), "Communication OK");
    EXPECT_EQ(main->Pos->text(), "1234");
    EXPECT_EQ(main->ProgStatus->text(), "Paused");
    RecordProperty("PxPerSecondBefore", std::to_string(before));
    RecordProperty("PxPerSecondAfter", std::to_string(after));
    EXPECT_NEAR(after, before, before * 0.2) << before << " PX/s before, " << after << " after";
}

// A reply that never comes, or one of another form, after the value was shown: the value stays, and
// the poll goes on once the device answers again.
TEST_F(TcsStalledLine, AMissingOrForeignReplyLeavesTheShownValue) {
    const std::vector<std::function<void()>> faults = {
        [&] { line.silence("PX"); },
        [&] { line.replyOnce("PX", "\x7f~%\xfe"); },
        [&] { line.replyOnce("PX", "?PX"); },
        [&] { line.replyOnce("PX", "TCQ01"); },
        [&] { line.silence("MST"); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        pollUntil(line.nowMs() + 500);
        ASSERT_EQ(main->Pos->text(), "1234");
        ASSERT_EQ(main->Stat->text(), "MOVING");
        faults[i]();
        const std::size_t framesBefore = line.frames();
        for (int tick = 0; tick < 3; ++tick) {
            main->Timer1_Timer();
            expectOwnValues();
            EXPECT_EQ(main->Pos->text(), "1234");
            EXPECT_EQ(main->Stat->text(), "MOVING");
        }
        EXPECT_GT(line.frames(), framesBefore);
        pollUntil(line.nowMs() + 1500);
        EXPECT_EQ(main->ComStatusDisplay->text(), "Communication OK");
    }
}

// The identity read again after a lost link: an error, garbage or nothing for "ID" is not shown as the
// product's identity.
TEST_F(TcsStalledLine, AnIdentityReplyThatIsNoProductTextIsNotShown) {
    for (const std::string& junk : {std::string("?ID"), std::string("\x7f~%\xfe"), std::string()}) {
        SCOPED_TRACE(junk);
        line.silence("CUR");
        line.replyOnce("ID", junk);
        pollUntil(line.nowMs() + 2500);  // the lost link is looked for once a second
        EXPECT_EQ(main->ComStatusDisplay->text(), "Communication OK");
        EXPECT_EQ(main->ID->text(), "???");
    }
}

// The variables and threads windows on their own port: after one silent period (a stall, then its
// backlog; one message) they ask again quietly and fill again once the device answers.
TEST_F(TcsStalledLine, ChildWindowsFillAgainAfterASilentPeriod) {
    for (int v = 0; v < VariableForm::kVariables; ++v)
        line.setReply("V" + std::to_string(v), std::to_string(1000 + v));
    for (int t = 0; t < 2; ++t) {
        line.setReply("SPC" + std::to_string(t), std::to_string(50 + t));
        line.setReply("SASTAT" + std::to_string(t), "1");
    }
    for (bool variables : {true, false}) {
        SCOPED_TRACE(variables ? "variables" : "threads");
        std::unique_ptr<QDialog> window;
        std::function<std::vector<std::string>()> shown;
        std::function<void()> tick;
        std::vector<std::string> full;
        const auto fields = [](auto& w) {
            w.ComPortStatus = true;
            w.ComStatus = true;
            w.ComAddress = "01";
            w.Form_Load();
        };
        if (variables) {
            auto w = std::make_unique<VariableForm>();
            fields(*w);
            auto* raw = w.get();
            shown = [raw] {
                std::vector<std::string> texts;
                for (int v = 0; v < VariableForm::kVariables; ++v)
                    texts.push_back(raw->V0[v]->text().toStdString());
                return texts;
            };
            tick = [raw] { raw->Timer1_Timer(); };
            for (int v = 0; v < VariableForm::kVariables; ++v)
                full.push_back(std::to_string(1000 + v));
            window = std::move(w);
        } else {
            auto w = std::make_unique<XThreadForm>();
            fields(*w);
            auto* raw = w.get();
            shown = [raw] {
                return std::vector<std::string>{raw->ProgIndex0->text().toStdString(),
                                                raw->ProgIndex1->text().toStdString(),
                                                raw->ProgStatus0->text().toStdString(),
                                                raw->ProgStatus1->text().toStdString()};
            };
            tick = [raw] { raw->Timer1_Timer(); };
            full = {"50", "51", "Running", "Running"};
            window = std::move(w);
        }
        line.tickUntil(line.nowMs() + 1000, tick);
        ASSERT_EQ(shown(), full);
        ui->expectMessage(::testing::StartsWith("No Reply to Command: "));
        line.stall(variables ? "V5" : "SPC1", 1500);
        line.tickUntil(line.nowMs() + 3000, tick);
        line.tickUntil(line.nowMs() + 3000, tick);
        EXPECT_EQ(shown(), full);
        window.reset();
    }
}

}  // namespace
