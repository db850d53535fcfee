// tclconsole against zrnsim as a process over a pseudo-terminal: the program tools through the real
// progcompiler and progloader (compile, download into the device's store, upload and decompile,
// erase), and the device ended and started again while the console polls, while a child window or
// the setup window has the port, and during a loader job.
#include <gmock/gmock.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "common/controls/ProgramText.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/SetupParameters.h"
#include "tclconsole/VariableForm.h"
#include "tclconsole/modTcl.h"
#include "tests/support/JobLoss.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ::testing::HasSubstr;

size_t Count(const std::vector<std::string>& frames, const std::string& text) {
    return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [&](const std::string& f) {
        return f.find(text) != std::string::npos;
    }));
}

class TclConsoleE2e : public ::testing::Test {
  public:
    void SetUp() override {
        folder.linkBatchPrograms();
        start.DeviceAddress = "01";
        start.SerialBaud = "9600";
        start.SerialPortNumber = 1;
    }
    void TearDown() override { ::unsetenv("ZRN_COM1"); }
    size_t framesWith(const testsupport::SimProcess& sim, const std::string& text) const {
        return Count(sim.framesIn(), text);
    }
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    commLink::LinkState start;  // the start window's choice: COM1, 9600 baud, address 01
};

TEST_F(TclConsoleE2e, CompileDownloadUploadErase) {
    testsupport::SimProcess sim(folder.path(), {"--tcl", "01:9600:COM1"});
    ASSERT_TRUE(sim.ready());
    sim.exportEnv();
    MainControlForm main(start);
    main.Form_Load();
    main.Timer1->stop();
    ASSERT_EQ(main.ComStatusDisplay->text(), "Successful");

    programText::SetBoxText(*main.OrgProgram, "HSPD=1000\r\nSTOP\r\nABORT\r\nEND\r\n");
    ui->expectMessage("Done!");
    main.CompileAll->click();
    EXPECT_EQ(main.CompiledTotal->text(), "4");

    ui->expectMessage("Done!");
    main.DownloadSAP->click();
    EXPECT_EQ(framesWith(sim, "@01SA0=&84$1000"), 1u);
    EXPECT_EQ(framesWith(sim, "@01SA84="), 1u);  // the page filled to its end

    programText::SetBoxText(*main.OrgProgram, "");
    ui->expectMessage("Done!");
    main.UploadSAP->click();
    EXPECT_THAT(programText::BoxText(*main.OrgProgram), HasSubstr("HSPD=1000"));
    EXPECT_THAT(programText::BoxText(*main.OrgProgram), HasSubstr("ABORT"));
    EXPECT_THAT(programText::BoxText(*main.OrgProgram), ::testing::EndsWith("END\r\n"));

    ui->expectMessage("Done!");
    main.clearSpace->click();
    EXPECT_EQ(framesWith(sim, "@01SA1274="), 1u);  // every page of the store cleared
    // The console has its port back and talks to the device again.
    EXPECT_EQ(main.SendReceive("ID"), "Torqwell-TC");
}

const std::vector<std::string> kDevice = {"--tcl", "01:9600:COM1", "--no-pace"};
const std::vector<std::string> kPacedDevice = {"--tcl", "01:9600:COM1"};  // a job that takes its time

// Runs the event loop until `done` or the time is up.
bool RunUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// A program as a user runs it from the main window: compiled, downloaded and run, it counts, takes the
// axis home from where it was moved by hand and ends; the window shows each.
TEST_F(TclConsoleE2e, AProgramCompiledDownloadedAndRunHomesTheAxisAndEnds) {
    testsupport::SimProcess sim(folder.path(), kDevice);
    ASSERT_TRUE(sim.ready());
    sim.exportEnv();
    MainControlForm main(start);
    main.show();
    main.Form_Load();
    ASSERT_EQ(main.ComStatusDisplay->text(), "Successful");
    ASSERT_EQ(main.SendReceive("X-3000"), "OK");
    ASSERT_TRUE(RunUntil([&] { return main.Pos->text() == "-3000"; }, 10000)) << "moved by hand";

    programText::SetBoxText(*main.OrgProgram, "PRG 0\r\nHSPD=3000\r\nV1 = 0\r\nWHILE V1 < 3\r\nV1 = V1 + 1\r\n"
                                              "DELAY=1000\r\nENDWHILE\r\nHOMEX+\r\nWAITX\r\nEND\r\n");
    ui->expectMessage("Done!");
    main.CompileAll->click();
    ui->expectMessage("Done!");
    main.DownloadSAP->click();
    main.RunProg->click();
    EXPECT_TRUE(RunUntil([&] { return main.ProgStatus->text() == "Running"; }, 5000));
    EXPECT_TRUE(RunUntil([&] { return main.ProgStatus->text() == "Idle"; }, 20000)) << "the program ends";
    EXPECT_TRUE(RunUntil([&] { return main.Pos->text() == "0"; }, 3000)) << "at home";
    EXPECT_EQ(main.SendReceive("V 1"), "3");
    EXPECT_EQ(main.SendReceive("HSPD"), "3000");
}

