// nwconsole against zrnsim over TCP when the device goes away: while the main window polls, inside a
// child window, inside the setup window, during a loader job, and when the device closes the socket
// at a click. Each time: one message, a quiet window that shows nothing as read, and the device taken
// back by itself once it is there again on the same port, the window never closed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <memory>

#include "nwconsole/Form1.h"
#include "nwconsole/Form2.h"
#include "nwconsole/Netbridge.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProgramFolder.h"

namespace {

enum class Where { Polling, Variables, Setup, LoaderJob, SocketClosedAtAClick };
struct Row {
    const char* name;
    Where where;
    std::vector<std::string> simOptions = {};
};
class NwLostLinkRig : public ::testing::Test {
  protected:
    // The options of the first zrnsim.
    virtual std::vector<std::string> firstSimOptions() const { return {}; }
    void SetUp() override {
        folder.linkBatchPrograms();
        startSim("0", firstSimOptions());
        ASSERT_TRUE(sim->ready());
        const std::string where = sim->env("ZRN_TCP_NW");
        ASSERT_EQ(where.rfind("127.0.0.1:", 0), 0u) << where;
        port = where.substr(10);
        ui->allowAnyMessages();
        start = std::make_unique<Form2>();
        connect();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(start->net().state.Open());
        ASSERT_TRUE(pollsArrive());
    }
    void TearDown() override {
        if (start)  // SetUp may have ended before the start window was made
            delete start->mainWindow();
    }

    void startSim(const std::string& on, std::vector<std::string> more = {}) {
        sim.reset();
        std::vector<std::string> options{"--nw", on};
        options.insert(options.end(), more.begin(), more.end());
        sim = std::make_unique<testsupport::SimProcess>(dir.path(), options);
    }
    void connect() {
        start->txtIP->setText("127.0.0.1");
        start->txtPort->setText(QString::fromStdString(port));
        start->cmdCon_Click();
        main = start->mainWindow();
    }
    // "PX" queries the device has received so far.
    int polls() const {
        int n = 0;
        for (const std::string& frame : sim->framesIn())
            n += frame.rfind("PX", 0) == 0 ? 1 : 0;
        return n;
    }
    // More than `count` "PX" queries arrive within `withinMs`.
    bool pollsArrive(int withinMs = 10000, int count = 5) {
        const int before = polls();
        return QTest::qWaitFor([&] { return polls() > before + count; }, withinMs);
    }
    // JOG+ clicked: true when "J+" reached the device.
    bool jogReaches() {
        const auto jogs = [&] {
            int n = 0;
            for (const std::string& frame : sim->framesIn())
                n += frame.rfind("J+", 0) == 0 ? 1 : 0;
            return n;
        };
        const int before = jogs();
        main->Button("Command13")->click();
        return QTest::qWaitFor([&] { return jogs() > before; }, 2000);
    }
    static double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
    // Several seconds of ticks on a lost link: no further message, and almost no CPU.
    void staysQuiet() {
        const double before = cpuSeconds();
        QTest::qWait(3000);
        EXPECT_LT(cpuSeconds() - before, 0.6) << "the console spins while unlinked";
        EXPECT_EQ(ui->messages().size(), 1u) << said();
    }
    std::string said() const {
        std::string all;
        for (const auto& m : ui->messages())
            all += "[" + m.text + "] ";
        return all;
    }

