// hvconsole from its start window against zrnsim as a process: the device taken away while the
// console works (the simulator ended, as when the adapter is pulled) and brought back. On RS-485 the
// poll ticks take the device back by themselves; on USB the start window connects again.
#include <gmock/gmock.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "common/windows/ProgramEnd.h"
#include "hvconsole/ChooseSetup.h"
#include "hvconsole/CommType.h"
#include "hvconsole/Setup.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/VeltrunicCom.h"
#include "tests/support/JobLoss.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

enum class Road { Serial, Usb };
enum class Where { Polling, VariablesWindow, SetupWindow, LoaderJob };

class HvConsoleE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.linkBatchPrograms();
        programEnd::setEndProgramHook([this] { ++programEnds; });
        hvLink.state = {};
        ui->allowAnyMessages();
    }
    void TearDown() override {
        sim.reset();
        hvLink.state = {};
        ::unsetenv("ZRN_COM1");
        ::unsetenv("ZRN_USB_DIR");
        platform::setUsbBackend(nullptr);
        programEnd::setEndProgramHook({});
    }

    static std::vector<std::string> Options(Road road, std::vector<std::string> more = {}) {
        std::vector<std::string> o = road == Road::Serial
                                         ? std::vector<std::string>{"--hv", "01:9600:COM1", "--no-pace"}
                                         : std::vector<std::string>{"--hv-usb", "01"};
        o.insert(o.end(), more.begin(), more.end());
        return o;
    }
    // The device attached (again): the serial port link and the USB socket keep their paths.
    void Attach(Road road, std::vector<std::string> more = {}) {
        sim = std::make_unique<testsupport::SimProcess>(folder.path(), Options(road, std::move(more)));
        ASSERT_TRUE(sim->ready());
        sim->exportEnv();
    }
    static void Pump(int ms) { QTest::qWait(ms); }
    // Pumps events until `done` holds or `ms` have gone by (a loaded machine may be slow to start).
    static bool PumpUntil(const std::function<bool()>& done, int ms = 8000) {
        for (int waited = 0; waited < ms && !done(); waited += 100)
            QTest::qWait(100);
        return done();
    }
    // Frames of this simulator run that hold `command`.
    size_t Frames(const std::string& command) const {
        const auto frames = sim->framesIn();
        return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [&](const std::string& f) {
            return f.find(command) != std::string::npos;
        }));
    }
    std::string MessagesSince(size_t first) const {
        std::string all;
        for (size_t i = first; i < ui->messages().size(); ++i)
            all += "[" + ui->messages()[i].text + "] ";
        return all;
    }
    // Connects from the start window: RS-485 with its first-run settings, or USB with the first device
    // listed; `inMain` runs in the main window.
    void Connect(CommType& start, Road road, std::function<void(frmMain&)> inMain) {
        if (road == Road::Usb) {
            ui->onModal([](QDialog& d) {
                auto& select = dynamic_cast<frmSelect&>(d);
                ASSERT_GE(select.DeviceList->count(), 1);
                select.DeviceList->setCurrentRow(0);
                select.cmdOK->click();
            });
        }
        ui->onModal([inMain](QDialog& d) { inMain(dynamic_cast<frmMain&>(d)); });
        (road == Road::Usb ? start.Command1 : start.Command25)->click();
        ui->verify();
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::unique_ptr<testsupport::SimProcess> sim;
    int programEnds = 0;  // EndProgram calls
    modVeltrunic::MainLink hvLink;  // the console's link, as main owns it
};

