// The advanced setup window on a simulated ZRN-HV over the in-process RS-485 bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "hvconsole/ChooseSetup.h"
#include "hvconsole/DIO.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/MicrostepDriver.h"
#include "hvconsole/Setup.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/SetupFixture.h"
#include "tests/support/FileLines.h"

namespace {

using hvtest::choose;
using hvtest::Commands;
using hvtest::text;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The window's constructor already runs the load, so device values, firmware number, faults and
// expected load messages must be in place before a window is made. SetUp leaves the port closed
// and the firmware at 226; a test that needs another state changes it first.
struct SetupTest : hvtest::SetupWindowTest {
    // The window after its load, with the log cleared.
    std::unique_ptr<::Setup> loaded() { return loadedWindow<::Setup>(); }
    // The user sets the four driver lists (never read at load).
    static void chooseDriver(::Setup& w, const char* ms = "50", const char* rc = "1500", const char* ic = "300",
                             const char* it = "12") {
        // choose() also emits activated, as a pick by the user does; setCurrentText, used
        // elsewhere for the ID and baud lists, changes the entry without that signal. An entry the
        // list lacks fails the test inside choose().
        choose(w.MicrostepSelect, ms);
        choose(w.RunCurrentSelect, rc);
        choose(w.IdleCurrentSelect, ic);
        choose(w.IdleTimeSelect, it);
    }
};

// The order counts, since the tests compare the whole log. The eight reads from TOC to RZ are the
// ones firmware 225 does not get; from SLOAD on, both lists are the same.
const Commands kUpload226{"TOC", "EOBOOT", "DOBOOT", "HCA", "LCA", "EDEC", "IERR", "RZ",   "SLOAD", "DB",
                          "SL",  "SLT",    "SLE",    "SLA", "SLR", "DN",   "POL",  "EDIO", "RT"};
const Commands kUpload225{"SLOAD", "DB", "SL", "SLT", "SLE", "SLA", "SLR", "DN", "POL", "EDIO", "RT"};

// Loading and the Upload button send the same reads; they differ in that the load gives no message
// on success.
TEST_F(SetupTest, LoadOnNewFirmwareReadsEverySettingSilently) {
    // The numeric settings mostly differ from one another, so a reply shown in the wrong box is
    // noticed: HCA=7 and LCA=2, or SLT=4 and SLA=6, cannot be swapped without a failure below.
    device({"TOC=500", "EOBOOT=1", "DOBOOT=3", "HCA=7", "LCA=2", "EDEC=1", "IERR=0", "RZ=1", "SLOAD=2",
            "DB=3", "SL=1", "SLT=4", "SLE=900", "SLA=6", "SLR=0.5", "POL=2562", "EDIO=1", "RT=1"});
    ::Setup w{modVeltrunic::Link(hvLink)};
    // Nothing was clicked yet: these reads come from the constructor alone, which also opened the
    // port that SetUp had closed.
    EXPECT_THAT(sent(), ElementsAreArray(kUpload226));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(text(w.Watchdog), "500");
    EXPECT_EQ(text(w.EOBOOT), "1");
    EXPECT_EQ(text(w.DOBOOT), "3");
    EXPECT_EQ(text(w.HCA), "7");
    EXPECT_EQ(text(w.LCA), "2");
    EXPECT_TRUE(w.EnaDEC->isChecked());
    EXPECT_FALSE(w.IERR->isChecked());
    EXPECT_TRUE(w.RZ->isChecked());
    // SLOAD carries two flags in one number: 1 for RunOnBoot and 2 for RunOnBoot2. The 2 set above
    // therefore leaves the first box clear and ticks the second.
    EXPECT_FALSE(w.RunOnBoot->isChecked());
    EXPECT_TRUE(w.RunOnBoot2->isChecked());
    // DB holds a code, not the rate: 3 stands for 38400 here, and the download test sends 2 for
    // 19200.
    EXPECT_EQ(text(w.baudCombo), "38400");
    EXPECT_TRUE(w.PosicheckEnable->isChecked());
    EXPECT_EQ(text(w.PosicheckTolRange), "4");
    EXPECT_EQ(text(w.PosicheckErrorRange), "900");
    EXPECT_EQ(text(w.PosicheckMaxAttempt), "6");
    EXPECT_EQ(text(w.PosicheckRatio), "0.5");
    // DN was not set above, so this is the simulated device's own ID. The list shows just the two
    // digits; a write puts the HVQ prefix before them, as in DN=HVQ05.
    EXPECT_EQ(text(w.DeviceIDCombo), "01");
    // 2562: Dir, Input and encoder x4.
    EXPECT_TRUE(w.DirPolHigh->isChecked());
    // The word adds up as 2048 + 512 + 2: Dir is 2, encoder x4 is 512, which leaves 2048 for
    // Input. Rows whose bit is clear must show Low.
    EXPECT_TRUE(w.InPolHigh->isChecked());
    EXPECT_TRUE(w.EncoderX4->isChecked());
    EXPECT_TRUE(w.HomePolLow->isChecked());
    EXPECT_TRUE(w.OutPolLow->isChecked());
    EXPECT_TRUE(w.DIOenable->isChecked());
    EXPECT_TRUE(w.RT->isChecked());
    EXPECT_TRUE(w.Watchdog->isEnabled());
    EXPECT_EQ(ui->messages().size(), 0u);

    // The Upload button reads the same and says so.
    bus.log().clear();
    ui->expectMessage("Settings uploaded!");
    QTest::mouseClick(w.UploadPar, Qt::LeftButton);
    EXPECT_THAT(sent(), ElementsAreArray(kUpload226));
}

// Settings the firmware lacks are neither read nor written back (the boot texts included).
TEST_F(SetupTest, OldFirmwareNeitherReadsNorWritesTheSettingsItLacks) {
    // Must come before the window is made, because the load picks its list of reads by this
    // number.
    hvLink.state.FirmwareVersion = 225;
    device({"POL=768"});  // both encoder bits: x4 wins
    auto w = std::make_unique<::Setup>(modVeltrunic::Link(hvLink));
    EXPECT_THAT(sent(), ElementsAreArray(kUpload225));
    // Being disabled shows the user that these settings do not exist on this firmware. The four
    // polarity rows Out, In, SA and EO are among them, although POL itself is still read and
    // written.
    for (QWidget* c :
         std::initializer_list<QWidget*>{w->OutPolHigh, w->OutPolLow, w->InPolHigh, w->InPolLow, w->SAPolHigh,
                                         w->SAPolLow, w->EOPolHigh, w->EOPolLow, w->Watchdog, w->EnaDEC,
                                         w->RunOnBoot2, w->RZ, w->IERR, w->LCA, w->HCA, w->EOBOOT, w->DOBOOT})
        EXPECT_FALSE(c->isEnabled()) << platform::fromQString(c->objectName());
    EXPECT_TRUE(w->EncoderX4->isChecked());
    EXPECT_EQ(text(w->DOBOOT), "");  // not read, so not shown as a value

    bus.log().clear();
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    // The word read was 768 = 512 + 256. As x4 won, the window's own word is 512, and that goes
    // back instead of the value read. DN and DB are sent as queries, and since both answers match
    // the lists, no write and no question follows. The SL values are those the load read.
    EXPECT_THAT(sent(), ElementsAreArray(Commands{"SR=0", "ABORT", "POL= 512", "SLOAD=0", "DN", "DB", "SL=0",
                                                  "SLT=5", "SLE=1000", "SLA=10", "SLR=1", "EDIO=0", "RT=0",
                                                  "STORE"}));
}

// Nothing read: every control shows so, never a built-in default.
TEST_F(SetupTest, LoadWithTheLinkUnusableSendsNothingAndShowsNothingAsRead) {
    // Marks the link unusable before the window exists, so the load has to check the state before
    // it opens the port or sends anything.
    hvLink.state.ExchangeFailed();
    ::Setup w{modVeltrunic::Link(hvLink)};
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(port.PortOpen());
    for (QComboBox* list : {w.baudCombo, w.DeviceIDCombo, w.MicrostepSelect, w.RunCurrentSelect,
                            w.IdleCurrentSelect, w.IdleTimeSelect})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    for (QLineEdit* box : {w.PosicheckRatio, w.LCA, w.Watchdog, w.JoyMaxSpdX})
        EXPECT_EQ(text(box), "") << box->objectName().toStdString();
    // The partly checked state serves as the third value "not read". Reading such a box as plain
    // on or off would turn an unknown setting into a real one.
    for (QCheckBox* box : {w.IERR, w.RT, w.RunOnBoot, w.joyenable})
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
    // A radio button has no third state, so an unread choice shows as a group with no button
    // selected, the Low and x1 ones included.
    for (QRadioButton* option : {w.EncoderX1, w.EncoderX2, w.EncoderX4, w.DirPolLow, w.DirPolHigh})
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();
}

// The download of a loaded window, changed here and there, with the answers to the ID and baud
// questions.
TEST_F(SetupTest, DownloadSendsTheWholeSequenceWithTheQuestionPaths) {
    // SLOAD=1 ticks RunOnBoot at load. Ticking RunOnBoot2 below adds 2, which gives the SLOAD=3 in
    // the expected commands.
    device({"DB=3", "SLOAD=1", "SL=1"});
    struct Case {
        bool changeId, changeBaud;
    } cases[] = {{true, true}, {false, false}, {true, false}};
    for (const auto& c : cases) {
        auto w = loaded();
        w->DeviceIDCombo->setCurrentText("05");
        w->baudCombo->setCurrentText("19200");
        w->DirPolHigh->setChecked(true);
        w->EncoderX2->setChecked(true);
        // Rounding 2.5 gives SLT=2 and 3.5 gives SLE=4. Rounding halves upward would give 3 and 4,
        // so the first box is the one that tells the two rules apart.
        w->PosicheckTolRange->setText("2.5");  // halves go to even
        w->PosicheckErrorRange->setText("3.5");
        w->RunOnBoot2->setChecked(true);
        // The questions come during the download, each after its query: DN is read and compared
        // with the list, then the user is asked, and a Yes alone leads to the write. DB goes the
        // same way.
        ui->expectQuestion("Are you sure you want change Device ID to 05?", c.changeId);
        ui->expectQuestion("Are you sure you want change the baudrate?", c.changeBaud);
        ui->expectMessage("Settings downloaded!");
        QTest::mouseClick(w->DownloadPar, Qt::LeftButton);

        // POL is 256 for x2 plus 2 for Dir, with a blank after the equals sign where a minus would
        // stand. EOBOOT and DOBOOT go out twice: here, and again in the opposite order after the
        // SL group.
        Commands expected{"SR=0",   "ABORT",  "EOBOOT=0", "DOBOOT=0", "TOC=0",   "LCA=0", "HCA=0",
                          "EDEC=0", "IERR=0", "RZ=0",     "POL= 258", "SLOAD=3", "DN"};
        if (c.changeId)
            expected.push_back("DN=HVQ05");
        expected.push_back("DB");
        if (c.changeBaud)
            expected.push_back("DB=2");
        expected.insert(expected.end(), {"SL=1", "SLT=2", "SLE=4", "SLA=10", "SLR=1", "DOBOOT=0", "EOBOOT=0",
                                         "EDIO=0", "RT=0", "STORE"});
        EXPECT_THAT(sent(), ElementsAreArray(expected));
        // Index 10 is the POL write, the eleventh command. The raw frame shows what the command
        // list leaves out, the @01 address in front and the carriage return at the end, and that
        // the blank really goes over the bus.
        EXPECT_EQ(bus.log().framesIn()[10], "@01POL= 258\r");
        // No moves the list back to what the device has.
        EXPECT_EQ(text(w->DeviceIDCombo), c.changeId ? "05" : "01");
        // Asked of the device itself, so a declined question is shown to have left its baud code
        // at 3 while an accepted one made it 2.
        EXPECT_EQ(hv->command("DB"), c.changeBaud ? "2" : "3");
        // The device outlives the window of each case. Left at ID 05 and code 2, it would already
        // match the lists in the next case, no question would come, and the expected ones would
        // stay unanswered.
        hv->command("DN=HVQ01");
        hv->command("DB=3");
        ui->verify();
    }
}

// A refused ID or baud change ends the download there: nothing after it, no STORE, no success.
TEST_F(SetupTest, UnchangedIdAndBaudAskNothingAndARefusedChangeEndsTheDownload) {
    auto w = loaded();
    // The lists still show what the load read, so the queries find no difference and the download
    // runs through to its message without asking.
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_EQ(ui->questions().size(), 0u);

    struct Case {
        QComboBox* list;
        const char* choice;
        const char* refused;
        const char* question;
        const char* message;
    } cases[] = {
        {w->DeviceIDCombo, "07", "DN=HVQ07", "Are you sure you want change Device ID to 07?",
         "Error setting device ID"},
        {w->baudCombo, "19200", "DB=2", "Are you sure you want change the baudrate?",
         "Error setting baudrate."},
    };
    for (const auto& c : cases) {
        bus.log().clear();
        hv->faults().add({sim::FaultKind::ErrorReply, c.refused, 1, 0, ""});
        // Both cases use the same window, so the entry is noted here to be put back after the
        // refusal. If 07 stayed in the ID list, the baud case would be asked about the device ID
        // first.
        const int shown = c.list->currentIndex();
        choose(c.list, c.choice);
        ui->expectQuestion(c.question, true);
        ui->expectMessage(c.message);
        QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
        // With the refused write as the last command, the settings that normally follow it (the SL
        // group, EDIO, RT) were not sent either.
        EXPECT_EQ(sent().back(), c.refused);
        EXPECT_THAT(sent(), ::testing::Not(::testing::Contains("STORE")));
        ui->verify();
        c.list->setCurrentIndex(shown);  // the device kept its value
    }
}

TEST_F(SetupTest, AFailedExchangeStopsBeforeStoreWithoutSuccess) {
    auto w = loaded();
    // The pattern covers an SLT write with any value; the message then names the exact command
    // that got no answer, SLT=5.
    hv->faults().add(hvtest::silence("SLT=*"));
    ui->expectMessage("No Reply to Command: SLT=5");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    const auto commands = sent();
    EXPECT_EQ(commands.back(), "SLT=5");
    EXPECT_THAT(commands, ::testing::Not(::testing::Contains("STORE")));
    // Silence counts as a lost link, unlike a refusal, which is still an answer and leaves the
    // link open.
    EXPECT_FALSE(hvLink.state.Open());

    // With the link marked unusable a second download does not start.
    bus.log().clear();
    // The state is checked before the first command, so not even SR=0 goes out.
    ui->expectMessage("Communication Error!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());
}

// A write the device refuses ("?") ends the download there: nothing after it, no STORE, and the
// message names the command and the reply.
TEST_F(SetupTest, ARefusedWriteStopsTheDownloadBeforeStore) {
    // These three sit at different depths of the sequence: HCA=0 in the block for newer firmware,
    // SLT=5 in the middle, and RT=0 as the last write before STORE. A write whose reply went
    // unchecked would let the download run on.
    for (const std::string refused : {"HCA=0", "SLT=5", "RT=0"}) {
        SCOPED_TRACE(refused);
        auto w = loaded();
        // The simulated reply is a question mark and the command's name: for HCA=0 it is ?HCA. The
        // fault is set after the load and matches the write, so the plain HCA query of the load is
        // not touched.
        hv->faults().add(
            {sim::FaultKind::ErrorReply, refused, 1, 0, "?" + refused.substr(0, refused.find('='))});
        ui->expectMessage("The device refused \"" + refused + "\": \"?" +
                          refused.substr(0, refused.find('=')) + "\". Nothing more was sent.");
        QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
        const auto commands = sent();
        EXPECT_EQ(commands.back(), refused);
        EXPECT_THAT(commands, ::testing::Not(::testing::Contains("STORE")));
        EXPECT_TRUE(hvLink.state.Open());  // a refusal is an answer: the link stays
        ui->verify();
    }
}

TEST_F(SetupTest, APortThatCannotBeOpenedMarksTheLinkUnusable) {
    // The port goes away before the window is made, so it is the load's attempt to open it that
    // fails. The message is compared in part, as more text may follow the fixed words.
    vanishPort(1);
    ui->expectMessage(HasSubstr("Communication Error! "));
    ::Setup w{modVeltrunic::Link(hvLink)};
    EXPECT_FALSE(hvLink.state.Open());
    EXPECT_TRUE(sent().empty());
}

TEST_F(SetupTest, AFailedUnguardedExchangeAlsoStopsTheUpload) {
    auto w = loaded();
    // EDEC is the sixth read of the upload. As it is the last command in the log, IERR and the
    // rest were not tried after the silence.
    hv->faults().add(hvtest::silence("EDEC"));
    ui->expectMessage("No Reply to Command: EDEC");
    QTest::mouseClick(w->UploadPar, Qt::LeftButton);
    EXPECT_EQ(sent().back(), "EDEC");
}

TEST_F(SetupTest, JoystickSettingsGoOutOnlyWhenSetHere) {
    auto w = loaded();
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    // After a load the joystick controls stand at "not set", and a download must leave the
    // device's own joystick values alone. Their commands begin with J, hence the test on the first
    // character.
    for (const auto& c : sent())
        EXPECT_NE(c[0], 'J') << c;

    bus.log().clear();
    QTest::keyClicks(w->PosInnerX, "40");
    QTest::mouseClick(w->joyenable, Qt::LeftButton);  // from not set to on
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    const auto commands = sent();
    // The last six commands show where the joystick part belongs: after the second EOBOOT and
    // before EDIO. Just the two controls touched here produce a command; the other joystick boxes
    // are still empty and add nothing.
    const Commands tail(commands.end() - 6, commands.end());
    EXPECT_THAT(tail, ElementsAreArray(Commands{"EOBOOT=0", "JL3=40", "JO", "EDIO=0", "RT=0", "STORE"}));
}

TEST_F(SetupTest, NumbersAreCheckedBeforeAnythingIsSentAndControlCharactersDropped) {
    auto w = loaded();
    // The check has to come before the first command, since a bad value found midway would leave
    // the device with half of the settings changed.
    w->PosicheckMaxAttempt->setText("three");
    ui->expectMessage("Enter a number for Max Attempt!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());

    w->PosicheckMaxAttempt->setText("3");
    // A carriage return ends a frame on the bus, so one inside the text would cut the command off
    // after TOC=12. With both control characters dropped, the digits close up to 120.
    w->Watchdog->setText("12\r\n0");
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_THAT(sent(), ::testing::Contains("TOC=120"));
}

// ---- microstep driver

TEST_F(SetupTest, DriverReadWaitsForTheTransferAndRestoresWhatItSwitchedOff) {
    // The order is microstep, run current, idle current, idle time, as the four list checks below
    // show.
    hv->setDriverSettings({16, 2000, 700, 30});
    // SL and EDIO are each queried, and switched off just if they were on, so the first case sends
    // no SL=0 or EDIO=0 and later restores neither. EO is written back last in both cases with the
    // value first read, 1 or 0.
    struct Case {
        Commands state;
        Commands expected;
    } cases[] = {
        {{"EO=1", "SL=0", "EDIO=0"},
         {"EO", "SL", "EDIO", "RR", "R2", "DRVMS", "DRVRC", "DRVIC", "DRVIT", "EO=1"}},
        {{"EO=0", "SL=1", "EDIO=1"},
         {"EO", "SL", "SL=0", "EDIO", "EDIO=0", "RR", "R2", "DRVMS", "DRVRC", "DRVIC", "DRVIT", "SL=1",
          "EDIO=1", "EO=0"}},
    };
    for (const auto& c : cases) {
        device(c.state);
        auto w = loaded();
        ui->expectMessage("Driver settings uploaded!");
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(c.expected));
        // The driver needs this time between the request RR and the answer to R2. The sleep hook
        // records the wait and moves the device's clock on, so the test itself does not pause.
        EXPECT_THAT(waits, ::testing::Contains(2000));
        EXPECT_EQ(text(w->MicrostepSelect), "16");
        EXPECT_EQ(text(w->RunCurrentSelect), "2000");
        EXPECT_EQ(text(w->IdleCurrentSelect), "700");
        EXPECT_EQ(text(w->IdleTimeSelect), "30");
        ui->verify();
    }
}

// Values the lists do not hold are named, their lists emptied, and no success is said.
TEST_F(SetupTest, DriverReadOfValuesNotInTheListsNamesThem) {
    hv->setDriverSettings({1, 0, 700, 30});
    auto w = loaded();
    // Gives the lists valid entries first. Without that, an empty list afterwards would not prove
    // that the read cleared it, as they start out empty.
    chooseDriver(*w);
    ui->expectMessage("Driver values not in the lists: DRVMS 1, DRVRC 0");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(text(w->MicrostepSelect), "");
    EXPECT_EQ(text(w->RunCurrentSelect), "");
    EXPECT_EQ(text(w->IdleCurrentSelect), "700");
    EXPECT_EQ(text(w->IdleTimeSelect), "30");
    EXPECT_EQ(sent().back(), "EO=1");  // what the read switched off is back
    // A write now asks for the value instead of sending the old one.
    bus.log().clear();
    // The write depends on the lists alone: the two that were emptied block it, while 700 and 30
    // from the same read are kept and not complained about.
    ui->expectMessage("uStepping (DRVMS) and Run Curr (DRVRC) could not be read from the device; read them "
                      "again or set them before writing.");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SetupTest, DriverWriteSendsTheListsAndTheDriverTakesThem) {
    device({"SL=1"});
    auto w = loaded();
    chooseDriver(*w);
    ui->expectMessage("Driver settings downloaded!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    // SL was on and is switched off and restored; EDIO was off, so it is queried and then left
    // alone. The four values and DRVCK=0 must be in the device before RW starts the transfer to
    // the driver, and R4 asks how it went.
    EXPECT_THAT(sent(),
                ElementsAreArray(Commands{"EO", "SL", "SL=0", "EDIO", "DRVMS=50", "DRVRC=1500", "DRVIC=300",
                                          "DRVIT=12", "DRVCK=0", "RW", "R4", "SL=1", "EO=1"}));
    // The 2000 ms come between RW and R4.
    EXPECT_EQ(waits, (std::vector<int>{2000}));
    // Checks the driver behind the device, not just the commands: the values must have arrived
    // there by the end of the transfer.
    EXPECT_EQ(hv->driverSettings(), (sim::HvDevice::DriverSettings{50, 1500, 300, 12}));
}

// The driver lists start with no entry: a write names those not read or set and sends nothing.
TEST_F(SetupTest, DriverWriteWithAListNotReadSendsNothing) {
    using List = QComboBox* ::Setup::*;
    // The lists are given as member pointers because each case builds its own window. One missing
    // entry is enough to stop the write before its first query, EO, and the wording changes
    // between "them" and "it" with the number of lists named.
    struct Case {
        std::vector<List> chosen;
        const char* message;
    } cases[] = {
        {{},
         "uStepping (DRVMS), Run Curr (DRVRC), Idle Curr (DRVIC) and Idle Time (DRVIT) could not be read from the "
         "device; read them again or set them before writing."},
        {{&::Setup::MicrostepSelect, &::Setup::IdleCurrentSelect, &::Setup::IdleTimeSelect},
         "Run Curr (DRVRC) could not be read from the device; read it again or set it before writing."},
    };
    for (const auto& c : cases) {
        auto w = loaded();
        EXPECT_EQ(w->MicrostepSelect->currentIndex(), -1);
        for (List list : c.chosen)
            choose((*w).*list, "100");
        ui->expectMessage(c.message);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        EXPECT_TRUE(sent().empty()) << c.message;
        ui->verify();
    }
}

TEST_F(SetupTest, AnUnconfirmedTransferIsReportedAndStillRestores) {
    device({"SL=1", "EDIO=1"});
    hv->setDriverResponding(false);
    auto w = loaded();
    // The write refuses empty lists, so they are filled first. The unconfirmed read by the first
    // button must leave these entries in place, or the second button would send nothing.
    chooseDriver(*w);
    for (QPushButton* button : {w->Command1, w->Command2}) {
        ui->expectMessage(microstepDriver::kDriverError);
        QTest::mouseClick(button, Qt::LeftButton);
        const auto commands = sent();
        // The last five commands are the transfer, its query and the restore of SL, EDIO and EO in
        // that order. No DRV query follows R2, because values from an unconfirmed read must not
        // reach the lists.
        const Commands tail(commands.end() - 5, commands.end());
        EXPECT_THAT(
            tail, ElementsAreArray(Commands{button == w->Command1 ? "RR" : "RW",
                                            button == w->Command1 ? "R2" : "R4", "SL=1", "EDIO=1", "EO=1"}));
        EXPECT_EQ(hv->command("SL"), "1");
        bus.log().clear();
        ui->verify();
    }
}

TEST_F(SetupTest, ALostLinkDuringTheDriverReadRestoresNothing) {
    device({"SL=1"});
    auto w = loaded();
    hv->faults().add(hvtest::silence("DRVRC"));
    ui->expectMessage("No Reply to Command: DRVRC");
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(sent().back(), "DRVRC");
    // SL was switched off for the read and stays off: restoring it would mean sending more
    // commands over a link that has just been lost. The unconfirmed transfer above differs in that
    // the device still answers there.
    EXPECT_EQ(hv->command("SL"), "0");
}

// ---- parameter file

const char kParFile[] =
    "290\r\n19200\r\n07\r\n 1 \r\n 0 \r\n1\r\n10\r\n5\r\n1000\r\n50\r\n1500\r\n300\r\n12\r\n"
    " 1 \r\n 1 \r\n 0 \r\n 1 \r\n0\r\n0\r\n250\r\n9\r\n0\r\n 0 \r\n 1 \r\n";

// Qt removes the temporary folder with the fixture, so each test starts with an empty one.
struct ParFileTest : SetupTest {
    QTemporaryDir folder;
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
};

// The first line of the expected file is the polarity word 290 = 256 + 32 + 2, for x2, Home and
// Dir. Flags are stored with a blank on both sides, as in " 1 ", and lines end in CR LF; the
// comparison covers these details too.
TEST_F(ParFileTest, SavesTheWindowByteForByteAndOpensItBack) {
    auto w = loaded();
    w->DirPolHigh->setChecked(true);
    w->HomePolHigh->setChecked(true);
    w->EncoderX2->setChecked(true);
    w->baudCombo->setCurrentText("19200");
    w->DeviceIDCombo->setCurrentText("07");
    w->DIOenable->setChecked(true);
    chooseDriver(*w);
    w->RunOnBoot->setChecked(true);
    w->RT->setChecked(true);
    w->EnaDEC->setChecked(true);
    w->Watchdog->setText("250");
    w->HCA->setText("9");
    w->RZ->setChecked(true);
    ui->answerSave(path("a.par"));
    ui->expectMessage("Save Parameters to file done!");
    QTest::mouseClick(w->SaveParameters, Qt::LeftButton);
    EXPECT_EQ(platform::readFile(path("a.par")), std::string(kParFile));
    EXPECT_EQ(ui->saveDialogs().back().title, "Save Setup Parameters As");
    EXPECT_EQ(ui->saveDialogs().back().filter, "Parameter Files (*.par)|*.par");
    EXPECT_TRUE(sent().empty());

    // With the link unusable the second window reads nothing from the device. Whatever it then
    // saves must have come from a.par, so a field that is skipped on opening shows up as a
    // difference in b.par.
    hvLink.state.ExchangeFailed();
    ::Setup fresh{modVeltrunic::Link(hvLink)};
    ui->answerOpen(path("a.par"));
    QTest::mouseClick(fresh.OpenParameters, Qt::LeftButton);
    EXPECT_EQ(ui->openDialogs().back().initialName, "*.par");
    ui->answerSave(path("b.par"));
    ui->expectMessage("Save Parameters to file done!");
    QTest::mouseClick(fresh.SaveParameters, Qt::LeftButton);
    EXPECT_EQ(platform::readFile(path("b.par")), std::string(kParFile));
    EXPECT_TRUE(fresh.EncoderX2->isChecked());
    EXPECT_EQ(text(fresh.DeviceIDCombo), "07");
}

// A shown polarity word sets every row, Low where its bit is clear whatever was selected before,
// and the window's word is then the shown one.
TEST_F(ParFileTest, AShownPolarityWordSetsEveryRow) {
    struct Case {
        bool fromFile;
        std::int32_t word;
    } cases[] = {{false, 2562}, {true, 0}};  // Dir, Input and x4; nothing
    for (const auto& c : cases) {
        auto w = loaded();
        chooseDriver(*w);
        // Starts with all nine rows on High and the encoder on x2, so a Low row below has to be
        // selected by the new word and cannot be a leftover.
        for (QRadioButton* high : {w->DirPolHigh, w->HomePolHigh, w->LimitPolHigh, w->LatchPolHigh,
                                   w->ZPolHigh, w->OutPolHigh, w->InPolHigh, w->SAPolHigh, w->EOPolHigh})
            high->setChecked(true);
        w->EncoderX2->setChecked(true);
        const std::string word = std::to_string(c.word);
        if (c.fromFile) {
            std::string file(kParFile);
            // Swaps the three characters of 290 for the new word, so the rest of the file stays
            // valid and the polarity word alone differs.
            file.replace(0, 3, word);
            ASSERT_TRUE(platform::writeFileAtomic(path("in.par"), file));
            ui->answerOpen(path("in.par"));
            QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
        } else {
            device({"POL=" + word});
            ui->expectMessage("Settings uploaded!");
            QTest::mouseClick(w->UploadPar, Qt::LeftButton);
        }
        EXPECT_TRUE(w->OutPolLow->isChecked()) << word;
        // x1 has no bit of its own: it is what remains when neither 256 nor 512 is set. Word 0
        // selects it, and 2562 contains 512 and so selects x4.
        EXPECT_EQ(w->EncoderX1->isChecked(), c.word == 0) << word;
        ui->answerSave(path("out.par"));
        ui->expectMessage("Save Parameters to file done!");
        QTest::mouseClick(w->SaveParameters, Qt::LeftButton);
        const std::string saved = platform::readFile(path("out.par")).value_or("");
        // Compares the first line of the saved file with the word shown. If one of the High rows
        // had stayed selected, its bit would be added here.
        EXPECT_EQ(saved.substr(0, saved.find("\r\n")), word);
        ui->verify();
    }
}

TEST_F(ParFileTest, ADamagedFileIsRefusedWithItsLineAndNothingApplied) {
    std::string damaged(kParFile);
    // 4800 is a number but no valid entry for the baud line, so the refusal depends on the
    // permitted values, not merely on the format.
    damaged.replace(damaged.find("19200"), 5, "4800");
    ASSERT_TRUE(platform::writeFileAtomic(path("bad.par"), damaged));
    auto w = loaded();
    ui->answerOpen(path("bad.par"));
    ui->expectMessage("Error in line 2 of " + path("bad.par") + "!");
    QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
    EXPECT_TRUE(w->DirPolLow->isChecked());  // line 1 was good but is not taken
    EXPECT_TRUE(w->EncoderX1->isChecked());

    ui->answerOpen(path("missing.par"));
    ui->expectMessage("File " + path("missing.par") + " does not exist!");
    QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
    // Each entry brings its own path and the message expected for it; the controls are checked
    // after each one, so a partly applied file is tied to its entry.
    for (const auto& refused : testsupport::RefusedParameterFiles(folder.path().toStdString())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
        EXPECT_TRUE(w->DirPolLow->isChecked());
        EXPECT_TRUE(w->EncoderX1->isChecked());
    }

    chooseDriver(*w);
    ui->answerSave("");
    ui->expectMessage("No Parameter File Name!");
    QTest::mouseClick(w->SaveParameters, Qt::LeftButton);
    ui->cancelOpen();
    QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
}

// A file that cannot be written is not reported as saved, in any of the three windows.
TEST_F(SetupTest, ASaveThatCannotBeWrittenSaysNothing) {
    auto setup = loaded();
    chooseDriver(*setup);
    auto table = loadedWindow<DIO>();
    // Must be registered before the basic window is made, because that window's load opens the
    // progress dialog. Moving the clock on by 2000 ms lets the driver's transfer finish before the
    // dialog is accepted.
    ui->onModal([this](QDialog& progress) {  // the basic window's driver read
        clock->advance(2000);
        progress.accept();
    });
    auto basic = loadedWindow<EZSetup>();
    for (QPushButton* save : {setup->SaveParameters, table->SaveParameters, basic->SaveParameters}) {
        ui->answerSave("/nonexistent-folder/x.par");
        QTest::mouseClick(save, Qt::LeftButton);
    }
    // Three dialogs prove that each click got as far as asking for a name; otherwise an empty
    // message list could also mean that a save never began.
    EXPECT_EQ(ui->saveDialogs().size(), 3u);
    EXPECT_THAT(ui->messages(), ::testing::IsEmpty());
}

// ---- keys

// No button of the window is a default button: Enter in any text box clicks none of them.
TEST_F(SetupTest, EnterInATextBoxOpensNoWindowAndSendsNothing) {
    auto w = loaded();
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a text box
    // then clicks one. Return and the keypad's Enter are separate keys in Qt, so both are tried.
    for (QLineEdit* box : {w->Watchdog, w->PosicheckRatio, w->LCA, w->EOBOOT, w->JoyMaxSpdX, w->PosOuterX}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        // Still being visible rules out that Enter reached a button that closes the window; the
        // three checks after the loop cover dialogs, messages and commands.
        EXPECT_TRUE(w->isVisible()) << box->objectName().toStdString();
    }
    EXPECT_THAT(ui->modalWindows(), ::testing::IsEmpty());
    EXPECT_THAT(ui->messages(), ::testing::IsEmpty());
    EXPECT_THAT(sent(), ::testing::IsEmpty());
}

// ---- closing

TEST_F(SetupTest, EveryWayOfClosingHandsThePortBack) {
    {
        ::Setup w{modVeltrunic::Link(hvLink)};
        // The load opened the port and the window keeps it while it is open. It must be closed
        // again afterwards, or the next window to use the link would find it taken.
        ASSERT_TRUE(port.PortOpen());
        QTest::mouseClick(w.Command3, Qt::LeftButton);
        EXPECT_FALSE(port.PortOpen());
    }
    {
        ::Setup w{modVeltrunic::Link(hvLink)};
        // Shown first because QDialog treats a close request differently for a hidden window:
        // while visible, it passes the request on to reject().
        w.show();
        ASSERT_TRUE(port.PortOpen());
        w.close();  // the title-bar close box
        EXPECT_FALSE(port.PortOpen());
    }
}

// A failed exchange marks the link unusable; the window still hands the port back when it closes.
TEST_F(SetupTest, AWindowWhoseExchangeFailedStillHandsThePortBack) {
    // The windows are made through functions, since the load in the constructor is what fails: the
    // fault and the expected message have to be set before it runs.
    struct Case {
        const char* failing;
        std::function<std::unique_ptr<QDialog>()> window;
    } cases[] = {
        {"TOC", [this] { return std::make_unique<::Setup>(modVeltrunic::Link(hvLink)); }},
        {"MP00", [this] { return std::make_unique<DIO>(modVeltrunic::Link(hvLink)); }},
        {"EO", [this] { return std::make_unique<EZSetup>(modVeltrunic::Link(hvLink)); }},
    };
    for (const auto& c : cases) {
        // The round before left the link marked unusable, and a window made in that state would
        // send nothing and never meet its fault.
        hvLink.state.Linked();
        hvLink.state.Answered();  // the link as taken back
        hv->faults().add(hvtest::silence(c.failing, 1));
        ui->expectMessage(std::string("No Reply to Command: ") + c.failing);
        auto w = c.window();
        w->show();
        // These two make up the state under test: link unusable, port still open. Closing must
        // release the port by whether it is open, not by whether the link is usable.
        ASSERT_FALSE(hvLink.state.Open());
        ASSERT_TRUE(port.PortOpen());
        w->close();
        EXPECT_FALSE(port.PortOpen()) << c.failing;
        ui->verify();
        // Reached with an open port if the check above failed; closing it here keeps that failure
        // from spreading to the next case.
        if (port.PortOpen())
            port.setPortOpen(false);
    }
}

TEST_F(SetupTest, TheChoosersAdvancedButtonShowsTheWindowAndStaysOpen) {
    ChooseSetup chooser{modVeltrunic::Link(hvLink)};
    chooser.show();
    bool portTaken = false;
    // The chooser runs the window modally, so the click below does not return until it is closed.
    // The handler is therefore set beforehand, and the port's state while the window is open is
    // noted inside it.
    ui->onModal([&](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "ZRN HV Setup");
        portTaken = port.PortOpen();
        w.close();
    });
    QTest::mouseClick(chooser.Command2, Qt::LeftButton);
    EXPECT_EQ(ui->modalWindows(), std::vector<std::string>{"Setup"});
    EXPECT_TRUE(portTaken);
    // Closing the window gives the port back to the chooser's link, and the chooser stays on
    // screen, so another setup window can be opened from it.
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_THAT(sent(), ElementsAreArray(kUpload226));
}

}  // namespace
