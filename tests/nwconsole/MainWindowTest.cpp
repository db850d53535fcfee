// The main window against the in-process ZRN-NW: the load, the tick, the manual commands, the gates.
#include <algorithm>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "platform/Netbridge.h"
#include "platform/Sleep.h"
#include "tests/nwconsole/Rig.h"
#include "tests/support/PollFaults.h"

namespace {

using Strings = std::vector<std::string>;
// Links a real main window to the simulated device and checks it from both ends: the commands that
// reached the device and what the boxes, lamps and messages then show. Ticks are made by calling
// Timer1_Timer by hand, and time passes on the rig's clock. A test clears the logs just before a
// step, so that commands() holds that step alone, and announces a message before the step that
// raises it. A closed window is deleted later, so tests that check for its end deliver the
// DeferredDelete event themselves and watch it through a QPointer or start->mainWindow().
class NwMainWindow : public nwtest::Rig {};
// The order counts: VER and ID come first because the peer is judged by them, and a refused one is
// sent nothing after the reply that gave it away.
const Strings kLoad = {"VER", "ID", "IP", "LTS", "HSPD", "LSPD", "ACC", "DEC"};
// One full round in the order sent. Tests slice it by position to say where a round resumes, so
// begin() + 1 is what follows PX and begin() + 3 what follows DX. EO is last, which puts its echo
// at the very end of a tick.
const Strings kTick = {"PX", "EX",  "DX",     "PS",  "MST", "SLS", "MM",  "SCV", "DO",
                       "DI", "SPC", "SASTAT", "LTS", "LTP", "LTE", "ALM", "EO"};

TEST_F(NwMainWindow, LoadReadsTheDeviceThenEachTickSendsTheSeventeenQueries) {
    // Set before the window connects, so the load has to fetch it. Commands given straight to nw
    // do not show up in commands(), which is why the list below is still exactly kLoad.
    nw->command("LSPD=500");
    Form1* main = connect();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(commands(), kLoad);
    EXPECT_EQ(main->Version->text(), "V220");
    EXPECT_EQ(main->ID->text(), "ZRN-NW");
    EXPECT_EQ(main->SN->text(), "192.168.1.50");
    EXPECT_EQ(main->LSpeed->text(), "500");
    EXPECT_TRUE(start->net().state.Open());
    EXPECT_EQ(start->net().state.FirmwareVersion, 220);
    clearLogs();
    nw->command("J+");
    // 50 ms into the jog the axis is still speeding up, so MST decodes to ACCEL.
    clock->advance(50);
    main->Timer1_Timer();
    // The box was clear: the first "EO" reply of 1 checks it, and the change goes back to the device.
    Strings firstTick = kTick;
    firstTick.push_back("EO=1");
    EXPECT_EQ(commands(), firstTick);
    EXPECT_EQ(main->Stat->text(), "ACCEL");
    EXPECT_EQ(main->ProgStatus->text(), "Idle");
    EXPECT_TRUE(main->EnableStat->isChecked());
    // Every exchange is followed by the 5 ms pause.
    EXPECT_EQ(waits, std::vector<int>(kLoad.size() + kTick.size() + 1, 5));
    clearLogs();
    main->PausePolling = true;
    main->Timer1_Timer();
    EXPECT_TRUE(commands().empty());
}

// Follows the round across failures: the tick that meets one ends there, the next tick goes on
// with the query after it, and the failed query stays out until a second has passed.
TEST_F(NwMainWindow, AnEmptyReplyShowsThePartsMessageAndTheTickEndsThere) {
    Form1* main = connect();
    clearLogs();
    nw->faults().add(sim::parseFault("empty:PX:1"));
    ui->expectMessage("Comm Error! No resposne to command: PX.");
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Strings{"PX"}));
    EXPECT_EQ(main->Pos->text(), "");
    // While the position stays silent, it is asked once a second without a message each; the rest of
    // the round goes on after it.
    clearLogs();
    main->Timer1_Timer();
    // Everything after PX: the round resumes behind the failed query and does not start over.
    Strings rest(kTick.begin() + 1, kTick.end());
    rest.push_back("EO=1");  // the box's first reading goes back to the device
    EXPECT_EQ(commands(), rest);
    // Three more probes of PX go unanswered, one for each second slept, and none of them may bring
    // a message. The later ticks of the eight find it answering again.
    nw->faults().add(sim::parseFault("silence:PX:3"));
    for (int i = 0; i < 8; ++i) {
        platform::Sleep(1000);
        main->Timer1_Timer();
    }
    EXPECT_EQ(main->Pos->text(), "0") << "read once the device answers it";
    // A round can be spread over two ticks after a failure, so tick until one tick holds a whole
    // round; three tries bound the search.
    for (int i = 0; i < 3 && commands() != kTick; ++i) {  // to the start of a round
        clearLogs();
        main->Timer1_Timer();
    }
    ASSERT_EQ(commands(), kTick);
    // A failure after the failing query was answered again is reported again.
    nw->faults().add(sim::parseFault("empty:DX:1"));
    ui->expectMessage("Comm Error! No resposne to command: DX.");
    main->Timer1_Timer();
    clearLogs();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), Strings(kTick.begin() + 3, kTick.end())) << "on after the failed query";
    platform::Sleep(1000);
    clearLogs();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), kTick);
}

