// nwconsole against zrnsim over TCP when the device goes away: while the main window polls, inside a
// child window, inside the setup window and during a loader job. Each time: one message, a quiet
// window that closes on request, and the start window's "Ethernet" takes the device back once it
// has returned on the same port.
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

enum class Where { Polling, Variables, Setup, LoaderJob };
struct Row {
    const char* name;
    Where where;
};

class NwLostLinkE2e : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        folder.linkBatchPrograms();
        startSim("0");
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
    bool pollsArrive() {
        const int before = polls();
        return QTest::qWaitFor([&] { return polls() > before + 5; }, 10000);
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

TEST_P(NwLostLinkE2e, OneMessageAQuietWindowThatClosesAndEthernetTakesTheDeviceBack) {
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
    }
    ASSERT_TRUE(main);
    EXPECT_FALSE(start->net().state.Open());
    EXPECT_EQ(main->Pos->text(), "") << "a position the console can no longer read";
    EXPECT_EQ(main->Stat->text(), "");
    if (row.where == Where::Polling) {
        // The main window closes on a lost link, once the user lets its text go; "Ethernet" opens a
        // fresh one below.
        ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
        main->Command8->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(main.isNull());
    }

    startSim(port);
    ASSERT_TRUE(sim->ready());
    connect();
    ASSERT_TRUE(main);
    EXPECT_TRUE(start->net().state.Open());
    EXPECT_TRUE(pollsArrive());
    if (row.where != Where::Polling) {
        EXPECT_EQ(main->OrgProgram->toPlainText(), "PRG 0\nEND") << "the same window, its text kept";
        ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
    }
    EXPECT_EQ(ui->messages().size(), 1u);
    main->Command8->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
}

INSTANTIATE_TEST_SUITE_P(Removed, NwLostLinkE2e,
                         ::testing::Values(Row{"Polling", Where::Polling}, Row{"Variables", Where::Variables},
                                           Row{"Setup", Where::Setup}, Row{"LoaderJob", Where::LoaderJob}),
                         [](const auto& info) { return std::string(info.param.name); });

// A poll reply that comes after its time-out leaves one poll loop: the rate afterwards is that of a
// device without the fault.
class NwLateReplyE2e : public NwLostLinkE2e {};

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
