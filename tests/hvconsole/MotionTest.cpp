// The main window's motion buttons against a simulated ZRN-HV: what reaches the device per button, the
// move profile taken from the boxes, and the messages.
#include <gmock/gmock.h>

#include "common/core/CommandText.h"
#include "tests/hvconsole/LoadedMainWindow.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Clicks the main window's buttons and compares the commands that then reach a simulated device.
// On the serial link, load() brings the window up and drops the commands of the loading itself;
// after that sent() returns what came since its last call, so every call also sets the start of
// the next check. Buttons that start a move write four profile settings first, and this list holds
// them with the values the boxes have after loading. An expected message has to be announced
// before the click or tick that causes it.
const std::vector<std::string> kProfile = {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300"};

// Puts the profile in front of the given commands: Profiled({"J+"}) is HSPD=1000, LSPD=300,
// ACC=300, DEC=300, J+. The order counts, because the move has to start with the settings already
// in the device.
std::vector<std::string> Profiled(const std::vector<std::string>& commands) {
    std::vector<std::string> all = kProfile;
    all.insert(all.end(), commands.begin(), commands.end());
    return all;
}

// Takes the first list by value, so appending to it leaves the caller's list as it was.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Motion : public hvtest::LoadedMainWindow {};

// The button is given by its object name, under which click() looks it up; an unknown name fails
// the test.
struct ButtonCase {
    const char* button;
    std::vector<std::string> commands;
};

TEST_F(Motion, EachButtonSendsItsCommands) {
    load();
    const std::vector<ButtonCase> cases = {
        {"Command13", Profiled({"J+"})},
        {"Command6", Profiled({"J-"})},
        {"Command14", Profiled({"H+"})},
        {"Command19", Profiled({"H-"})},
        {"Command17", Profiled({"ZH+"})},
        {"Command18", Profiled({"ZH-"})},
        {"Command20", Profiled({"Z+"})},
        {"Command21", Profiled({"Z-"})},
        {"Command42", Profiled({"L+"})},
        {"Command41", Profiled({"L-"})},
        {"HLP", Profiled({"HL+"})},
        {"HLM", Profiled({"HL-"})},
        {"Command5", Profiled({"X1000"})},
        {"Command3", Profiled({"X0"})},
        {"Command15", {"STOP"}},
        {"Command16", {"ABORT"}},
        {"Command2", {"ABS"}},
        {"Command1", {"INC"}},
        {"Command39", {"PX=1000"}},
        {"Command40", {"EX=1000"}},
        {"ResetPos", {"PX=0"}},
        {"Re", {"EX=0"}},
        {"Command9", {"SSPDM=0"}},
        {"Command10", {"ACC=1000", "SSPD1000"}},
        {"Command4", {}},
        {"Command7", {}},
    };
    // All buttons are clicked on the same window with no timer tick in between. Command4 and
    // Command7 send nothing because they only switch the demo on and off; its moves go out from
    // the tick.
    for (const auto& c : cases) {
        click(c.button);
        EXPECT_THAT(sent(), ElementsAreArray(c.commands)) << c.button;
    }
    EXPECT_TRUE(state.Open());
}

// Halves go to the even neighbour: 1500.5 becomes 1500 and 1501.5 becomes 1502. Blanks around a
// number are ignored, and an emptied box counts as 0.
TEST_F(Motion, JogTakesTheProfileFromTheBoxesRoundedHalvesToEven) {
    load();
    type(w->SetSpeed, "1500.5");
    type(w->LSpeed, "");
    type(w->Accel, " 800 ");
    type(w->Decel, "1501.5");
    click("Command13");
    // The frame log still holds the frames of the loading, so this looks only for the expected
    // ones among them. The commands in their exact order are checked next.
    EXPECT_THAT(serialFrames(), testing::IsSupersetOf({"@01HSPD=1500\r", "@01LSPD=0\r", "@01ACC=800\r",
                                                       "@01DEC=1502\r", "@01J+\r"}));
    EXPECT_THAT(sent(), ElementsAre("HSPD=1500", "LSPD=0", "ACC=800", "DEC=1502", "J+"));
    // An empty box is filled with the 0 that was sent, while a fraction stays as typed.
    EXPECT_EQ(text(w->LSpeed), "0");
    EXPECT_EQ(text(w->SetSpeed), "1500.5");
}

// The box is a pointer to member, so the table does not depend on a particular window object.
struct BadBox {
    QLineEdit* frmMain::*box;
    const char* text;
    const char* message;
};

TEST_F(Motion, AProfileBoxThatIsNoNumberIsNamedAndNothingMoves) {
    load();
    // The cases sit at the edges of what is accepted. A single blank is refused although an empty
    // box is not, an exponent is refused, and 2147483647.5 would round to 2147483648, one above
    // the limit.
    const std::vector<BadBox> cases = {
        {&frmMain::SetSpeed, "fast", "High Speed: \"fast\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
        {&frmMain::LSpeed, "1e3", "Low Speed: \"1e3\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
        {&frmMain::Accel, " ", "Accel: \" \" is not a number from -2147483648 to 2147483647. Nothing was sent."},
        {&frmMain::Decel, "2147483647.5", "Decel: \"2147483647.5\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
        {&frmMain::SetSpeed, "-2147483649", "High Speed: \"-2147483649\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
    };
    for (const auto& c : cases) {
        QLineEdit* box = (*w).*c.box;
        type(box, c.text);
        ui->expectMessage(c.message);
        click("Command13");
        EXPECT_THAT(sent(), IsEmpty()) << c.text;
        EXPECT_EQ(text(box), c.text);
        // Gives the box a good number again, so that the next case fails on its own box alone.
        type(box, "300");
    }
    // Nothing of the profile goes out, and an empty box before the bad one stays as it is.
    type(w->LSpeed, "");
    // All four boxes are checked before the first write. Low Speed comes before Decel, yet it is
    // neither sent nor filled with 0 once Decel turns out to be bad.
    type(w->Decel, "slow");
    ui->expectMessage("Decel: \"slow\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    click("Command13");
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_EQ(text(w->LSpeed), "");
}

TEST_F(Motion, StopAndAbortGoOutAtOnceWhateverTheProfileBoxesHold) {
    load();
    click("Command13");
    sent();
    type(w->SetSpeed, "fast");
    click("Command15");
    EXPECT_THAT(sent(), ElementsAre("STOP"));
    click("Command16");
    EXPECT_THAT(sent(), ElementsAre("ABORT"));
}

// The second of the four settings gets no reply, so ACC, DEC and the jog itself must not follow.
// The later tick finds the link closed and sends nothing, without a second message.
TEST_F(Motion, AFailedProfileWriteEndsTheClick) {
    load();
    silence("LSPD=300");
    ui->expectMessage("No Reply to Command: LSPD=300");  // one message per lost link
    click("Command13");
    EXPECT_THAT(sent(), ElementsAre("HSPD=1000", "LSPD=300"));
    EXPECT_FALSE(state.Open());
    w->Timer1_Timer();
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Motion, AFailedStraightCommandMarksTheLinkUnusable) {
    load();
    silence("PX=0");
    ui->expectMessage("No Reply to Command: PX=0");  // one message per lost link
    click("ResetPos");
    EXPECT_FALSE(state.Open());
}

// A reply beginning with "?" is still a reply: the link stays open and the click runs to its end.
// Only silence closes it.
TEST_F(Motion, ADeviceErrorReplyPassesWithoutNotice) {
    load();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Command13", "HSPD=1000"}, {"Command13", "J+"},     {"Command3", "X0"},  {"Command15", "STOP"},
        {"ResetPos", "PX=0"},       {"Command9", "SSPDM=0"}, {"Command2", "ABS"},
    };
    for (const auto& [button, command] : cases) {
        // Removes the answer set for the previous case, which would otherwise still be in force.
        device->faults().clear();
        answer(command, std::string("?") + command);
        click(button);  // no message: an unexpected one fails the test
        EXPECT_TRUE(state.Open()) << command;
        EXPECT_THAT(sent(), testing::Contains(command));
    }
}

TEST_F(Motion, FirmwareWithoutDecelerationStillSendsDecZero) {
    // One below the version that load() uses by default. The Decel box is disabled then, and its
    // content is replaced by 0 in the command.
    load(225);
    ASSERT_FALSE(w->Decel->isEnabled());
    click("Command6");
    EXPECT_THAT(sent(), ElementsAre("HSPD=1000", "LSPD=300", "ACC=300", "DEC=0", "J-"));
}

struct DatumCase {
    const char* mode;
    std::vector<std::string> commands;
};

// The mode is taken from the text of the MM box. With INC the move is wrapped in ABS and INC, so
// that X0 means position zero and not a distance of zero; with ABS or an empty box no mode command
// is needed.
TEST_F(Motion, DatumMovesToZeroAsAnAbsoluteMove) {
    load();
    for (const DatumCase& c :
         {DatumCase{"INC", {"ABS", "HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "X0", "INC"}},
          DatumCase{"ABS", Profiled({"X0"})}, DatumCase{"", Profiled({"X0"})}}) {
        type(w->MM, c.mode);
        click("Command3");
        EXPECT_THAT(sent(), ElementsAreArray(c.commands)) << c.mode;
    }
}

// ABS goes out before the profile boxes are read. When one of them is bad the move is dropped, but
// INC must still follow, or the device would stay in absolute mode.
TEST_F(Motion, DatumWithABadProfileBoxGivesTheModeBack) {
    load();
    type(w->MM, "INC");
    type(w->Accel, "x");
    ui->expectMessage("Accel: \"x\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    click("Command3");
    EXPECT_THAT(sent(), ElementsAre("ABS", "INC"));
}

// A box text goes into a command only as a whole number: never as typed, never framing a second one.
TEST_F(Motion, PositionAndSpeedTextsGoOutOnlyAsNumbers) {
    load();
    const struct {
        std::string text;
        std::string position;  // what "Set Pos" sends, "" for nothing
    } cases[] = {
        {" -500", "PX=-500"}, {"1500.5", "PX=1500"}, {"", ""},
        {"100@09J+", ""},     {"10\t00", ""},        {"99999999999", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        type(w->SetPosition, c.text);
        if (c.position.empty()) {
            const std::string refused =
                "Position: \"" + commandText::Quoted(c.text) +
                "\" is not a number from -2147483648 to 2147483647. Nothing was sent.";
            // One refusal for each of the four buttons clicked below. An empty position is refused
            // too, unlike an empty profile box, which counts as 0.
            for (int i = 0; i < 4; ++i)
                ui->expectMessage(refused);
        } else
            ui->expectMessage("Error! ?T" + c.position.substr(3));  // no move under way
        for (const char* button : {"Command39", "Command40", "Command5", "Command30"})
            click(button);
        if (c.position.empty()) {
            EXPECT_THAT(sent(), IsEmpty());
            continue;
        }
        // Cuts off "PX=", leaving the number that all four commands share, for example -500.
        const std::string n = c.position.substr(3);
        // Only the X move carries the profile. PX=-500 has already put the position on the target,
        // so X-500 has no way to go and T-500 is turned down.
        EXPECT_THAT(sent(), ElementsAreArray(concat({"PX=" + n, "EX=" + n}, Profiled({"X" + n, "T" + n}))));
    }
    type(w->SetPosition, "0");
    type(w->SSPDX, "2000@09J+");
    ui->expectMessage(
        "Speed: \"2000@09J+\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    click("Command10");
    EXPECT_THAT(sent(), IsEmpty());  // not even the acceleration
    // Looks through the whole frame log of the test: no typed text may have reached the line as a
    // frame for address 09.
    EXPECT_THAT(serialFrames(), Not(Contains(HasSubstr("@09"))));
}

TEST_F(Motion, JogRoadShowsTheMotionAndStopEndsIt) {
    load();
    w->Timer1_Timer();
    ASSERT_EQ(text(w->Stat), "IDLE");
    click("Command13");
    // Long enough for the acceleration to be over, so the next tick reads constant speed. The
    // status box changes only on a tick.
    clock->advance(3000);
    w->Timer1_Timer();
    EXPECT_EQ(text(w->Stat), "CONST");
    EXPECT_GT(std::stoi(text(w->Pos)), 0);
    EXPECT_EQ(text(w->PosicheckStatus), "JOGGING");
    click("Command15");
    clock->advance(3000);
    w->Timer1_Timer();
    EXPECT_EQ(text(w->Stat), "IDLE");
}

TEST_F(Motion, NewTargetOnTheFlyIsCheckedByItsReply) {
    load();
    // A target far enough away that the move is still under way when the new target 2000 is sent.
    type(w->SetPosition, "50000");
    click("Command5");
    type(w->SetPosition, "2000");
    click("Command30");  // "OK": nothing shown
    EXPECT_EQ(sent().back(), "T2000");
    // Ends the move, so that the same click is now refused by the device and its reply is shown.
    click("Command16");
    ui->expectMessage("Error! ?T2000");
    click("Command30");  // no move under way
}

TEST_F(Motion, SpeedOnTheFly) {
    load();
    type(w->otfacc, "");
    click("Command10");
    EXPECT_THAT(sent(), ElementsAre("ACC=0", "SSPD1000"));
    EXPECT_EQ(text(w->otfacc), "0");

    // Only the speed is refused here. The acceleration has gone out before it, and the message
    // carries the device's reply.
    answer("SSPD1000", "?SSPD");
    ui->expectMessage("Error Setting Speed! ?SSPD");
    click("Command10");
    EXPECT_THAT(sent(), ElementsAre("ACC=0", "SSPD1000"));

    type(w->otfacc, "12x");
    ui->expectMessage("On-the-fly Accel: \"12x\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    click("Command10");
    EXPECT_THAT(sent(), IsEmpty());

    // 250.5 is rounded to the even 250. As this write gets no reply, the speed command after it is
    // not sent.
    type(w->otfacc, "250.5");
    silence("ACC=250");
    ui->expectMessage("No Reply to Command: ACC=250");  // one message per lost link
    click("Command10");
    EXPECT_THAT(sent(), ElementsAre("ACC=250"));
}

TEST_F(Motion, ScurveOnlyWhileIdle) {
    load();
    // The buttons go by the status of the last tick, so one tick is needed before the window knows
    // that the device is idle.
    w->Timer1_Timer();
    ASSERT_EQ(text(w->Stat), "IDLE");
    sent();
    click("Command11");
    click("Command12");
    EXPECT_THAT(sent(), ElementsAre("SCV=1", "SCV=0"));

    answer("SCV=1", "?SCV=1");
    ui->expectMessage("Error Setting Scurve!");
    click("Command11");

    click("Command13");
    clock->advance(3000);
    w->Timer1_Timer();
    ASSERT_EQ(text(w->Stat), "CONST");
    sent();
    // One message for each of the two buttons, and no command for either.
    ui->expectMessage("Cannot set while running!").expectMessage("Cannot set while running!");
    click("Command11");
    click("Command12");
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Motion, OnAClosedSerialLinkNothingIsSentAndTheLossIsSaidOnce) {
    load();
    w->Timer1_Timer();
    ASSERT_EQ(text(w->Stat), "IDLE");
    sent();
    // Marks the link as failed without telling the user, as if an exchange had just gone wrong.
    state.ExchangeFailed();
    // The loss not said yet: the first click says it, naming the link; no click says it again.
    ui->expectMessage("Communication Error! (COM1, address 01)");
    // All 28 clicks together may raise just the one message announced above; a second one would
    // fail the test.
    for (const char* button :
         {"Command13", "Command6",  "Command14", "Command19", "Command15", "Command16", "Command17",
          "Command18", "Command20", "Command21", "Command42", "Command41", "HLP",       "HLM",
          "Command5",  "Command3",  "Command2",  "Command1",  "Command39", "Command40", "ResetPos",
          "Re",        "Command30", "Command10", "Command9",  "Command11", "Command12", "Help"})
        click(button);
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Motion, OverUsbAClosedLinkSkipsOnlyTheProfile) {
    auto usbDevice = hv("01");
    setUsbDevices({usbDevice});
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, state.UsbHandle), 1);
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
    state.Linked();
    w = std::make_unique<frmMain>(hvLink);
    w->Form_Load();
    state.ExchangeFailed();
    // Remembers how many commands the loading sent, so that only those of the click are compared.
    const size_t before = usbCommands().size();
    click("Command13");
    const auto commands = usbCommands();
    EXPECT_THAT(std::vector<std::string>(commands.begin() + static_cast<long>(before), commands.end()),
                ElementsAre("J+"));
}

TEST_F(Motion, AboutOnlyWhileTheLinkIsUsable) {
    load();
    ui->expectMessage(StartsWith("GUI Version: 236\r\rController Firmware: V226"));
    click("Help");
    state.ExchangeFailed();
    // No message is announced for this click, so the test fails if one appears.
    click("Help");
}

TEST_F(Motion, DemoOffAndOnAgainGoesOnWithTheNextMove) {
    load();
    // With the motion status held at 0 the demo never has to wait for a move to end, and each tick
    // starts the next one.
    answer("MST", "0");
    // Built on sent(), so each call uses up the commands it looks at and the next call sees only
    // later moves.
    const auto moves = [&] {
        std::vector<std::string> x;
        for (const auto& c : sent())
            if (c[0] == 'X')
                x.push_back(c);
        return x;
    };
    click("Command4");
    w->Timer1_Timer();
    w->Timer1_Timer();
    EXPECT_THAT(moves(), ElementsAre("X1000", "X-2000"));
    click("Command7");
    w->Timer1_Timer();
    EXPECT_THAT(moves(), IsEmpty());
    // Switching the demo on again does not restart it: after X1000 and X-2000 the third move,
    // X500, follows.
    click("Command4");
    w->Timer1_Timer();
    EXPECT_THAT(moves(), ElementsAre("X500"));
}

TEST_F(Motion, ABadProfileBoxStopsTheDemoWithOneMessage) {
    load();
    answer("MST", "0");
    click("Command4");
    // Spoiled only after the demo is on, so the tick is what finds the bad number. It switches the
    // demo off, and the second tick has nothing more to report.
    type(w->SetSpeed, "fast");
    ui->expectMessage("High Speed: \"fast\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    w->Timer1_Timer();
    EXPECT_FALSE(w->DemoOn);
    const auto tick = sent();
    EXPECT_EQ(std::count_if(tick.begin(), tick.end(), [](const std::string& c) { return c[0] == 'X'; }), 0);
    EXPECT_EQ(tick.back(), "EO");  // the tick went on to its group
    w->Timer1_Timer();
    EXPECT_TRUE(state.Open());
}

}  // namespace

namespace {

// A profile setting the load could not read as a number stays empty and is never written back as 0.
TEST_F(Motion, AProfileSettingReadAsNoNumberIsNotWrittenBack) {
    load();
    // The first window is destroyed and a second one loads from the same device, which now answers
    // the speed query with an error.
    w.reset();
    answer("HSPD", "?HSPD");
    w = std::make_unique<frmMain>(hvLink);
    w->Form_Load();
    ASSERT_TRUE(state.Open());
    EXPECT_EQ(text(w->SetSpeed), "");
    EXPECT_EQ(text(w->LSpeed), "300");
    sent();
    // Here the empty box is refused, whereas a box emptied by the user is sent as 0. Otherwise a
    // failed read would overwrite the device's own setting.
    ui->expectMessage("High Speed: \"\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    click("Command13");  // JOG+
    EXPECT_THAT(sent(), IsEmpty());
    // A number typed by the user makes the box usable again, and the full profile goes out with
    // it.
    type(w->SetSpeed, "2000");
    click("Command13");
    EXPECT_THAT(sent(), ElementsAre("HSPD=2000", "LSPD=300", "ACC=300", "DEC=300", "J+"));
}

}  // namespace
