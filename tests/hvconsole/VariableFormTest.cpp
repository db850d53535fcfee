// The variables window against the simulated device: the V1 to V100 cycle, its command line, a lost
// link, and no tick inside another exchange.
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "common/link/UsbDevices.h"
#include "hvconsole/VariableForm.h"
#include "platform/Sleep.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/ChildWindowFixture.h"
#include "tests/support/ChildPollFaults.h"

namespace mv = modVeltrunic;
using hvtest::silence;

namespace {

class VariableFormTest : public hvtest::ChildWindowTest {
  protected:
    VariableFormTest() {
        openSerial();
        hvLink.state.ClosePort();  // as the launcher hands the port over
    }
    static std::string box(const VariableForm& w, int k) { return platform::fromQString(w.V0[k]->text()); }
};

TEST_F(VariableFormTest, LoadTakesThePortAndStartsTheCycleAtV1) {
    VariableForm w{modVeltrunic::Link(hvLink)};
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 10);
    EXPECT_EQ(w.VariableIndex, 1);
    EXPECT_EQ(w.windowTitle(), "Variables");
    for (int k : {0, 49, 99})
        EXPECT_EQ(box(w, k), "0");
}

TEST_F(VariableFormTest, CyclesV1ToV100AndWraps) {
    hv->command("V1=11");
    hv->command("V50=-5");
    hv->command("V100=77");
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    clearFrames();
    for (int tick = 0; tick < 100; ++tick)
        w.Timer1_Timer();
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 100u);
    EXPECT_EQ(sent[0], "@01V 1\r");
    EXPECT_EQ(sent[9], "@01V 10\r");
    EXPECT_EQ(sent[99], "@01V 100\r");
    EXPECT_EQ(box(w, 0), "11");
    EXPECT_EQ(box(w, 49), "-5");
    EXPECT_EQ(box(w, 99), "77");
    EXPECT_EQ(w.VariableIndex, 1);

    clearFrames();
    w.Timer1_Timer();
    EXPECT_EQ(frames(), std::vector<std::string>{"@01V 1\r"});
}