// The device goes away while the console works and comes back.
class TclLostLink : public TclConsoleE2e {
  protected:
    void SetUp() override {
        TclConsoleE2e::SetUp();
        ui->allowAnyMessages();
    }
    std::unique_ptr<testsupport::SimProcess> startSim(const std::vector<std::string>& options = kDevice) {
        auto sim = std::make_unique<testsupport::SimProcess>(folder.path(), options);
        EXPECT_TRUE(sim->ready());
        sim->exportEnv();
        return sim;
    }
    // The main window as the start window shows it, polling.
    std::unique_ptr<MainControlForm> openMain() {
        auto main = std::make_unique<MainControlForm>(start);
        main->show();
        main->Form_Load();
        EXPECT_EQ(main->ComStatusDisplay->text(), "Successful");
        return main;
    }
    size_t messages() const { return ui->messages().size(); }
};

// What the user is doing when the device goes away; `lose` ends the simulator inside it.
struct Situation {
    const char* name;
    std::function<void(TclLostLink&, MainControlForm&, const std::function<void()>& lose)> run;
    bool duringProgramLines = false;  // the device goes once the loader has sent a program line
};

TEST_F(TclLostLink, OneMessageACalmWaitAndPollingAgainWhenTheDeviceReturns) {
    const auto watch = [](int ms) { QTest::qWait(ms); };
    const std::vector<Situation> situations = {
        {"polling",
         [&](TclLostLink&, MainControlForm&, const std::function<void()>& lose) {
             watch(300);
             lose();
             watch(3000);  // many ticks
         }},
        {"variables window",
         [&](TclLostLink& t, MainControlForm& main, const std::function<void()>& lose) {
             t.ui->onModal([&](QDialog& w) {
                 watch(300);
                 lose();
                 watch(2500);
                 static_cast<VariableForm&>(w).Close->click();
                 EXPECT_TRUE(RunUntil([&] { return !w.isVisible(); }, 2000)) << "the window closes";
             });
             main.Command7->click();
             watch(1000);
         }},
        {"setup window",
         [&](TclLostLink& t, MainControlForm& main, const std::function<void()>& lose) {
             t.ui->onModal([&](QDialog& w) {
                 lose();
                 auto& setup = static_cast<SetupParameters&>(w);
                 setup.UploadPar->click();
                 watch(1500);
                 setup.Close->click();
                 EXPECT_FALSE(w.isVisible()) << "the window closes";
             });
             main.SetupButton->click();
             watch(1500);
         }},
        {"loader job",
         [&](TclLostLink&, MainControlForm& main, const std::function<void()>& lose) {
             programText::SetBoxText(*main.OrgProgram, "HSPD=1000\r\nSTOP\r\nEND\r\n");
             main.CompileAll->click();
             ASSERT_EQ(main.CompiledTotal->text(), "3");
             lose();  // the device goes while the loader writes its lines
             main.DownloadSAP->click();
             watch(2500);
         },
         true},
    };
    for (const auto& s : situations) {
        SCOPED_TRACE(s.name);
        const auto& options = s.duringProgramLines ? kPacedDevice : kDevice;
        auto sim = startSim(options);
        auto main = openMain();
        ASSERT_TRUE(RunUntil([&] { return Count(sim->framesIn(), "@01PX") > 3; }, 3000)) << "polling";
        size_t before = 0;
        std::thread ender;
        s.run(*this, *main, [&] {
            before = messages();
            if (!s.duringProgramLines) {
                sim->terminate();
                return;
            }
            // The window thread waits for the loader; the device is pulled from beside it.
            ender = std::thread([pid = sim->pid(), &sim] {
                for (int i = 0; i < 1000 && Count(sim->framesIn(), "@01SA") == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            });
        });
        if (ender.joinable()) {
            ender.join();
            EXPECT_GT(Count(sim->framesIn(), "@01SA"), 0u) << "the loader had begun";
            sim->terminate();
        }
        EXPECT_EQ(messages(), before + 1) << "exactly one message";
        EXPECT_EQ(main->ComStatusDisplay->text(), "Error");
        EXPECT_EQ(main->ID->text(), "???");
        EXPECT_TRUE(main->isVisible());

        sim = startSim(options);
        EXPECT_TRUE(RunUntil([&] { return Count(sim->framesIn(), "@01PX") > 3; }, 5000))
            << "the console polls the returned device";
        EXPECT_EQ(main->ComStatusDisplay->text(), "Successful");
        EXPECT_EQ(main->ID->text(), "Torqwell-TC");
        EXPECT_EQ(messages(), before + 1) << "no message when it comes back";
        main->Command2->click();
        EXPECT_FALSE(main->isVisible());
        main.reset();
        sim->terminate();
    }
}

// A reply late by 1.5 s: the poll loses the link, finds the device again and polls at the rate it
// polled at before, with one loop.
TEST_F(TclLostLink, ThePollRateAfterALateReplyIsTheRateBefore) {
    const auto rate = [](testsupport::SimProcess& sim) {
        const size_t from = sim.framesIn().size();
        QTest::qWait(2000);
        return static_cast<double>(sim.framesIn().size() - from);
    };
    // On a paced line, where replies still on their way after a time-out would let frames run ahead.
    auto sim = startSim(kPacedDevice);
    auto main = openMain();
    QTest::qWait(500);
    const double before = rate(*sim);
    ASSERT_GT(before, 20);
    main.reset();
    sim->terminate();

    auto options = kPacedDevice;
    options.insert(options.end(), {"--fault", "01:delay=1500:PX:1"});
    sim = startSim(options);
    main = openMain();
    ASSERT_TRUE(RunUntil([&] { return Count(sim->framesIn(), "@01PX") > 5; }, 6000));
    EXPECT_EQ(main->ComStatusDisplay->text(), "Successful");
    const double after = rate(*sim);
    EXPECT_LT(after, before * 1.25) << "one poll loop, each frame after its reply";
    EXPECT_GT(after, before * 0.75);
    EXPECT_EQ(messages(), 0u);
}

// The device stopped during a Download and before a Clear Code Space: one message, "Error" while it is
// gone, the poll back within two seconds of its return and a Download "Done!", in the same window.
TEST_F(TclLostLink, ADeviceLostAroundALoaderJobIsSaidOnceShownAndTakenBack) {
    using testsupport::JobLoss;
    for (const JobLoss when : {JobLoss::DuringDownload, JobLoss::BeforeClear}) {
        SCOPED_TRACE(when == JobLoss::DuringDownload ? "during a download" : "before an erase");
        testsupport::JobLossRig rig{folder.path(), kDevice, "@01PX"};
        rig.start(when);
        auto main = openMain();
        const testsupport::JobLossConsole console{
            [&] {
                programText::SetBoxText(*main->OrgProgram, "HSPD=1000\r\nHSPD=2000\r\nHSPD=3000\r\nEND\r\n");
                main->CompileAll->click();
            },
            [&] { main->DownloadSAP->click(); }, [&] { main->clearSpace->click(); },
            [&] { return main->ComStatusDisplay->text() == "Error"; }};
        testsupport::RunJobLoss(rig, console, when, *ui);
        EXPECT_TRUE(main->isVisible());
        main->Command2->click();
    }
}

// A click 0.15 s after the device went, before the poll has said the loss or just after: one message
// for the loss, whichever says it; a loader job on a link whose loss was said runs no loader.
TEST_F(TclLostLink, AClickRightAfterTheDeviceWentSaysTheLossOnce) {
    const struct {
        const char* name;
        QPushButton* MainControlForm::*button;
    } rows[] = {{"JOG+", &MainControlForm::JOGP},
                {"Download", &MainControlForm::DownloadSAP},
                {"Clear Code Space", &MainControlForm::clearSpace},
                {"Run", &MainControlForm::RunProg}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::JobLossRig rig{folder.path(), kDevice, "@01PX"};
        rig.start(testsupport::JobLoss::BeforeClear);
        auto main = openMain();
        ASSERT_TRUE(RunUntil([&] { return rig.polls() > 3; }, 3000)) << "polling";
        programText::SetBoxText(*main->OrgProgram, "HSPD=1000\r\nEND\r\n");
        main->CompileAll->click();
        const size_t before = messages();
        rig.sim->terminate();
        QTest::qWait(150);
        ((*main).*row.button)->click();
        QTest::qWait(2500);
        EXPECT_EQ(messages(), before + 1) << ui->messages().back().text;
        EXPECT_EQ(main->ComStatusDisplay->text(), "Error");
        main->Command2->click();
    }
}

}  // namespace