// Pins the frame's limits: 64 characters is the longest command sent, the buffer carries a closing
// NUL after it, and line breaks are taken out before sending.
TEST_F(NwMainWindow, SendReceiveBuffersAndWhatNeverReachesThem) {
    Form1* main = connect();
    ASSERT_NE(main, nullptr);
    std::string reply;
    // Four characters of "V 1=" and sixty digits give exactly 64, the last length that is still
    // sent; with its NUL the buffer is 65 bytes.
    const std::string longest = "V 1=" + std::string(60, '1');
    ASSERT_EQ(longest.size(), 64u);
    net()->clearEvents();
    start->net().SendReceive(longest, reply);  // too large a value for the device: "?" and the command
    EXPECT_EQ(net()->buffers().back(), longest + '\0');
    ui->expectMessage("Comm Error! No resposne to command: .");
    start->net().SendReceive("", reply);
    // An empty command still goes out, as a buffer of 65 NULs, and the message then has nothing to
    // name between the colon and the full stop.
    EXPECT_EQ(net()->buffers().back(), std::string(65, '\0'));
    const std::size_t before = net()->buffers().size();
    ui->expectMessage("Comm Error! Command longer than 64 characters: " + longest + ".");
    // One character over the limit: the message appears, but no buffer is handed to the network
    // and the reply is left empty. The command is refused whole, not cut to 64.
    start->net().SendReceive(longest + "1", reply);
    EXPECT_EQ(net()->buffers().size(), before);
    EXPECT_EQ(reply, "");
    // Without its CR and LF the text arrives as one odd command, so a line break inside a value
    // cannot split it into two.
    start->net().SendReceive("V 2=7\r\nSR0=1", reply);
    EXPECT_EQ(commands().back(), "V 2=7SR0=1");
}

TEST_F(NwMainWindow, EnableEchoOnlyOnChangeAndDecodedLamps) {
    Form1* main = connect();
    // This first tick uses up the echo that the box's change to checked causes, so the next one
    // can show a round without any.
    main->Timer1_Timer();
    clearLogs();
    main->Timer1_Timer();  // EO still 1: no echo
    EXPECT_EQ(commands(), kTick);
    // Changed at the device, not in the window: the poll reads 0, clears the box, and that change
    // is echoed as EO=0 after the round.
    nw->command("EO=0");
    nw->command("DO2=1");
    nw->command("SCV=1");
    clearLogs();
    main->Timer1_Timer();
    Strings withEcho = kTick;
    withEcho.push_back("EO=0");
    EXPECT_EQ(commands(), withEcho);
    EXPECT_FALSE(main->EnableStat->isChecked());
    EXPECT_TRUE(main->AlarmDO->isLit());
    EXPECT_FALSE(main->InPosDO->isLit());
    EXPECT_TRUE(main->Scv->isLit());
}

struct ButtonCase {
    const char* name;
    Strings sent;
};