TEST_F(HvConsoleE2e, ADeviceTakenAwayGivesOneMessageAndIsTakenBackWhenItReturns) {
    const struct {
        const char* name;
        Road road;
        Where where;
    } rows[] = {
        {"serial, while polling", Road::Serial, Where::Polling},
        {"serial, in the variables window", Road::Serial, Where::VariablesWindow},
        {"serial, in the setup window", Road::Serial, Where::SetupWindow},
        {"serial, during an upload", Road::Serial, Where::LoaderJob},
        {"USB, while polling", Road::Usb, Where::Polling},
        {"USB, during an upload", Road::Usb, Where::LoaderJob},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Attach(row.road);
        hvLink.state = {};
        CommType start(hvLink);
        bool closedOnRequest = false;
        Connect(start, row.road, [&](frmMain& main) {
            ASSERT_TRUE(PumpUntil([&] { return Frames("PX") > 0; })) << "the console polls";
            const size_t first = ui->messages().size();
            switch (row.where) {
                case Where::Polling:
                    sim->terminate();
                    Pump(3000);
                    break;
                case Where::VariablesWindow:
                    ui->onModal([&](QDialog& variables) {
                        EXPECT_TRUE(PumpUntil([&] { return Frames("V") > 0; }));
                        sim->terminate();
                        Pump(3000);
                        EXPECT_EQ(ui->messages().size() - first, 1u) << MessagesSince(first);
                        Attach(row.road);
                        EXPECT_TRUE(PumpUntil([&] { return Frames("V") > 0; }))
                            << "the variables window polls again";
                        variables.findChild<QPushButton*>("Close")->click();
                    });
                    main.Command22->click();
                    break;
                case Where::SetupWindow:
                    ui->onModal([&](QDialog& chooser) {
                        auto& choose = dynamic_cast<ChooseSetup&>(chooser);
                        ui->onModal([&](QDialog& window) {
                            auto& setup = dynamic_cast<::Setup&>(window);
                            sim->terminate();
                            setup.UploadPar->click();
                            Pump(2000);
                            setup.UploadPar->click();  // nothing sent on a lost link, no message
                            setup.Command3->click();
                        });
                        choose.Command2->click();
                        choose.Command3->click();
                    });
                    main.SetupButton->click();
                    break;
                case Where::LoaderJob:
                    sim->terminate();
                    main.UploadSAP->click();
                    Pump(2000);
                    break;
            }
            EXPECT_EQ(ui->messages().size() - first, 1u) << MessagesSince(first);
            if (row.where != Where::VariablesWindow)
                Attach(row.road);
            Pump(2500);
            EXPECT_EQ(ui->messages().size() - first, 1u) << MessagesSince(first);
            EXPECT_TRUE(PumpUntil([&] { return Frames("PX") > 0; }))
                << "polling again once the device is back";
            main.Command8->click();
            closedOnRequest = !main.isVisible();
        });
        EXPECT_TRUE(closedOnRequest);
        // The start window connects again without a restart of the program.
        Connect(start, row.road, [&](frmMain& main) {
            const size_t before = Frames("PX");
            EXPECT_TRUE(PumpUntil([&] { return Frames("PX") > before; }));
            main.Command8->click();
        });
        EXPECT_EQ(programEnds, 0);
        sim.reset();
    }
}

// The device stopped during a Download and before a Clear Code Space, on RS-485 and USB: one message,
// the poll's boxes empty and its lamps dark while it is gone, the poll back within two seconds of its
// return and a Download "Done!", in the same main window.
TEST_F(HvConsoleE2e, ADeviceLostAroundALoaderJobIsSaidOnceShownAndTakenBack) {
    using testsupport::JobLoss;
    for (const Road road : {Road::Serial, Road::Usb}) {
        for (const JobLoss when : {JobLoss::DuringDownload, JobLoss::BeforeClear}) {
            SCOPED_TRACE(std::string(road == Road::Serial ? "RS-485" : "USB") +
                         (when == JobLoss::DuringDownload ? ", during a download" : ", before an erase"));
            testsupport::JobLossRig rig{folder.path(), Options(road), "PX"};
            rig.start(when);
            hvLink.state = {};
            CommType start(hvLink);
            Connect(start, road, [&](frmMain& main) {
                const testsupport::JobLossConsole console{
                    [&] {
                        main.OrgProgram->setPlainText("PRG 0\nHSPD=4000\nV1=1\nV2=2\nV3=3\nEND\n");
                        main.CompileAll->click();
                    },
                    [&] { main.DownloadSAP->click(); }, [&] { main.Command24->click(); },
                    [&] {
                        return main.Pos->text().isEmpty() && main.Stat->text().isEmpty() &&
                               main.ProgStatus->text().isEmpty() && !main.Home->isLit() &&
                               !main.StartDI->isLit();
                    }};
                testsupport::RunJobLoss(rig, console, when, *ui);
                main.Command8->click();
            });
            EXPECT_EQ(programEnds, 0);
        }
    }
}

