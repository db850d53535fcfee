// The main window and its child windows when the device goes away over TCP and comes back: the socket
// closed and the loss said once, nothing sent while it is gone but a connect once a second, and the
// device taken back by itself, the window never closed.
#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "nwconsole/Setup.h"
#include "nwconsole/VariableForm.h"
#include "platform/Sleep.h"
#include "tests/nwconsole/Rig.h"

namespace {

using Strings = std::vector<std::string>;
const std::string kLost = "Comm Error! The link to 127.0.0.1:5001 was lost.";

class NwLostLink : public nwtest::Rig {
  protected:
    void SetUp() override {
        main = connect();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(nw->command("PX=4321"), "OK");
        main->Timer1_Timer();
        ASSERT_EQ(main->Pos->text(), "4321");
    }
    Netbridge::EthernetLink& link() { return start->net(); }
    // The main window's ticks for `ms`, each after the timer's interval.
    void tickFor(long long ms) {
        for (const long long end = clock->nowMs() + ms; clock->nowMs() < end;) {
            platform::Sleep(main->Timer1->interval());
            main->Timer1_Timer();
        }
    }
    // Ticks until the window shows the position again, two seconds at most; how long it took.
    long long tickUntilPolled() {
        const long long from = clock->nowMs();
        while (main->Pos->text() != "4321" && clock->nowMs() - from < 2000) {
            platform::Sleep(main->Timer1->interval());
            main->Timer1_Timer();
        }
        return clock->nowMs() - from;
    }
    // The device closes the socket at its next "EX"; with `refusing` it takes no connection either.
    void loseDevice(bool refusing) {
        nw->faults().add(sim::parseFault("vanish:EX:1"));
        net()->setRefusing(refusing);
    }
    bool showsNothingRead() const {
        for (QLineEdit* box : {main->Pos, main->Enc, main->delta, main->Speed, main->Stat, main->MM,
                               main->PosicheckStatus, main->Text1, main->Text2, main->Text3, main->ProgStatus,
                               main->ProgIndex})
            if (!box->text().isEmpty())
                return false;
        return !main->PosLim->isLit() && !main->Home->isLit() && !main->InPosDO->isLit();
    }
    std::size_t handed() const { return net()->buffers().size(); }
    int opens() const {
        int n = 0;
        for (const std::string& e : events())
            n += e.rfind("open ", 0) == 0 ? 1 : 0;
        return n;
    }
    void click(const char* name) { QTest::mouseClick(main->Button(name), Qt::LeftButton); }

    Form1* main = nullptr;
};

struct Gone {
    const char* name;
    bool refusing;       // the server stopped: connects are refused until it is back
    long long goneMs;    // how long it stays away
};

class NwDeviceGone : public NwLostLink, public ::testing::WithParamInterface<Gone> {};

TEST_P(NwDeviceGone, OneMessageNothingSentAndTheDeviceTakenBackByItself) {
    const Gone gone = GetParam();
    main->OrgProgram->setPlainText("PRG 0");
    clearLogs();
    net()->clearEvents();
    loseDevice(gone.refusing);
    // By the time the message is up, the window no longer shows the old values and ticks calmly.
    ui->expectMessage(::testing::AllOf(::testing::Eq(kLost), ::testing::Truly([this](const std::string&) {
                                           return showsNothingRead() &&
                                                  main->Timer1->interval() == pollRound::kCalmTickMs;
                                       })));
    main->Timer1_Timer();
    ui->verify();
    EXPECT_EQ(events(), (Strings{"lost 1", "close 1"}));
    EXPECT_FALSE(link().state.Open());

    // While it is gone: calm ticks, no frame, a connect once a second at most, each bounded, and
    // clicks that send nothing and say nothing more.
    net()->clearEvents();
    const std::size_t before = handed();
    const std::size_t connects = net()->connectWaits().size();
    const long long lostAt = clock->nowMs();
    tickFor(gone.goneMs);
    for (const char* name : {"Command13", "Command5", "Command2", "RunProg", "Command15"})
        click(name);
    main->Command10_Click();
    main->d1_Click();
    EXPECT_EQ(handed(), before) << "a frame while the device is gone";
    EXPECT_TRUE(showsNothingRead());
    EXPECT_EQ(main->Timer1->interval(), pollRound::kCalmTickMs);
    EXPECT_LE(opens(), (clock->nowMs() - lostAt) / 1000 + 1);
    EXPECT_GE(opens(), static_cast<int>(gone.goneMs / 1000) - 1) << "tried once a second";
    for (std::size_t n = connects; n < net()->connectWaits().size(); ++n)
        EXPECT_EQ(net()->connectWaits()[n], Netbridge::kReconnectWaitMs);
    EXPECT_FALSE(link().state.Open());

    // Back, with other firmware: the poll goes on within two seconds, the device identified first and
    // shown as identified, the window the same.
    nw->setFirmware(219);
    net()->setRefusing(false);
    clearLogs();
    EXPECT_LE(tickUntilPolled(), 2000);
    const Strings back = commands();
    ASSERT_GE(back.size(), 3u);
    EXPECT_EQ(Strings(back.begin(), back.begin() + 2), (Strings{"VER", "ID"}));
    EXPECT_TRUE(link().state.Open());
    EXPECT_EQ(main->Timer1->interval(), 1);
    EXPECT_EQ(main->Version->text(), "V219");
    EXPECT_EQ(link().state.FirmwareVersion, 219);
    EXPECT_EQ(main->OrgProgram->toPlainText(), "PRG 0");
    EXPECT_EQ(start->mainWindow(), main);
    // Every button works again.
    clearLogs();
    click("Command13");
    click("Command5");
    const Strings sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "J+"), sent.end());
    EXPECT_EQ(sent.back(), "X1000");
    // A whole round answered ends the loss: the next one is said again.
    tickFor(1500);
    loseDevice(false);
    ui->expectMessage(kLost);
    tickFor(100);
}

