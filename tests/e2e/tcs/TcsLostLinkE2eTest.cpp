// tcsconsole against zrnsim as a process when the device goes away (the simulator ended, as when an
// adapter is pulled) and comes back at the same port: one message per lost link, calm retries, the
// windows closable, polling again once the device is back; and one poll loop after a late reply.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>
#include <cstdlib>
#include <functional>
#include <memory>

#include "common/controls/ProgramText.h"
#include "tcsconsole/MainControlForm.h"
#include "tcsconsole/ProgramEditForm2.h"
#include "tcsconsole/SetupParameters.h"
#include "tcsconsole/VariableForm.h"
#include "tests/support/JobLoss.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ::testing::StartsWith;

const std::vector<std::string> kDevice = {"--no-pace", "--tcs", "01:9600:COM1", "--firmware", "01:322"};

class TcsLostLinkE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.linkBatchPrograms();
        ui->allowAnyMessages();
    }
    void TearDown() override { ::unsetenv("ZRN_COM1"); }

    // paced: the line runs at its baud rate, as a real one does.
    std::unique_ptr<testsupport::SimProcess> start(std::vector<std::string> extra = {}, bool paced = false) {
        std::vector<std::string> options = kDevice;
        if (paced)
            options.erase(options.begin());  // "--no-pace"
        options.insert(options.end(), extra.begin(), extra.end());
        auto sim = std::make_unique<testsupport::SimProcess>(folder.path(), options);
        sim->exportEnv();
        return sim;
    }
    static std::size_t count(const testsupport::SimProcess& sim, const std::string& frame) {
        const auto frames = sim.framesIn();
        return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
    }
    std::size_t messages() const { return ui->messages().size(); }
    std::string messageTexts() const {
        std::string all;
        for (const auto& m : ui->messages())
            all += "[" + m.text + "] ";
        return all;
    }
    std::unique_ptr<MainControlForm> loadMain() {
        auto main = std::make_unique<MainControlForm>();
        main->ComAddress = "01";
        main->Baudrate = "9600";
        main->ComPortNumber = 1;
        main->Form_Load();
        return main;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
};

// Where the device goes away: while the main window polls, inside the variables window, inside the
// setup window, and during a loader job. Each time exactly one lost-link message, none more while the
// ticks go on for seconds, the device polled again once it is back, and the window closes on request.
TEST_F(TcsLostLinkE2e, TheDeviceRemovedAndBroughtBack) {
    enum class Where { Polling, VariablesWindow, SetupWindow, LoaderJob };
    for (Where where : {Where::Polling, Where::VariablesWindow, Where::SetupWindow, Where::LoaderJob}) {
        SCOPED_TRACE(static_cast<int>(where));
        ui->allowAnyMessages();
        const std::size_t before = messages();
        auto sim = start(where == Where::LoaderJob ? std::vector<std::string>{"--fault", "01:vanish:SA2=*:1"}
                                                   : std::vector<std::string>{});
        ASSERT_TRUE(sim->serving());
        auto main = loadMain();
        ASSERT_EQ(main->ComStatusDisplay->text(), "Communication OK");
        QTest::qWait(300);
        ASSERT_GT(count(*sim, "@01CUR<CR>"), 0u);

        switch (where) {
            case Where::Polling:
                sim->terminate();
                QTest::qWait(3000);
                break;
            case Where::VariablesWindow:
                ui->onModal([&](QDialog& w) {
                    QTest::qWait(300);
                    EXPECT_GT(count(*sim, "@01V31<CR>"), 0u);
                    sim->terminate();
                    QTest::qWait(3000);
                    EXPECT_EQ(messages() - before, 1u) << messageTexts();
                    sim = start();
                    QTest::qWait(2500);
                    EXPECT_GT(count(*sim, "@01V31<CR>"), 0u);  // the window polls again
                    w.reject();
                });
                main->Variable_Click();
                break;
            case Where::SetupWindow:
                ui->onModal([&](QDialog& w) {
                    auto& setup = dynamic_cast<SetupParameters&>(w);
                    sim->terminate();
                    setup.UploadPar_Click();
                    QTest::qWait(2000);
                    setup.UploadPar_Click();  // the link is marked unusable: the console's own word
                    sim = start();
                    setup.Close_Click();
                });
                main->Setup_Click();
                EXPECT_EQ(ui->messages().back().text, "Communication with device not open!");
                break;
            case Where::LoaderJob: {
                programText::SetBoxText(*main->OrgProgram, "V1=5\r\nV2=6\r\nV3=7\r\nV4=8\r\nEND\r\n");
                main->CompileAll_Click();
                const std::size_t compiled = messages();
                main->DownloadSAP_Click();  // the device vanishes at the third line
                EXPECT_THAT(ui->messages()[compiled].text, StartsWith("DOWNLOAD FAILED")) << messageTexts();
                sim->terminate();
                QTest::qWait(3000);
                break;
            }
        }
        // One message for the lost link; during a loader job, the job's own failure is that message.
        std::size_t lost = 0;
        for (std::size_t m = before; m < messages(); ++m) {
            const std::string& text = ui->messages()[m].text;
            if (text.rfind("Communication Error!", 0) == 0 || text.rfind("No Reply", 0) == 0 ||
                text.rfind("DOWNLOAD FAILED", 0) == 0)
                ++lost;
        }
        EXPECT_EQ(lost, 1u) << messageTexts();
        if (where != Where::VariablesWindow && where != Where::SetupWindow)
            sim = start();
        QTest::qWait(2500);
        EXPECT_GT(count(*sim, "@01CUR<CR>"), 0u) << messageTexts();
        EXPECT_EQ(main->ComStatusDisplay->text(), "Communication OK");
        main->Command2_Click();
        EXPECT_FALSE(main->MSComm1.PortOpen());
        EXPECT_FALSE(main->Timer1->isActive());
    }
}

