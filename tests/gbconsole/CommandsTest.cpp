// The main window's manual commands and its terminal frame.
#include <gmock/gmock.h>

#include <QTest>

#include "tests/gbconsole/GbFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Clicks the main window's buttons and compares the exact commands that reach the simulated
// device, including the cases where nothing may be sent. Most tests start from polling(), and
// click() returns just the commands caused by one press. Moves and position settings are preceded
// by the three speed settings, which withSpeeds() puts in front of the expected list. Expected
// messages are registered before the click that raises them.
class Commands : public gbtest::Fixture {
  protected:
    std::vector<std::string> click(QPushButton* button) {
        const std::size_t before = usbCommands().size();
        button->click();
        return commandsSince(before);
    }
    std::vector<std::string> withSpeeds(std::initializer_list<std::string> commands) {
        // These are the values the window has read from the device at load, so the helper fits
        // only tests that leave the speed boxes alone.
        std::vector<std::string> all = {"HSPD=1000", "LSPD=300", "ACC=300"};
        all.insert(all.end(), commands);
        return all;
    }
};

TEST_F(Commands, EachButtonSendsItsCommands) {
    // All cases share one window and run in order. The buttons that move or set the position send
    // the speeds first, while stops, mode changes and program control go out alone. DownloadPar is
    // expected to send the same pair as StopProg.
    auto& w = polling();
    struct Case {
        QPushButton* button;
        std::vector<std::string> sent;
    } cases[] = {
        {w.JOGP, withSpeeds({"J+"})},
        {w.JOGN, withSpeeds({"J-"})},
        {w.HOMEP, withSpeeds({"H+"})},
        {w.HOMEN, withSpeeds({"H-"})},
        {w.HLM, withSpeeds({"HL-"})},
        {w.HLP, withSpeeds({"HL+"})},
        {w.LM, withSpeeds({"L-"})},
        {w.LP, withSpeeds({"L+"})},
        {w.ABS, withSpeeds({"X1000"})},
        {w.ResetPos, withSpeeds({"PX=1000"})},
        {w.RSTOP, {"STOP"}},
        {w.ISTOP, {"ABORT"}},
        {w.resPos, {"PX=0"}},
        {w.ABSMode, {"ABS"}},
        {w.INCMode, {"INC"}},
        {w.clear, {"CLR"}},
        {w.RunProg, {"SR=1"}},
        {w.PauseProg, {"SR=2"}},
        {w.ContProg, {"SR=3"}},
        {w.StopProg, {"SR=0", "ABORT"}},
        {w.DownloadPar, {"SR=0", "ABORT"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(click(c.button), c.sent) << c.button->objectName().toStdString();
}

TEST_F(Commands, SpeedBoxesEmptyOrWithAFraction) {
    auto& w = polling();
    w.SetSpeed->setText("1500.5");
    w.LSpeed->clear();
    w.Accel->setText("2.5");
    w.SetPosition->clear();
    // Fractions are dropped, 1500.5 to 1500 and 2.5 to 2, and the emptied boxes count as 0. That 0
    // is also written back, so the window shows what was sent.
    EXPECT_THAT(click(w.ABS), ElementsAre("HSPD=1500", "LSPD=0", "ACC=2", "X0"));
    EXPECT_EQ(w.LSpeed->text(), "0");
    EXPECT_EQ(w.SetPosition->text(), "0");
}

TEST_F(Commands, APositionBoxFramesOnlyANumber) {
    auto& w = polling();
    // The texts cover an embedded second command, an empty box, a trailing carriage return and a
    // number above 2147483647. The position is checked before the speeds go out, so a refusal
    // leaves the device untouched.
    for (const char* text : {"100@09J+", "", "12\r", "5000000000"}) {
        SCOPED_TRACE(text);
        w.SetPosition->setText(text);
        ui->expectMessage(::testing::StartsWith("Position: \""));
        EXPECT_THAT(click(w.ResetPos), IsEmpty()) << "no speeds either";
        ui->verify();
    }
    // Surrounding blanks are accepted and do not reach the command: " -250 " is sent as PX=-250.
    w.SetPosition->setText(" -250 ");
    EXPECT_THAT(click(w.ResetPos), ElementsAre("HSPD=1000", "LSPD=300", "ACC=300", "PX=-250"));
    w.SetPosition->setText("7@01X9");
    ui->expectMessage(
        "Position: \"7@01X9\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    EXPECT_THAT(click(w.ABS), IsEmpty());
}

TEST_F(Commands, ASpeedThatWasNotReadIsNeverSent) {
    gbDevice = gb();
    // The fault has to be in place before the load reads the speeds, so this test sets up the
    // device itself instead of calling polling().
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "LSPD", 1));
    setUsbDevices({gbDevice});
    auto& w = load();
    EXPECT_EQ(w.SetSpeed->text(), "1000");
    EXPECT_EQ(w.LSpeed->text(), "") << "not \"?LSPD\"";
    ui->expectMessage("LSPD: \"\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    EXPECT_THAT(click(w.JOGP), IsEmpty());
    ui->verify();
    QTest::keyClicks(w.LSpeed, "250");
    EXPECT_THAT(click(w.JOGP), ElementsAre("HSPD=1000", "LSPD=250", "ACC=300", "J+"));
    // An empty box now means 0, because the user has typed in it since the failed read. Before
    // that, the same empty box blocked the move.
    w.LSpeed->clear();
    EXPECT_THAT(click(w.JOGP), ElementsAre("HSPD=1000", "LSPD=0", "ACC=300", "J+"))
        << "a box the user emptied";
}

TEST_F(Commands, AFailedSpeedSettingStopsTheClick) {
    auto& w = polling();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "HSPD=*", 1));
    ui->expectMessage("Communication Error!");
    EXPECT_THAT(click(w.JOGP), ElementsAre("HSPD=1000"));
    // The fault was good for one use only, yet nothing is sent: the first failure has already cost
    // the link.
    EXPECT_THAT(click(w.JOGP), IsEmpty());
}

TEST_F(Commands, DatumReturnsToZero) {
    auto& w = polling();
    struct Case {
        const char* mode;
        const char* position;
        const char* move;  // nullptr: nothing sent
        bool overmove;
    } cases[] = {
        {"ABS", "5", "X0", false},      {"INC", "-500", "X500", false},      {"INC", "0", "X0", false},
        {"INC", "300", "X-300", false}, {"0", "5", nullptr, false},          {"ABS", "262143", "X0", false},
        {"ABS", "262144", "X0", true},  {"INC", "-262144", "X262144", true},
    };
    // An absolute move goes to X0, while an incremental one goes by the negated position, so -500
    // gives X500 and 300 gives X-300. A mode that is neither sends nothing. From a magnitude of
    // 262144 upwards a message appears, 262143 being still silent, but the move is sent all the
    // same.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.position);
        w.MoveMode->setText(c.mode);
        w.Pos->setText(c.position);
        if (c.overmove)
            ui->expectMessage("?Overmove", "");
        auto sent = click(w.Datum);
        ui->verify();
        if (c.move)
            EXPECT_EQ(sent, withSpeeds({c.move}));
        else
            EXPECT_THAT(sent, IsEmpty());
    }
}