// The buttons that start a move send the four speed settings first, so that the move runs with
// what the boxes hold now. The stop, mode, counter, program and clear buttons send their own
// command alone.
TEST_F(NwMainWindow, EachButtonSendsItsCommandsSpeedsFirstWhereTheyBelong) {
    Form1* main = connect();
    main->SetSpeed->setText("5000");
    main->LSpeed->setText("500");
    main->Accel->setText("1000");
    main->Decel->setText("1000");
    // A negative value shows that the sign is carried straight into the command, as in X-250 and
    // PX=-250.
    main->SetPosition->setText("-250");
    const Strings speeds = {"HSPD=5000", "LSPD=500", "ACC=1000", "DEC=1000"};
    auto with = [&](std::initializer_list<const char*> tail) {
        Strings s = speeds;
        s.insert(s.end(), tail.begin(), tail.end());
        return s;
    };
    // Command10 takes its numbers from otfacc and SSPDX, which this test leaves as they are, and
    // not from the Accel and SetSpeed boxes filled in above.
    const ButtonCase cases[] = {
        {"Command13", with({"J+"})}, {"Command6", with({"J-"})}, {"Command17", with({"ZH+"})},
        {"HLM", with({"HL-"})},      {"LHOMEP", with({"L+"})},   {"Command15", {"STOP"}},
        {"Command16", {"ABORT"}},    {"Command2", {"ABS"}},      {"Command7", {"INC"}},
        {"Command5", with({"X-250"})}, {"Command1", with({"T-250"})}, {"Command23", {"PX=-250"}},
        {"Command24", {"EX=-250"}},      {"RunProg", {"SR=1"}},      {"StopProg", {"SR=0"}},
        {"PauseProg", {"SR=2"}},     {"ContProg", {"SR=3"}},     {"Command10", {"ACC=1000", "SSPD1000"}},
        {"Command9", {"SSPDM=0"}},   {"ResetPos", {"PX=0"}},     {"Re", {"EX=0"}},
        {"clear", {"CLR"}},          {"clrs", {"CLRS"}},
    };
    for (const ButtonCase& c : cases) {
        clearLogs();
        QTest::mouseClick(main->Button(c.name), Qt::LeftButton);
        EXPECT_EQ(commands(), c.sent) << c.name;
    }
}

// A box text goes into a command only as a number of its field's range: anything else names the
// field and sends nothing of the click, speeds included.
TEST_F(NwMainWindow, ABoxThatHoldsNoNumberOfItsRangeSendsNothing) {
    Form1* main = connect();
    struct Bad {
        QLineEdit* box;
        const char* text;
        const char* button;
        std::string message;
    };
    // Positions may be negative and use the whole signed 32-bit range; speeds and accelerations
    // below start at 0, so -1 is refused there.
    const std::string to32 = " is not a number from -2147483648 to 2147483647. Nothing was sent.";
    const std::string from0 = " is not a number from 0 to 2147483647. Nothing was sent.";
    // The texts cover a number with more behind it, an empty box, a line break, one above the
    // largest value (2147483648), a negative where none is allowed, and a word. In the message the
    // line break is gone: "12\nSR0=1" is quoted as "12SR0=1".
    const Bad cases[] = {
        {main->SetPosition, "100@09J+", "Command5", "Position: \"100@09J+\"" + to32},
        {main->SetPosition, "", "Command1", "Position: \"\"" + to32},
        {main->SetPosition, "12\nSR0=1", "Command23", "Position: \"12SR0=1\"" + to32},
        {main->SetPosition, "2147483648", "Command24", "Position: \"2147483648\"" + to32},
        {main->SetSpeed, "5000@09J+", "Command13", "High Speed: \"5000@09J+\"" + from0},
        {main->Decel, "-1", "Command3", "Decel: \"-1\"" + from0},
        {main->otfacc, "", "Command10", "On-The-Fly Accel: \"\"" + from0},
        {main->SSPDX, "fast", "Command10", "On-The-Fly Speed: \"fast\"" + from0},
    };
    for (const Bad& b : cases) {
        const QString before = b.box->text();
        b.box->setText(b.text);
        clearLogs();
        ui->expectMessage(b.message);
        QTest::mouseClick(main->Button(b.button), Qt::LeftButton);
        EXPECT_EQ(commands(), Strings{}) << b.button << " " << b.text;
        // Put back so that each case has a single bad box; a leftover bad speed would be the one
        // named when a later move button is clicked.
        b.box->setText(before);
    }
}