    testsupport::TempFolder dir;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::unique_ptr<testsupport::SimProcess> sim;
    std::string port;
    std::unique_ptr<Form2> start;
    QPointer<Form1> main;
};

class NwLostLinkE2e : public NwLostLinkRig, public ::testing::WithParamInterface<Row> {
    std::vector<std::string> firstSimOptions() const override { return GetParam().simOptions; }
};

TEST_P(NwLostLinkE2e, OneMessageAQuietWindowAndTheDeviceTakenBackByItself) {
    const Row row = GetParam();
    main->OrgProgram->insertPlainText("PRG 0\nEND");  // typed
    auto button = [](QWidget& w, const char* name) { return w.findChild<QPushButton*>(name); };
    switch (row.where) {
        case Where::Polling:
            sim->terminate();
            staysQuiet();
            break;
        case Where::Variables:
            ui->onModal([&](QDialog& w) {
                const auto variables = [&] {
                    int n = 0;
                    for (const std::string& frame : sim->framesIn())
                        n += frame.rfind("V ", 0) == 0 ? 1 : 0;
                    return n;
                };
                ASSERT_TRUE(QTest::qWaitFor([&] { return variables() > 5; }, 10000));
                sim->terminate();
                staysQuiet();
                button(w, "Close")->click();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
            });
            main->Command4->click();
            break;
        case Where::Setup:
            ui->onModal([&](QDialog& w) {
                sim->terminate();
                button(w, "UploadPar")->click();
                staysQuiet();
                button(w, "Command3")->click();
                EXPECT_FALSE(w.isVisible());
            });
            main->SetupButton->click();
            break;
        case Where::LoaderJob:
            main->EraseCode->click();
            sim->terminate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !main->DownloadTimer->isActive(); }, 60000));
            staysQuiet();
            break;
        case Where::SocketClosedAtAClick:
            // The device closes the socket at the jog and takes the next connect.
            main->Button("Command13")->click();
            ASSERT_EQ(ui->messages().size(), 1u);
            EXPECT_EQ(ui->messages()[0].text, "Comm Error! The link to 127.0.0.1:" + port + " was lost.");
            break;
    }
    ASSERT_TRUE(main);
    if (row.where != Where::SocketClosedAtAClick) {
        EXPECT_FALSE(start->net().state.Open());
        EXPECT_EQ(main->Pos->text(), "") << "a position the console can no longer read";
        EXPECT_EQ(main->Stat->text(), "");
        startSim(port);
        ASSERT_TRUE(sim->ready());
    }

    // Back on the same port: the same window polls again within two seconds, and its buttons reach
    // the device.
    EXPECT_TRUE(pollsArrive(2000, 0)) << "no poll within two seconds";
    EXPECT_TRUE(pollsArrive());
    EXPECT_TRUE(start->net().state.Open());
    EXPECT_TRUE(jogReaches());
    EXPECT_EQ(main->OrgProgram->toPlainText(), "PRG 0\nEND") << "the same window, its text kept";
    EXPECT_EQ(ui->messages().size(), 1u) << said();
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
    main->Command8->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
}

INSTANTIATE_TEST_SUITE_P(Removed, NwLostLinkE2e,
                         ::testing::Values(Row{"Polling", Where::Polling}, Row{"Variables", Where::Variables},
                                           Row{"Setup", Where::Setup}, Row{"LoaderJob", Where::LoaderJob},
                                           Row{"SocketClosedAtAClick", Where::SocketClosedAtAClick,
                                               {"--fault", "NW:vanish:J+:1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A poll reply that comes after its time-out leaves one poll loop: the rate afterwards is that of a
// device without the fault.
class NwLateReplyE2e : public NwLostLinkRig {};

TEST_F(NwLateReplyE2e, ALateReplyLeavesThePollRateAsItWas) {
    const auto rate = [&] {
        const int before = polls();
        QTest::qWait(2000);
        return polls() - before;
    };
    const int plain = rate();
    ASSERT_GT(plain, 5);
    main->Command8->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    startSim("0", {"--fault", "NW:delay=1500:PX:1"});
    ASSERT_TRUE(sim->ready());
    port = sim->env("ZRN_TCP_NW").substr(10);
    connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui->messages().size() == 1; }, 5000));
    EXPECT_EQ(ui->messages().back().text, "Comm Error! No resposne to command: PX.");
    QTest::qWait(1000);
    const int after = rate();
    EXPECT_GT(after, plain / 2) << "polling goes on";
    EXPECT_LT(after, plain * 3 / 2) << "a second poll loop";
    EXPECT_EQ(ui->messages().size(), 1u);
}

}  // namespace
