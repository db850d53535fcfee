// The serial consoles' main-panel pieces: what goes to the device for each control, against a scripted
// exchange; the terminal box against a simulated device on an in-process port.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <deque>
#include <map>

#include "common/controls/PanelCommands.h"
#include "platform/SerialControl.h"
#include "platform/WidgetText.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "sim/TclDevice.h"
#include "tests/support/FakeClock.h"

namespace {

using panelCommands::PanelLink;

// An exchange that answers from a table (default "OK"), fails on the commands named silent and records
// every command and message.
struct ScriptedPanel {
    // Keyed by the exact command text. A query without an entry gets "OK", which is no number, so
    // a test that needs a state to be read must set its reply here first.
    std::map<std::string, std::string> replies;
    std::vector<std::string> silent;
    bool linkOpen = true;
    std::vector<std::string> sent, messages;
    QLineEdit high{"1000"}, low{"300"}, accel{"300"}, decel{"0"};

    // The three callbacks are the exchange, the link state and the message sink, in that order.
    // They capture this panel by pointer, so it must outlive the link made from it.
    PanelLink link() {
        return {[this](const std::string& c) {
                    sent.push_back(c);
                    // The command was recorded before this check, so a command that fails still
                    // appears in sent.
                    if (std::find(silent.begin(), silent.end(), c) != silent.end()) {
                        // A failed exchange shows only in the link state. The "0" it returns reads
                        // as a valid number, so code that looks at the reply alone would take the
                        // failure for a real zero.
                        linkOpen = false;
                        return std::string("0");
                    }
                    auto it = replies.find(c);
                    return it == replies.end() ? std::string("OK") : it->second;
                },
                [this] { return linkOpen; }, [this](const std::string& m) { messages.push_back(m); }};
    }
    // The order of the rows is the order in which the settings go out. Each row holds the box, the
    // command prefix, the text put into an empty box, and the name that messages use for the box.
    // The boxes are borrowed by pointer and read when a command is sent.
    panelCommands::SpeedSettings profile() {
        return {{&high, "HSPD=", "0", "High Speed"},
                {&low, "LSPD=", "0", "Low Speed"},
                {&accel, "ACC=", "0", "Accel"},
                {&decel, "DEC=", "0", "Decel"}};
    }
};

using Strings = std::vector<std::string>;

TEST(PanelCommands, MotionProfileInFrontOfTheCommand) {
    ScriptedPanel p;
    // Blanks around the number are ignored, and a half goes to the even neighbour: 1000.5 is sent
    // as 1000, while 1001.5 further down is sent as 1002. Plain rounding up would give 1001 for
    // the first, and cutting off the fraction would give 1001 for the second.
    p.high.setText(" 1000.5 ");
    p.decel.setText("");
    panelCommands::SendMotionCommand(p.link(), p.profile(), "J+");
    EXPECT_EQ(p.sent, (Strings{"HSPD=1000", "LSPD=300", "ACC=300", "DEC=0", "J+"}));
    // The default is written back into the empty box too, so the operator sees the value that was
    // sent.
    EXPECT_EQ(p.decel.text(), "0");
    p.sent.clear();
    p.high.setText("1001.5");
    panelCommands::SendMotionCommand(p.link(), p.profile(), "X0");
    EXPECT_EQ(p.sent.front(), "HSPD=1002");
}

// The boxes are all checked before the first command goes out. Accel is third in the profile, yet
// neither HSPD nor LSPD is sent when it is bad, so the device never gets half a profile.
TEST(PanelCommands, ABoxWithoutANumberSendsNothing) {
    ScriptedPanel p;
    p.accel.setText("fast");
    panelCommands::SendMotionCommand(p.link(), p.profile(), "J+");
    // Made of digits only, but beyond the 32-bit range, so it is refused with the same message as
    // a word.
    p.accel.setText("9999999999");
    panelCommands::SendMotionCommand(p.link(), p.profile(), "J+");
    EXPECT_TRUE(p.sent.empty());
    EXPECT_EQ(p.messages, (Strings{"Accel: \"fast\" is not a number from -2147483648 to 2147483647. Nothing was sent.", "Accel: \"9999999999\" is not a number from -2147483648 to 2147483647. Nothing was sent."}));
}

// The move to zero must be absolute. With "MM" read as 1, ABS goes out before the profile and INC
// after X0 puts the mode back. With 0 the device is in the wanted mode already, and neither is
// sent.
TEST(PanelCommands, DatumKeepsTheMoveMode) {
    ScriptedPanel p;
    p.replies["MM"] = "1";
    panelCommands::Datum_Click(p.link(), p.profile());
    EXPECT_EQ(p.sent, (Strings{"MM", "ABS", "HSPD=1000", "LSPD=300", "ACC=300", "DEC=0", "X0", "INC"}));
    p.sent.clear();
    p.replies["MM"] = "0";
    panelCommands::Datum_Click(p.link(), p.profile());
    EXPECT_EQ(p.sent, (Strings{"MM", "HSPD=1000", "LSPD=300", "ACC=300", "DEC=0", "X0"}));
}

TEST(PanelCommands, ProgramControlAndRunOnBoot) {
    struct Case {
        std::function<void(const PanelLink&)> click;
        Strings linked, unlinked;
    } cases[] = {
        {panelCommands::RunProg_Click, {"SR=1"}, {}},
        {panelCommands::PauseProg_Click, {"SR=2"}, {}},
        {panelCommands::ContProg_Click, {"SR=3"}, {}},
        {panelCommands::StopProg_Click, {"SR=0", "ABORT"}, {}},
        {[](const PanelLink& l) { panelCommands::RunOnBoot_Click(l, true); },
         {"SLOAD=1", "SLOAD"},
         {"SLOAD=1", "SLOAD"}},
        {[](const PanelLink& l) { panelCommands::RunOnBoot_Click(l, false); },
         {"SLOAD=0", "SLOAD"},
         {"SLOAD=0", "SLOAD"}},
    };
    // Each button is pressed on an open link and on a closed one. The SR buttons send nothing when
    // unlinked, while the run-on-boot box sends its write and its read-back either way.
    for (const Case& c : cases) {
        ScriptedPanel p;
        c.click(p.link());
        EXPECT_EQ(p.sent, c.linked);
        ScriptedPanel off;
        off.linkOpen = false;
        c.click(off.link());
        EXPECT_EQ(off.sent, c.unlinked);
    }
    ScriptedPanel p;
    // The link is open at the click and drops during the first command. A link test repeated
    // between the two commands would hold back ABORT here.
    p.silent = {"SR=0"};
    p.linkOpen = true;
    panelCommands::StopProg_Click(p.link());
    EXPECT_EQ(p.sent, (Strings{"SR=0", "ABORT"}));  // the stop goes out after a failed "SR=0" too
}

// The reply is taken as a number, not compared as text: "00" counts as off and leads to DO2=1. An
// error reply or an empty one gives no state to invert, so the write is left out.
TEST(PanelCommands, ToggleWritesTheOtherStateOnlyAfterAGoodRead) {
    struct Case {
        const char* reply;
        Strings sent;
    } cases[] = {
        {"1", {"DO2", "DO2=0"}}, {"0", {"DO2", "DO2=1"}}, {"00", {"DO2", "DO2=1"}},
        {"?DO2", {"DO2"}},       {"", {"DO2"}},
    };
    for (const Case& c : cases) {
        ScriptedPanel p;
        p.replies["DO2"] = c.reply;
        panelCommands::ToggleOutput_Click(p.link(), 2);
        EXPECT_EQ(p.sent, c.sent) << c.reply;
    }
    ScriptedPanel silent;
    // The failed read returns "0", which would look like an open latch state and lead to a write.
    // That only LTS is sent shows that the link is checked after the read.
    silent.silent = {"LTS"};
    panelCommands::ToggleLatch_Click(silent.link());
    EXPECT_EQ(silent.sent, (Strings{"LTS"}));
    ScriptedPanel latch;
    // A latch state of 2 counts as on, just as 1 would for an output, so the toggle writes 0.
    latch.replies["LTS"] = "2";
    panelCommands::ToggleLatch_Click(latch.link());
    EXPECT_EQ(latch.sent, (Strings{"LTS", "LT=0"}));
}

// The box gives the wanted state and EO the actual one. A write follows only when the two differ,
// and the unreadable reply "x" counts as unknown, so nothing is written for it.
TEST(PanelCommands, EnableWritesOnlyWhereTheDeviceDiffers) {
    struct Case {
        bool checked;
        const char* reply;
        Strings sent;
    } cases[] = {
        {true, "0", {"EO", "EO=1"}}, {true, "1", {"EO"}}, {false, "1", {"EO", "EO=0"}},
        {false, "0", {"EO"}},        {true, "x", {"EO"}},
    };
    for (const Case& c : cases) {
        ScriptedPanel p;
        p.replies["EO"] = c.reply;
        panelCommands::EnableStat_Click(p.link(), c.checked);
        EXPECT_EQ(p.sent, c.sent) << c.checked << c.reply;
    }
}

TEST(PanelCommands, SyncOutput) {
    ScriptedPanel p;
    // The four calls share one record. The first two differ in the last argument, which picks SYNO
    // or SYNF. The third has no output number and a false flag, so SYNC= and SYNT=0 drop out. The
    // fourth has a bad position and sends nothing, not even its SYNC=1. Halves go to even again:
    // 12.5 gives 12 and 13.5 gives 14.
    panelCommands::SyncEnable_Click(p.link(), 3, "250", true, true);
    panelCommands::SyncEnable_Click(p.link(), 3, "12.5", true, false);
    panelCommands::SyncEnable_Click(p.link(), std::nullopt, "13.5", false, true);
    panelCommands::SyncEnable_Click(p.link(), 1, "abc", true, true);
    EXPECT_EQ(p.sent, (Strings{"SYNC=3", "SYNP=250", "SYNT=0", "SYNO", "SYNC=3", "SYNP=12", "SYNT=0", "SYNF",
                               "SYNP=14", "SYNO"}));
    EXPECT_EQ(p.messages, (Strings{"Sync Pos: \"abc\" is not a number from -2147483648 to 2147483647. Nothing was sent."}));
}

// The terminal box on a simulated ZRN-TC-L.
struct TerminalBoxRig : ::testing::Test {
    // Members are built in the order they are declared: the bus and the device need this clock,
    // and the wire needs the bus. The box comes last because it points at the edits and the port,
    // and so it is also destroyed before them.
    std::shared_ptr<sim::ManualClock> simClock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{simClock};
    std::shared_ptr<sim::TclDevice> tcl = std::make_shared<sim::TclDevice>(simClock, "01", 9600);
    sim::InProcessSerial wire{bus, 1};
    // The box is not handed this clock, yet its waits are recorded here. It is separate from
    // simClock, which drives the simulated device.
    testsupport::FakeClock clock;
    platform::SerialControl port;
    QLineEdit send, receive;
    std::string address = "01";
    bool linkOpen = true;
    std::vector<std::string> failures;
    // Address, port and link state are fetched through callbacks, so a test can change the address
    // or drop the link between two commands without building a new box.
    panelCommands::TerminalBox box{&send,
                                   &receive,
                                   [this] { return address; },
                                   [this] { return &port; },
                                   [this] { return linkOpen; },
                                   [this](const std::string& d) { failures.push_back(d); },
                                   {}};