// A program as a newcomer runs it from the main window: compiled, downloaded, run; the axis moves, the
// program ends and the window says so.
TEST_F(HvConsoleE2e, AProgramCompiledDownloadedAndRunMovesTheAxisAndEnds) {
    Attach(Road::Serial);
    CommType start(hvLink);
    Connect(start, Road::Serial, [&](frmMain& main) {
        main.OrgProgram->setPlainText("PRG 0\nHSPD=4000\nLSPD=500\nACC=100\nDEC=100\nABS\nV1 = 0\n"
                                      "WHILE V1 < 2\nX3000\nWAITX\nX0\nWAITX\nV1 = V1 + 1\nENDWHILE\nEND\n");
        main.CompileAll->click();
        main.DownloadSAP->click();
        ASSERT_GT(Frames("SA0=PS0"), 0u) << "downloaded";
        main.RunProg->click();
        EXPECT_TRUE(PumpUntil([&] { return main.ProgStatus->text() == "Running"; }))
            << main.ProgStatus->text().toStdString();
        long long farthest = 0;
        EXPECT_TRUE(PumpUntil(
            [&] {
                farthest = std::max(farthest, main.Pos->text().toLongLong());
                return main.ProgStatus->text() == "Idle";
            },
            20000))
            << "the program ends";
        EXPECT_GT(farthest, 0) << "the axis moved";
        EXPECT_TRUE(PumpUntil([&] { return main.Pos->text() == "0"; })) << "and came back";
        main.Command8->click();
    });
}

// A program that calls a SUB it does not hold (the compiler takes it, the device reports the call when
// it runs) comes back from the device as it went down: the upload shows the call, with a comment line
// that names it, and the text compiles to the same lines again.
TEST_F(HvConsoleE2e, AnUploadedCallOfASubTheProgramDoesNotHoldIsShownWithANote) {
    Attach(Road::Serial);
    CommType start(hvLink);
    Connect(start, Road::Serial, [&](frmMain& main) {
        main.OrgProgram->setPlainText("PRG 0\nHSPD=4000\nGOSUB 7\nEND\n");
        main.CompileAll->click();
        main.DownloadSAP->click();
        ASSERT_EQ(Frames("SA2=GS7"), 1u) << "downloaded";
        main.OrgProgram->setPlainText("OLD\n");
        main.UploadSAP->click();
        const std::string shown = main.OrgProgram->toPlainText().toStdString();
        EXPECT_THAT(shown,
                    ::testing::HasSubstr("PRG 0\nHSPD=4000\nGOSUB 7\n"
                                         "; GOSUB 7 calls SUB 7, which this program does not hold\nEND\n"));
        const size_t downloads = Frames("SA2=GS7");
        main.CompileAll->click();
        main.DownloadSAP->click();
        EXPECT_EQ(Frames("SA2=GS7"), downloads + 1) << "the shown text compiles to the same lines";
        EXPECT_EQ(Frames("SA3=XX"), 2u);
        main.Command8->click();
    });
}

// A reply 1.5 s late: the link is lost once and taken back by the poll ticks, the late reply is never
// read for a poll, and the console then polls at the rate it polled before, with one poll loop.
TEST_F(HvConsoleE2e, AReplyAnsweredLateLeavesOnePollLoopAtTheRateBefore) {
    Attach(Road::Serial, {"--fault", "01:delay=1500:XYZ:1"});
    CommType start(hvLink);
    Connect(start, Road::Serial, [&](frmMain& main) {
        Pump(500);
        const size_t a = Frames("PX");
        Pump(1500);
        const size_t before = Frames("PX") - a;
        ASSERT_GT(before, 0u);
        main.SendText->setText("XYZ");
        main.Send->click();
        Pump(2000);
        const auto& shown = ui->messages();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& m) {
            return m.text == "No Reply to Command: XYZ";
        })) << MessagesSince(0);
        // The device answers again after its late reply; a loaded machine may need a few more ticks.
        for (int tick = 0; tick < 80 && !hvLink.state.Open(); ++tick)
            Pump(100);
        ASSERT_TRUE(hvLink.state.Open()) << MessagesSince(0);
        const size_t b = Frames("PX");
        Pump(1500);
        const size_t after = Frames("PX") - b;
        // A second poll loop would double the rate.
        EXPECT_LT(after, 2 * before + 10);
        EXPECT_GT(2 * after + 10, before);
        main.Command8->click();
    });
}

}  // namespace