TEST_F(NwMainWindow, DatumScurveAndOutputToggles) {
    Form1* main = connect();
    auto click = [&](const char* name) {
        clearLogs();
        QTest::mouseClick(main->Button(name), Qt::LeftButton);
        return commands();
    };
    // The values the load read from the device, as the test types none of its own.
    const Strings speeds = {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300"};
    struct Datum {
        const char* mode;
        const char* pos;
        const char* move;
    };
    // In ABS mode the way back to zero is X0 wherever the axis stands. In INC mode it is the
    // position with its sign turned: 150 gives X-150, -200 gives X200, and 0 gives X0.
    for (const Datum& d : {Datum{"ABS", "150", "X0"}, Datum{"INC", "150", "X-150"},
                           Datum{"INC", "-200", "X200"}, Datum{"INC", "0", "X0"}}) {
        // Mode and position are written into the boxes directly because the click reads them from
        // there and does not ask the device.
        main->MM->setText(d.mode);
        main->Pos->setText(d.pos);
        Strings expected = speeds;
        expected.push_back(d.move);
        EXPECT_EQ(click("Command3"), expected) << d.mode << d.pos;
    }
    // The mode is still INC, where the distance depends on the position. With none to turn round,
    // the speeds are held back as well.
    main->Pos->setText("");
    EXPECT_EQ(click("Command3"), Strings{}) << "no move from a position that is no number";
    // The gate goes by the text in the Stat box, so setting the text is enough to close it here
    // and to open it again with IDLE below.
    main->Stat->setText("CONST");
    ui->expectMessage("Cannot set while running!");
    EXPECT_EQ(click("Command11"), Strings{});
    main->Stat->setText("IDLE");
    EXPECT_EQ(click("Command12"), Strings{"SCV=0"});
    // A toggle is decided only from outputs the poll has read.
    clearLogs();
    main->d1_Click();
    EXPECT_EQ(commands(), Strings{}) << "before the first reading";
    main->Timer1_Timer();
    clearLogs();
    // The device's output is off, so the click turns it on; once the next tick has read it as on,
    // the same click sends DO1=0.
    main->d1_Click();
    EXPECT_EQ(commands(), Strings{"DO1=1"});
    main->Timer1_Timer();
    EXPECT_TRUE(main->InPosDO->isLit());
    clearLogs();
    main->d1_Click();
    EXPECT_EQ(commands(), Strings{"DO1=0"});
    // One missed DO reply makes the earlier reading invalid for toggling, even though outputs were
    // read before.
    nw->faults().add(sim::parseFault("silence:DO:1"));
    ui->expectMessage("Comm Error! No resposne to command: DO.");
    main->Timer1_Timer();
    clearLogs();
    main->d2_Click();
    EXPECT_EQ(commands(), Strings{}) << "after a failed reading";
}

// No link, no main window: one message, back at the start window, nothing shown as the device's.
TEST_F(NwMainWindow, AFailedOpenStaysAtTheStartWindow) {
    ui->expectMessage("Error opening socket!");
    // Nothing is expected to answer on this port. The call still returns the window, as its
    // deletion is only posted; the boxes can therefore be checked before the events below remove
    // it.
    QPointer<Form1> main = connect("127.0.0.1", "5002");
    ASSERT_FALSE(main.isNull());
    for (QLineEdit* box : {main->Pos, main->Enc, main->Stat, main->MM, main->PosicheckStatus, main->Text1,
                           main->Text2, main->ProgStatus, main->ProgIndex})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    QCoreApplication::processEvents();
    // Qt holds deferred deletes back from a plain processEvents call made outside a running event
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(start->mainWindow(), nullptr);
    EXPECT_FALSE(start->net().state.Open());
    EXPECT_TRUE(commands().empty());
    ui->verify();
    // The device's own port links on the next try.
    Form1* linked = connect();
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(start->net().state.Open());
    EXPECT_EQ(commands(), kLoad);
}

TEST_F(NwMainWindow, CloseClosesTheLinkAndEthernetOpensAFreshWindow) {
    QPointer<Form1> first = connect();
    first->Command8_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(start->net().state.Open());
    EXPECT_FALSE(net()->anyOpen());
    clearLogs();
    Form1* second = connect();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(commands(), kLoad);
    // The number after the arrow counts the connections, so 2 shows that a new one was opened and
    // the first was not reused.
    EXPECT_EQ(events().back(), "open 127.0.0.1:5001 -> 2");
}

TEST_F(NwMainWindow, ADeviceThatStopsAnsweringIsSaidOnceAndPolledAgainWhenItAnswers) {
    Form1* main = connect();
    // One good tick first, so that the box holds a real reading to compare with afterwards.
    main->Timer1_Timer();
    const QString posicheck = main->PosicheckStatus->text();
    ASSERT_FALSE(posicheck.isEmpty());
    nw->faults().add(sim::parseFault("silence:SLS:4"));
    ui->expectMessage("Comm Error! No resposne to command: SLS.");
    // The first tick meets the silence and says so; the next three failures come from the
    // once-a-second probes and stay quiet. That uses up the four faults, and the remaining ticks
    // are answered.
    for (int i = 0; i < 8; ++i) {
        main->Timer1_Timer();
        platform::Sleep(1000);
    }
    // The box keeps what was read; the others went on.
    EXPECT_EQ(main->Stat->text(), "IDLE");
    EXPECT_EQ(main->PosicheckStatus->text(), posicheck);
    EXPECT_EQ(main->ProgStatus->text(), "Idle");
    EXPECT_TRUE(start->net().state.Open());
    clearLogs();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), kTick);
}

