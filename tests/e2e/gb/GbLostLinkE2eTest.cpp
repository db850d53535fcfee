// gbconsole's main window in this process against zrnsim as a process over USB: the device taken away
// while polling, inside the editor, inside the setup window and during a loader job, then brought back
// and taken again through the device choice.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "common/controls/ProgramText.h"
#include "common/windows/ProgramEnd.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/ProgramEditForm.h"
#include "gbconsole/SetupForm.h"
#include "gbconsole/frmSelect.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "tests/support/JobLoss.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// startSim falls back on these options, so a restart without arguments brings up a device with no
// fault set.
const std::vector<std::string> kDevice{"--gb-usb", "01"};

// Processor time of this process, user and system added, in milliseconds. The simulator is its own
// process and does not count. With 1 s and 250000 us of user time and 0 s and 50000 us of system
// time the result is 1000 + 300 = 1300.
long long CpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The members are public because the lambdas of the row table reach them through a GbLostLink&,
// which protected access would refuse to the derived test class.
class GbLostLink : public ::testing::Test {
  public:
    void SetUp() override {
        folder.linkBatchPrograms();
        programEnd::setEndProgramHook([this] { ended = true; });
        ui->allowAnyMessages();
    }
    void TearDown() override {
        // The window goes before the simulator and the USB backend, so its timer cannot tick
        // against parts already taken down.
        window.reset();
        sim.reset();
        ::unsetenv("ZRN_USB_DIR");
        platform::setUsbBackend(nullptr);
        // The hook holds this fixture's address and has to be gone before the fixture is.
        programEnd::setEndProgramHook({});
    }

    // The new process is started before the assignment drops an old one, so reset sim first when
    // replacing it. A failed ASSERT leaves just this helper; the calling test runs on.
    void startSim(std::vector<std::string> options = kDevice) {
        sim = std::make_unique<testsupport::SimProcess>(folder.path(), options);
        ASSERT_TRUE(sim->ready());
        sim->exportEnv();
    }
    // Queues the answer to a device choice that has yet to open. Call it before the step that
    // shows the dialog, since that step blocks until the dialog is closed. Another kind of dialog
    // makes the cast throw.
    void expectChoice() {
        ui->onModal([](QDialog& d) {
            auto& select = dynamic_cast<frmSelect&>(d);
            select.DeviceList->setCurrentRow(0);
            select.cmdOK->click();
        });
    }
    void connect() {
        window = std::make_unique<MainControlForm>();
        expectChoice();
        window->Form_Load();
        ASSERT_TRUE(window->linkOpen());
        ASSERT_TRUE(window->Timer1->isActive());
    }
    // Counts whole frames equal to `frame`, not frames that contain it. Needs a live sim.
    std::size_t count(const std::string& frame) const {
        const auto frames = sim->framesIn();
        return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
    }
    // `n` is the size of the message list noted earlier; if nothing was added since, the result is
    // empty.
    std::vector<std::string> messagesSince(std::size_t n) const {
        std::vector<std::string> texts;
        const auto& all = ui->messages();
        for (std::size_t i = n; i < all.size(); ++i)
            texts.push_back(all[i].text);
        return texts;
    }

    // Declared first and so destroyed last: the simulator works in this folder.
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::unique_ptr<testsupport::SimProcess> sim;
    std::unique_ptr<MainControlForm> window;
    bool ended = false;
};