TEST_F(VariableFormTest, CommandLineSendsAndTheCycleShowsTheValue) {
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    clearFrames();
    w.CommandText->setText("V5=12");
    QTest::keyClick(w.CommandText, Qt::Key_Return);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01V5=12\r"});
    EXPECT_TRUE(w.CommandText->text().isEmpty());
    EXPECT_EQ(box(w, 4), "0");
    for (int tick = 0; tick < 5; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(box(w, 4), "12");

    // An empty line is sent too: the frame is "@", the address and CR alone.
    clearFrames();
    QTest::keyClick(w.CommandText, Qt::Key_Return);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01\r"});
}

// The values read stay in their boxes; the device is identified again at once and the others go on.
TEST_F(VariableFormTest, ASilentVariableKeepsTheValuesReadAndTheOthersGoOn) {
    hv->command("V2=8");
    hv->command("V3=9");
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    for (int tick = 0; tick < 100; ++tick)
        w.Timer1_Timer();
    ASSERT_EQ(box(w, 2), "9");

    hv->faults().add(silence("V 1"));
    ui->expectMessage("No Reply to Command: V 1");
    clearFrames();
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(frames(), (std::vector<std::string>{"@01V 1\r", "@01DN\r", "@01V 2\r", "@01V 3\r"}));
    EXPECT_TRUE(hvLink.state.Open());
    EXPECT_EQ(box(w, 1), "8");
    EXPECT_EQ(box(w, 2), "9");
}

TEST_F(VariableFormTest, LostUsbLinkGivesOneMessage) {
    openUsb();
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    hv->faults().add({sim::FaultKind::UsbEmptyReply, "V 1", 1, 0, ""});
    ui->expectMessage("Error communication.");
    clearFrames();
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(frames(), (std::vector<std::string>{"V 1", "DN", "V 2", "V 3"}));
}

// A failed exchange marks the link unusable (over USB it closes the device too); a tick a second later
// opens the device again, asks it for its name and goes on with the cycle.
struct LostLinkTick {
    const char* name;
    bool usb;
    sim::Fault fault;
    std::string message;
    std::vector<std::string> failed;       // what the failing tick sent
    std::vector<std::string> secondLater;  // what a tick a second later sends
};
void PrintTo(const LostLinkTick& c, std::ostream* os) {
    *os << c.name;
}

class VariableFormLostLink : public VariableFormTest, public ::testing::WithParamInterface<LostLinkTick> {};

TEST_P(VariableFormLostLink, TicksAfterTheFailure) {
    const LostLinkTick& c = GetParam();
    if (c.usb) {
        // As the device choice opens it, so it could be opened again.
        setUsbDevices({hv});
        ASSERT_TRUE(usbDevices::OpenDevice(0, hvLink.state));
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        hvLink.state.Linked();
    }
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    hv->faults().add(c.fault);
    ui->expectMessage(c.message);
    clearFrames();
    w.Timer1_Timer();
    EXPECT_EQ(frames(), c.failed);
    ASSERT_FALSE(hvLink.state.Open());

    platform::Sleep(1100);
    clearFrames();
    w.Timer1_Timer();
    EXPECT_EQ(frames(), c.secondLater);
    EXPECT_TRUE(hvLink.state.Open());
}

INSTANTIATE_TEST_SUITE_P(Links, VariableFormLostLink,
                         ::testing::Values(LostLinkTick{"Serial",
                                                        false,
                                                        silence("V 1", 1),
                                                        "No Reply to Command: V 1",
                                                        {"@01V 1\r"},
                                                        {"@01DN\r", "@01V 2\r"}},
                                           LostLinkTick{"Usb",
                                                        true,
                                                        {sim::FaultKind::UsbEmptyReply, "V 1", 1, 0, ""},
                                                        "Error communication.",
                                                        {"V 1"},
                                                        {"DN", "V 2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VariableFormTest, TickDuringAnExchangeMessageReturnsAtOnce) {
    VariableForm w{modVeltrunic::Link(hvLink)};
    w.Timer1->stop();
    hv->faults().add(silence("V 1"));
    int ticksInside = 0;
    // A tick arrives while the exchange's message is on the screen.
    ui->expectMessage(::testing::Truly([&](const std::string& text) {
        ++ticksInside;
        w.Timer1_Timer();
        return text == "No Reply to Command: V 1";
    }));
    clearFrames();
    w.Timer1_Timer();
    EXPECT_GE(ticksInside, 1);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01V 1\r"});
    EXPECT_EQ(w.VariableIndex, 2);
}

TEST_F(VariableFormTest, ClosingByTheTitleBarHandsThePortBack) {
    VariableForm w{modVeltrunic::Link(hvLink)};
    ASSERT_TRUE(port.PortOpen());
    w.show();
    w.close();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(w.Timer1->isActive());
}

// One variable answered with a fault while the others answer, over RS-485 and over USB, where a probe
// of the lost link waits briefly for each reply.
class VariableFormPoll : public VariableFormTest,
                         public ::testing::WithParamInterface<hvtest::ChildPollCase> {};

TEST_P(VariableFormPoll, OneFaultyQuery) {
    const auto& [usb, fault] = GetParam();
    if (usb)
        openUsb();
    VariableForm w{link()};
    w.Timer1->stop();
    auto device = testsupport::VariablesDevice(hv, 1, 100, [this] { return commands(); });
    device.faulty = "V 5";
    device.faultyBox = 4;
    auto window = testsupport::VariablesWindow(w, 100);
    if (usb)
        probeBriefly(window);
    testsupport::RunOneFaultyQuery(*ui, fault, window, device);
}

INSTANTIATE_TEST_SUITE_P(Faults, VariableFormPoll, hvtest::kChildPollCases, hvtest::ChildPollCaseName);

}  // namespace