// One poll query keeps failing while the rest of the device answers: one message at most, however
// often the user presses OK; a calm probe once a second; Close at once; the poll back when it ends.
class NwPartialFault : public NwMainWindow, public ::testing::WithParamInterface<testsupport::PollFault> {};

TEST_P(NwPartialFault, OnThePositionQuery) {
    const char* kind = GetParam().kind;
    // Only the kinds that count as a failed reply bring a message; the others are taken as a
    // reply, and the poll runs on at full speed.
    const int boxes = GetParam().failsOnSerial ? 1 : 0;
    QPointer<Form1> main = connect();
    ASSERT_EQ(nw->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    // No count after the query means that the fault lasts until clear() is called.
    nw->faults().add(sim::parseFault(std::string(kind) + ":PX"));
    clearLogs();
    long long longestTick = 0;
    // Measures each tick on the rig's clock, since a tick that waits for a reply keeps the window
    // from handling Close for that long.
    const auto tick = [&] {
        const long long before = clock->nowMs();
        main->Timer1_Timer();
        longestTick = std::max<long long>(longestTick, clock->nowMs() - before);
    };
    for (int i = 0; i < 100; ++i) {  // ten seconds of ticks, each message answered OK at once
        platform::Sleep(100);
        tick();
    }
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    if (boxes > 0) {
        const Strings sent = commands();
        const long long seconds = clock->nowMs() / 1000;
        EXPECT_LE(std::count(sent.begin(), sent.end(), "PX"), seconds + 1) << "asked again once a second";
        // PX is left out of most rounds while EX must still be asked in at least 80 of the 100
        // ticks; the rest is room for rounds that were cut or split.
        EXPECT_GE(std::count(sent.begin(), sent.end(), "EX"), 80) << "the others at the poll's own rate";
        EXPECT_EQ(main->Pos->text(), "");
    } else {
        EXPECT_GE(commands().size(), 100u * kTick.size()) << "the poll at its own rate";
        EXPECT_EQ(main->Pos->text(), std::string(kind) == "lf" ? "4321" : "") << "only a number is shown";
    }
    EXPECT_LE(longestTick, platform::kNetReplyTimeoutMs + 200) << "one time-out at most, then Close is handled";
    nw->faults().clear();
    // Twenty ticks of 100 ms are two seconds, enough for the next once-a-second probe of PX and a
    // full round after it.
    for (int i = 0; i < 20; ++i) {
        platform::Sleep(100);
        tick();
    }
    EXPECT_EQ(main->Pos->text(), "4321");
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    // A full round answered: the next loss is reported again.
    nw->faults().add(sim::parseFault("silence:PX:1"));
    tick();
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes) + 1);
    main->Command8_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NwPartialFault, ::testing::ValuesIn(testsupport::kPollFaults),
                         testsupport::PollFaultName);

// The position query fails from the first tick on: before it and after it, no box shows a value the
// device did not give.
TEST_P(NwPartialFault, FromTheStartNoBoxShowsAValueNeverRead) {
    const testsupport::PollFault fault = GetParam();
    ASSERT_EQ(nw->command("PX=4321"), "OK");
    nw->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    ui->allowAnyMessages();
    Form1* main = connect();
    ASSERT_NE(main, nullptr);
    // Text1 is not in this list: LTS is one of the load's commands, so its box may be filled
    // before the first tick.
    const auto boxes = {main->Pos,  main->Enc,   main->delta,      main->Speed,     main->Stat, main->MM,
                        main->PosicheckStatus, main->Text2, main->Text3, main->ProgStatus, main->ProgIndex};
    for (QLineEdit* box : boxes)
        EXPECT_EQ(box->text(), "") << "before the first tick: " << box->objectName().toStdString();
    main->Timer1_Timer();
    EXPECT_EQ(main->Pos->text(), std::string(fault.kind) == "lf" ? "4321" : "");
    // A failed PX ends the first tick before any other query is sent, so all these boxes must
    // still be empty. With the other kinds the round goes on and fills them.
    if (fault.failsOnSerial) {
        for (QLineEdit* box : boxes)
            EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    }
}