TEST_F(GbLostLink, OneMessageACalmWaitAndTheDeviceTakenBackThroughTheChoice) {
    struct Row {
        const char* where;
        std::vector<std::string> options;
        std::function<void(GbLostLink&)> loseDevice;  // takes the device away and shows the loss
        std::string lost = "Communication Error!";    // the loss's one message (its start)
    };
    const Row rows[] = {
        {"while polling", kDevice, [](GbLostLink& t) { t.sim->terminate(); }, {}},
        {"inside the editor",
         kDevice,
         [](GbLostLink& t) {
             // Queued ahead of the Command8 click below, which stays inside the editor until it
             // closes. Two buttons are pressed on the dead link, yet the row still allows one
             // message.
             t.ui->onModal([&t](QDialog& d) {
                 t.sim->terminate();
                 dynamic_cast<ProgramEditForm&>(d).RunProg->click();
                 dynamic_cast<ProgramEditForm&>(d).StopProg->click();
             });
             t.window->Command8->click();
         },
         {}},
        {"inside the setup window",
         kDevice,
         [](GbLostLink& t) {
             t.ui->onModal([&t](QDialog& d) {
                 t.sim->terminate();
                 auto& setup = dynamic_cast<SetupForm&>(d);
                 setup.Upload->click();
                 QTest::qWait(300);  // the main window polls on meanwhile
             });
             t.window->Command11->click();
         },
         {}},
        {"during a loader job",
         {"--gb-usb", "01", "--fault", "01:vanish:SA20*:1"},
         [](GbLostLink& t) { t.window->Command7->click(); },
         "DOWNLOAD FAILED!\r\nNo Reply to Command: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        startSim(row.options);
        connect();
        QTest::qWait(300);
        ASSERT_GT(count("PX"), 0u);

        // Messages pile up over the rows, so each row counts from its own mark.
        const std::size_t shown = ui->messages().size();
        row.loseDevice(*this);
        // Taken after the loss, so the work of the editor, setup window or loader job stays out of
        // the figure. The limit of 600 ms in a 3000 ms wait is a fifth of one core.
        const long long cpuBefore = CpuMs();
        QTest::qWait(3000);  // several seconds of ticks
        const long long cpu = CpuMs() - cpuBefore;
        std::vector<std::string> messages = messagesSince(shown);
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
        EXPECT_THAT(messages.back(), ::testing::StartsWith(row.lost));
        EXPECT_FALSE(window->linkOpen());
        EXPECT_EQ(window->Pos->text(), "COM ERR");
        EXPECT_LT(cpu, 600) << "ticks while unlinked must not spin";

        // Back, and taken again through the device choice.
        sim.reset();
        // Default options, so the loader row's fault does not strike again.
        startSim();
        expectChoice();
        // With the link lost, this click leads to the device choice, whose answer is queued just
        // above.
        window->UploadPar->click();
        ASSERT_TRUE(window->linkOpen());
        QTest::qWait(300);
        EXPECT_GT(count("PX"), 0u) << "polling again";
        EXPECT_NE(window->Pos->text(), "COM ERR");
        EXPECT_EQ(messagesSince(shown).size(), messages.size()) << "no message for the way back";

        window->Close->click();
        // The hook merely notes the end of the program, so the window still exists and its timer
        // can be checked.
        EXPECT_TRUE(ended);
        EXPECT_FALSE(window->Timer1->isActive());
        ended = false;
        window.reset();
        sim.reset();
    }
}

TEST_F(GbLostLink, APollRateAfterADelayedReplyAsBefore) {
    startSim({"--gb-usb", "01", "--fault", "01:delay=1500:CLR:1"});
    connect();
    QTest::qWait(200);
    // Polls were already sent while connecting, so both rates are differences between two counts.
    std::size_t start = count("PX");
    QTest::qWait(1000);
    const std::size_t before = count("PX") - start;
    ASSERT_GT(before, 0u);

    window->clear->click();  // its reply comes 1.5 s late
    start = count("PX");
    QTest::qWait(1000);
    const std::size_t after = count("PX") - start;
    EXPECT_TRUE(window->linkOpen());
    // Wide bounds for a loaded machine: with 50 polls before, 17 to 119 after will pass. The added
    // 20 matters when the first count is small.
    EXPECT_LT(after, 2 * before + 20) << before << " polls a second before, " << after << " after";
    EXPECT_GT(after * 3, before) << before << " polls a second before, " << after << " after";
    EXPECT_TRUE(ui->messages().empty());
}

// The device stopped during a Download and before a Clear Code Space: one message, "COM ERR" while it
// is gone, the poll back within two seconds of its return and a Download "Done!", in the same window.
TEST_F(GbLostLink, ADeviceLostAroundALoaderJobIsSaidOnceShownAndTakenBack) {
    using testsupport::JobLoss;
    for (const JobLoss when : {JobLoss::DuringDownload, JobLoss::BeforeClear}) {
        SCOPED_TRACE(when == JobLoss::DuringDownload ? "during a download" : "before an erase");
        // The rig stands in for the fixture's sim, which stays null in this test, so count() must
        // not be called here.
        testsupport::JobLossRig rig{folder.path(), kDevice, "PX"};
        rig.start(when);
        connect();
        // The lambdas hold references to the fixture's window and must not be called once it is
        // reset.
        const testsupport::JobLossConsole console{
            [&] {
                programText::SetBoxText(*window->OrgProgram,
                                        "HSPD=1000\r\nHSPD=2000\r\nHSPD=3000\r\nEND\r\n");
                window->CompileAll->click();
            },
            [&] { window->DownloadSAP->click(); }, [&] { window->Command7->click(); },
            [&] { return window->Pos->text() == "COM ERR"; }};
        testsupport::RunJobLoss(rig, console, when, *ui);
        window->Close->click();
        EXPECT_TRUE(ended);
        ended = false;
        // Reset inside the loop, while this pass's rig still exists; the window would otherwise
        // outlive it.
        window.reset();
    }
}

}  // namespace