INSTANTIATE_TEST_SUITE_P(Ways, NwDeviceGone,
                         ::testing::Values(Gone{"SocketClosed", false, 500}, Gone{"ServerStopped", true, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A peer that answers at the device's address but not as the device is not taken back: closed again
// quietly, and tried again a second later.
TEST_F(NwLostLink, APeerThatIsNotTheDeviceIsNotTakenBack) {
    struct Peer {
        const char* name;
        sim::Fault fault;
        Strings sent;
    };
    const Peer peers[] = {
        {"another model", {sim::FaultKind::Garbage, "ID", 1, 0, "ZRN-HV"}, {"VER", "ID"}},
        {"a firmware reply of another form", {sim::FaultKind::ErrorReply, "VER", 1, 0, ""}, {"VER"}},
        {"a silent peer", {sim::FaultKind::Silence, "VER", 1, 0, ""}, {"VER"}},
    };
    for (const Peer& p : peers) {
        SCOPED_TRACE(p.name);
        loseDevice(true);
        ui->expectMessage(kLost);
        tickFor(100);
        ui->verify();
        net()->setRefusing(false);
        nw->faults().add(p.fault);
        clearLogs();
        net()->clearEvents();
        tickFor(1000);
        EXPECT_EQ(commands(), p.sent);
        ASSERT_EQ(events().size(), 2u);
        EXPECT_EQ(events()[1].substr(0, 6), "close ") << "closed again";
        EXPECT_FALSE(link().state.Open());
        EXPECT_TRUE(showsNothingRead());
        // A second later the device itself answers: taken back.
        EXPECT_LE(tickUntilPolled(), 2000);
        EXPECT_TRUE(link().state.Open());
        tickFor(1500);
    }
}

// Where the loss has not been said yet, the first click that needs the device says it; no click says
// it twice, and none sends anything.
TEST_F(NwLostLink, AClickOnALostLinkSaysTheLossOnlyWhenNotYetSaid) {
    struct Click {
        const char* name;
        std::function<void(Form1&)> click;
    };
    const auto button = [](const char* name) {
        return [name](Form1& w) { QTest::mouseClick(w.Button(name), Qt::LeftButton); };
    };
    const Click clicks[] = {
        {"JOG+", button("Command13")},
        {"ABS move", button("Command5")},
        {"DATUM", button("Command3")},
        {"SCV", button("Command11")},
        {"Run", button("RunProg")},
        {"Set Acc + Speed", [](Form1& w) { w.Command10_Click(); }},
        {"DO1", [](Form1& w) { w.d1_Click(); }},
        {"X-Thread", [](Form1& w) { w.Command29_Click(); }},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        main->Timer1_Timer();
        link().MarkLost(false);  // lost, and not said another way
        main->ShowUnknownStatus();
        const std::size_t before = handed();
        ui->expectMessage(kLost);
        c.click(*main);
        ui->verify();
        c.click(*main);
        click("Command13");
        EXPECT_EQ(handed(), before);
        start->cmdCon_Click();  // "Ethernet": linked again
        main->Timer1->stop();
        ASSERT_TRUE(link().state.Open());
    }
}

// The variables window open while the device goes and comes back: one message, its poll calm while
// the device is gone, then the window reads again and the main window polls on after it.
TEST_F(NwLostLink, AChildWindowTakesTheDeviceBackWhileOpen) {
    ASSERT_EQ(nw->command("V2=77"), "OK");
    ui->onModal([&](QDialog& w) {
        auto& v = static_cast<VariableForm&>(w);
        nw->faults().add(sim::parseFault("vanish:V 3:1"));
        net()->setRefusing(true);
        ui->expectMessage(kLost);
        for (int i = 0; i < 3; ++i)
            v.Timer1_Timer();
        ui->verify();
        EXPECT_TRUE(showsNothingRead()) << "the main window shows the loss too";
        const std::size_t before = handed();
        for (int i = 0; i < 20; ++i) {
            platform::Sleep(v.Timer1->interval());
            v.Timer1_Timer();
        }
        EXPECT_EQ(handed(), before);
        EXPECT_EQ(v.Timer1->interval(), pollRound::kCalmTickMs);
        net()->setRefusing(false);
        clearLogs();
        for (int i = 0; i < 150 && commands().size() < 5; ++i) {
            platform::Sleep(v.Timer1->interval());
            v.Timer1_Timer();
        }
        const Strings sent = commands();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"VER", "ID"}));
        EXPECT_EQ(sent[2].substr(0, 2), "V ");
        EXPECT_TRUE(link().state.Open());
        v.Close_Click();
        v.Timer2_Timer();
    });
    main->Command4_Click();
    EXPECT_LE(tickUntilPolled(), 2000);
}