    TerminalBoxRig() {
        bus.add(tcl);
        port.RThreshold = 1;
        port.InputLen = 1;
        port.setCommPort(1);
        port.setPortOpen(true);
    }
    // Only what reached the bus from the console's side; the device's replies are in the same log
    // and are skipped.
    std::vector<std::string> frames() {
        std::vector<std::string> out;
        for (const auto& e : bus.log().entries()) {
            if (e.direction == sim::LoggedFrame::Direction::In)
                out.push_back(e.bytes);
        }
        return out;
    }
    void enter(const std::string& text) {
        send.setText(platform::toQString(text));
        panelCommands::TerminalBox_KeyDown(box, Qt::Key_Return);
    }
};

TEST_F(TerminalBoxRig, ShowsTheRawReplyAndRemembersTheCommand) {
    tcl->setReplyPrefix(true);
    enter("DN");
    EXPECT_EQ(receive.text(), "#01TCQ01");
    EXPECT_TRUE(send.text().isEmpty());
    // The simulated device has answered by the time the box first looks, so "DN" costs no wait.
    // Both waits checked below therefore belong to "ZSR".
    EXPECT_TRUE(clock.waits().empty());
    panelCommands::TerminalBox_KeyDown(box, Qt::Key_F1);
    EXPECT_EQ(send.text(), "DN");
    enter("ZSR");
    EXPECT_EQ(clock.waits(), (std::vector<int>{200, 1000}));
    EXPECT_EQ(frames(), (std::vector<std::string>{"@01DN\r", "@01ZSR\r"}));
}

TEST_F(TerminalBoxRig, BroadcastEmptyAndUnlinked) {
    // Nobody answers a broadcast, so the box shows a fixed text after a single wait of 200 instead
    // of looking for a reply.
    address = "00";
    enter("STORE");
    EXPECT_EQ(receive.text(), "BROADCAST SENT!");
    EXPECT_EQ(clock.waits(), (std::vector<int>{200}));
    address = "01";
    // Neither the empty command nor the one typed on a closed link reaches the wire: the log still
    // holds just the broadcast.
    enter("");
    linkOpen = false;
    enter("PX");
    EXPECT_EQ(frames(), (std::vector<std::string>{"@00STORE\r"}));
    linkOpen = true;
    address = "09";  // nobody there
    clock.clear();
    enter("store");
    EXPECT_EQ(receive.text(), "NO REPLY!");
    // The wait for a reply is bounded. It ends after 501 waits, counted from the cleared clock,
    // and silence is shown in the receive box rather than reported as a failure.
    EXPECT_EQ(clock.waits().size(), 501u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(TerminalBoxRig, APortFailureIsHandedToTheConsole) {
    // linkOpen stays true while the port itself is closed, so the command passes the link check
    // and fails at the port. The console is told once.
    port.setPortOpen(false);
    enter("PX");
    EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