// A reply 1.5 s late costs one time-out and a new identification; afterwards the console polls at the
// rate it polled before, with one poll loop.
TEST_F(TcsLostLinkE2e, ALateReplyLeavesOnePollLoop) {
    auto rate = [](testsupport::SimProcess& sim) {
        const std::size_t first = count(sim, "@01CUR<CR>");
        QTest::qWait(2000);
        return count(sim, "@01CUR<CR>") - first;
    };
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        auto clean = start({}, paced);
        auto main = loadMain();
        QTest::qWait(300);
        const std::size_t before = rate(*clean);
        main->Command2_Click();
        clean->terminate();
        ASSERT_GT(before, 0u);

        auto sim = start({"--fault", "01:delay=1500:PX:1"}, paced);
        auto late = loadMain();
        QTest::qWait(3000);  // the late reply and the identification after it
        EXPECT_EQ(late->ComStatusDisplay->text(), "Communication OK");
        const std::size_t after = rate(*sim);
        EXPECT_GT(after, 0u);
        EXPECT_LT(after, before * 3 / 2) << before << " before, " << after << " after";
        // The identity read again is the device's, not a reply the device still owed to "DN".
        EXPECT_EQ(late->Version->text(), "V322");
        EXPECT_NE(late->ID->text(), "TCQ01");
        late->Command2_Click();
    }
}

// The variables window on a paced line while one variable's query fails three times (the others
// answer): one message when the query goes unanswered, none for a reply of another form; the box
// never shows a value the device did not give, and it shows the device's once the query is answered.
TEST_F(TcsLostLinkE2e, OneVariableFailingThreeTimesInTheVariablesWindow) {
    const std::pair<const char*, std::size_t> faults[] = {
        {"silence", 1}, {"empty", 1}, {"error", 0}, {"garbage", 0}};
    for (const auto& [kind, lost] : faults) {
        SCOPED_TRACE(kind);
        const std::size_t before = messages();
        auto sim = start({"--fault", std::string("01:") + kind + ":V5:3"}, true);
        ASSERT_TRUE(sim->serving());
        auto main = loadMain();
        ASSERT_EQ(main->ComStatusDisplay->text(), "Communication OK");
        std::set<std::string> shown;
        ui->onModal([&](QDialog& w) {
            auto& v = dynamic_cast<VariableForm&>(w);
            for (const char* line : {"V5=55", "V7=77"}) {
                v.SendText->setText(line);
                QTest::keyClick(v.SendText, Qt::Key_Return);
            }
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] { shown.insert(v.V0[5]->text().toStdString()); });
            watch.start(5);
            QTest::qWait(6000);
            EXPECT_EQ(v.V0[5]->text(), "55");
            EXPECT_EQ(v.V0[7]->text(), "77");
            v.Close->click();
            EXPECT_FALSE(v.isVisible());
        });
        main->Variable_Click();
        EXPECT_EQ(messages() - before, lost) << messageTexts();
        shown.erase("0");  // the box before its first reading
        shown.erase("");   // not read yet
        EXPECT_EQ(shown, std::set<std::string>{"55"});
        EXPECT_TRUE(main->MSComm1.PortOpen());
        main->Command2_Click();
    }
}

// The device stopped during a Download and before a Clear Code Space, from the main window and from
// the program editor: one message (the editor's job, its take-back and the main window taking its port
// back as the editor closes say it once), "Invalid Port" while it is gone, the poll back within two
// seconds of its return and a Download "Done!", in the same main window.
TEST_F(TcsLostLinkE2e, ADeviceLostAroundALoaderJobIsSaidOnceShownAndTakenBack) {
    using testsupport::JobLoss;
    const std::string program = "V1=5\r\nV2=6\r\nV3=7\r\nV4=8\r\nEND\r\n";
    for (const bool inEditor : {false, true}) {
        for (const JobLoss when : {JobLoss::DuringDownload, JobLoss::BeforeClear}) {
            SCOPED_TRACE(std::string(inEditor ? "editor" : "main window") +
                         (when == JobLoss::DuringDownload ? ", during a download" : ", before an erase"));
            testsupport::JobLossRig rig{folder.path(), kDevice, "@01CUR<CR>"};
            rig.start(when);
            auto main = loadMain();
            // The editor's Download: its own compile, the download, the editor closed.
            const auto editorDownload = [&] {
                ui->onModal([&](QDialog& w) {
                    auto& editor = dynamic_cast<ProgramEditForm2&>(w);
                    programText::SetBoxText(*editor.OrgProgram, program);
                    editor.Command1_Click();
                    editor.DownloadSAP_Click();
                    w.done(0);
                });
                main->OpenText_Click();
            };
            const testsupport::JobLossConsole console{
                [&] {
                    programText::SetBoxText(*main->OrgProgram, program);
                    main->CompileAll_Click();
                },
                inEditor ? std::function<void()>(editorDownload) : [&] { main->DownloadSAP_Click(); },
                [&] { main->clearSpace_Click(); },
                [&] { return main->ComStatusDisplay->text() == "Invalid Port"; }};
            testsupport::RunJobLoss(rig, console, when, *ui);
            EXPECT_EQ(main->ComStatusDisplay->text(), "Communication OK");
            main->Command2_Click();
        }
    }
}

}  // namespace