// The setup window's Upload is a new start of the link: while the device is gone it sends nothing and
// says nothing more; once the device is back it connects at once, checks the peer and reads.
TEST_F(NwLostLink, TheSetupWindowsUploadTakesTheDeviceBackOnceItIsThere) {
    loseDevice(true);
    ui->expectMessage(kLost);
    main->Timer1_Timer();
    ui->onModal([&](QDialog& w) {
        auto& setup = static_cast<::Setup&>(w);
        const std::size_t before = handed();
        setup.UploadPar_Click();
        EXPECT_EQ(handed(), before);
        net()->setRefusing(false);
        clearLogs();
        ui->expectMessage("Settings uploaded!");
        setup.UploadPar_Click();
        const Strings sent = commands();
        ASSERT_GT(sent.size(), 3u);
        EXPECT_EQ(Strings(sent.begin(), sent.begin() + 2), (Strings{"VER", "ID"}));
        EXPECT_TRUE(link().state.Open());
    });
    main->SetupButton_Click();
    EXPECT_LE(tickUntilPolled(), 2000);
}

// "Ethernet" on a window whose link is lost connects that window again at once, its text kept.
TEST_F(NwLostLink, EthernetConnectsTheSameWindowAgainAtOnce) {
    main->OrgProgram->setPlainText("PRG 0");
    loseDevice(false);
    ui->expectMessage(kLost);
    main->Timer1_Timer();
    net()->clearEvents();
    clearLogs();
    start->cmdCon_Click();
    main->Timer1->stop();
    EXPECT_EQ(start->mainWindow(), main);
    EXPECT_EQ(events(), Strings{"open 127.0.0.1:5001 -> 2"});
    EXPECT_EQ(net()->connectWaits().back(), platform::kNetConnectTimeoutMs);
    EXPECT_TRUE(link().state.Open());
    EXPECT_EQ(main->OrgProgram->toPlainText(), "PRG 0");
    main->Timer1_Timer();
    EXPECT_EQ(main->Pos->text(), "4321");
}

// Close is at once on a lost link: nothing waited for, nothing sent.
TEST_F(NwLostLink, CloseIsAtOnceOnALostLink) {
    QPointer<Form1> window = main;
    loseDevice(true);
    ui->expectMessage(kLost);
    tickFor(1200);
    net()->clearEvents();
    const long long before = clock->nowMs();
    window->Command8_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(clock->nowMs(), before);
    EXPECT_TRUE(events().empty());
}

}  // namespace