TEST_F(Commands, OutputTogglesReadThenWrite) {
    auto& w = polling();
    struct Case {
        const char* reply;
        std::vector<std::string> sent;
    } cases[] = {{"0", {"DO1", "DO1=1"}}, {"1", {"DO1", "DO1=0"}}, {"?DO1", {"DO1"}}};
    for (const Case& c : cases) {
        // The error reply serves here to dictate what DO1 reads as. A 0 leads to writing 1 and a 1
        // to writing 0, while "?DO1" is no output state, so the write is left out.
        gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "DO1", 1, c.reply));
        const std::size_t before = usbCommands().size();
        w.DOSet1_Click();
        EXPECT_EQ(commandsSince(before), c.sent) << c.reply;
    }
    const std::size_t before = usbCommands().size();
    w.DOSet2_Click();
    EXPECT_THAT(commandsSince(before), ElementsAre("DO2", "DO2=1"));
}

TEST_F(Commands, TerminalWithAndWithoutALink) {
    auto& w = polling();
    w.Text2->setText("VER");
    EXPECT_THAT(click(w.Command1), ElementsAre("VER"));
    EXPECT_EQ(w.Text1->text(), "V316");
    // The box shows the command with its leading @, whereas the USB log holds it without.
    EXPECT_EQ(w.Sent->text(), "@VER");
    EXPECT_EQ(w.Text2->text(), "");

    // One character over the limit of 64, so it is refused before anything is sent.
    w.Text2->setText(QString(65, 'A'));
    ui->expectMessage("Command too long: at most 64 characters.");
    EXPECT_THAT(click(w.Command1), IsEmpty());
    EXPECT_TRUE(w.linkOpen()) << "a refused command does not cost the link";
    EXPECT_EQ(w.Text2->text(), "");

    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "*"));  // the device lost
    ui->expectMessage("Communication Error!");
    tick();
    tick();
    ASSERT_EQ(w.Text1->text(), "COM ERR");
    // Without a link the command is dropped and the input box still emptied, and COM ERR stays in
    // the reply box.
    w.Text2->setText("VER");
    EXPECT_THAT(click(w.Command1), IsEmpty());
    EXPECT_EQ(w.Text2->text(), "");
    EXPECT_EQ(w.Text1->text(), "COM ERR");
}

TEST_F(Commands, ParameterDownloadNeedsTheLink) {
    auto& w = polling();
    // A single failed PX query is enough to lose the link, so the download that follows is refused
    // although the device would answer again.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "PX", 1));
    ui->expectMessage("Communication Error!");
    tick();
    ui->expectMessage("Communication not open!", "");
    EXPECT_THAT(click(w.DownloadPar), IsEmpty());
}

}  // namespace