// Replies are read without the CR and LF around them: a ZRN-HV answering with CRs is not taken.
TEST_F(NwMainWindow, APeerWhoseRepliesEndInACarriageReturnIsStillKnown) {
    nw->faults().add({sim::FaultKind::Garbage, "VER", 1, 0, "V226\r"});
    nw->faults().add({sim::FaultKind::Garbage, "ID", 1, 0, "ZRN-HV\r"});
    // The quoted reply has no CR, and the model is still recognised from it.
    ui->expectMessage("The device at 127.0.0.1:5001 is not a ZRN-NW: it answered \"ID\" with \"ZRN-HV\" (a ZRN-HV). "
                      "The link was closed.");
    connect();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(start->mainWindow(), nullptr);
    EXPECT_FALSE(start->net().state.Open());
    EXPECT_FALSE(net()->anyOpen());
}

// A peer that does not answer as this model does is not taken: one message, nothing more sent, the
// link closed, back at the start window.
TEST_F(NwMainWindow, APeerThatIsNotTheDeviceIsNotTaken) {
    struct Peer {
        const char* name;
        sim::Fault fault;
        Strings sent;
        std::string message;
    };
    const std::string refused = "The device at 127.0.0.1:5001 is not a ZRN-NW: it answered ";
    // Each sent list ends with the command whose reply settled the matter. In the quoted replies
    // CR and LF are dropped but trailing spaces stay, as with "ZRN-GB-A-USB  ". A silent peer has
    // given no reply to quote, so it gets the ordinary communication message instead.
    const Peer peers[] = {
        {"web server",
         {sim::FaultKind::Garbage, "VER", 1, 0, "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\n"},
         {"VER"},
         refused + "\"VER\" with \"HTTP/1.1 400 Bad RequestContent-Type: text/html\". The link was closed."},
        {"error reply", {sim::FaultKind::ErrorReply, "VER", 1, 0, ""}, {"VER"},
         refused + "\"VER\" with \"?VER\". The link was closed."},
        {"ZRN-HV", {sim::FaultKind::Garbage, "ID", 1, 0, "ZRN-HV"}, {"VER", "ID"},
         refused + "\"ID\" with \"ZRN-HV\" (a ZRN-HV). The link was closed."},
        {"ZRN-GB", {sim::FaultKind::Garbage, "ID", 1, 0, "ZRN-GB-A-USB  "}, {"VER", "ID"},
         refused + "\"ID\" with \"ZRN-GB-A-USB  \" (a ZRN-GB). The link was closed."},
        {"silent", {sim::FaultKind::Silence, "VER", 1, 0, ""}, {"VER"},
         "Comm Error! No resposne to command: VER."},
    };
    for (const Peer& p : peers) {
        SCOPED_TRACE(p.name);
        clearLogs();
        net()->clearEvents();
        // Each fault is good for one reply and is used up by its own connect, so none is left for
        // the next peer or for the real device at the end.
        nw->faults().add(p.fault);
        ui->expectMessage(p.message);
        connect();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(commands(), p.sent);
        EXPECT_FALSE(net()->anyOpen());
        EXPECT_EQ(start->mainWindow(), nullptr);
        EXPECT_FALSE(start->net().state.Open());
        // Checked inside the loop, so that a missing message is reported under the peer it belongs
        // to.
        ui->verify();
    }
    // The device itself is taken on the next try.
    Form1* main = connect();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(start->net().state.Open());
}

TEST_F(NwMainWindow, BadAddressOrPortOpensNothing) {
    struct Bad {
        const char* ip;
        const char* port;
        const char* message;
    };
    // Three parts instead of four, a port above 65535 and one below 1. Unlike a failed open, these
    // are turned down before there is a window or a socket, so connect() gives null and the event
    // log stays empty.
    for (const Bad& b : {Bad{"127.0.0", "5001", "Invalid IP address: 127.0.0"},
                         Bad{"127.0.0.1", "70000", "Invalid socket port (1 to 65535): 70000"},
                         Bad{"127.0.0.1", "0", "Invalid socket port (1 to 65535): 0"}}) {
        ui->expectMessage(b.message);
        EXPECT_EQ(connect(b.ip, b.port), nullptr);
    }
    EXPECT_TRUE(events().empty());
}

TEST_F(NwMainWindow, AboutTextsByFirmware) {
    // Must come before connect(), because the window learns the version from VER during the load.
    nw->setFirmware(219);
    Form1* main = connect();
    ui->expectMessage(::testing::HasSubstr(" - HL homing"));
    main->Help_Click();
}

}  // namespace
