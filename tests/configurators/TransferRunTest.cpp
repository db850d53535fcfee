/*
 * Runs StatusForm through read and write transfers against a simulated driver and compares the
 * outcome with the commands sent, the record written, the captions and the progress bar. A test
 * plugs in an adapter and queues the messages it expects, then creates a form and shows it
 * modally. The modal handler calls the form's timer handler by hand, tick after tick, until the
 * window closes. The motion rows come from byteTransfer rather than from the form, so a write
 * takes them from there and a read leaves its result there. Later tests cancel at chosen steps, or
 * hook the window's sleeps to act inside the closing pause.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "configurators/StatusForm.h"
#include "tests/configurators/Rig.h"

namespace {

using configurator::Program;
using sim::CfgDriver;

// Records which control set the form chooses, in call order. The tests compare the whole list, so
// a second or a wrong call fails as well as a missing one.
struct RecordedSets : configurator::DioControlSets {
    std::vector<std::string> calls;
    void EnableDioControls() override { calls.push_back("Enable"); }
    void EnableDioControlsNoAccel() override { calls.push_back("EnableNoAccel"); }
    void DisableDioControls() override { calls.push_back("Disable"); }
};

// Fixture that owns the form and what a run leaves behind. Transfer does a whole run in one call;
// NewForm only prepares the window, for tests that tick it themselves.
class TransferRun : public cfgtest::Rig {
  protected:
    // Runs one transfer to its end; the bar after each step, by step number.
    void Run(StatusForm& form) {
        // The limit of 200 ticks turns a run that never closes its window into a failed
        // expectation instead of an endless loop.
        for (int ticks = 0; ticks < 200 && form.isVisible(); ++ticks) {
            // The step is read before the tick because the tick may move on to another one; the
            // bar is then filed under the step that has just run. A step that takes several ticks
            // keeps the value of its last.
            const int step = form.transferStep();
            form.StatusTimer_Timer();
            barAfter[step] = form.Progress->value();
            // Captions and bar values pile up over several runs in one test, as nothing here
            // clears them. The last caption belongs to the latest run, but a step number may still
            // hold an earlier run's bar.
            captions.push_back(form.statText->text().toStdString());
        }
        EXPECT_FALSE(form.isVisible()) << "the run did not end";
        // The captions are printed once anything in the current test has failed, or for passing
        // runs too when CFG_TRACE is set in the environment.
        if (::testing::Test::HasFailure() || std::getenv("CFG_TRACE"))
            for (const auto& c : captions)
                std::cerr << "  caption: " << c << "\n";
    }
    // A ZRN-TD-H transfer window for a read or a write run, not yet shown.
    void NewForm(bool write) {
        form = std::make_unique<StatusForm>(Program::Tdh, &sets);
        form->writingPar = write;
        form->operationType = write ? 2 : 1;
    }
    // A read (operationType 1) or write run; the form is kept for its results.
    StatusForm& Transfer(Program program, bool write, std::function<void(StatusForm&)> prepare = {}) {
        // This destroys the form of the previous run, so a reference returned by an earlier
        // Transfer must not be used after the next call.
        form = std::make_unique<StatusForm>(program, &sets);
        form->writingPar = write;
        form->operationType = write ? 2 : 1;
        // The caller's changes come after the read or write setup and before the window is shown,
        // so the first tick already sees them.
        if (prepare)
            prepare(*form);
        // The handler has to be in place before ShowModal, since the results are read as soon as
        // that returns.
        ui->onModal([this](QDialog&) { Run(*form); });
        platform::ShowModal(*form);
        return *form;
    }

    // Declared before the form, which holds a pointer to it: members are destroyed in reverse
    // order, so the form goes first.
    RecordedSets sets;
    std::unique_ptr<StatusForm> form;
    std::map<int, int> barAfter;
    std::vector<std::string> captions;
};

// One driver and link to run against, with the bar value expected after a late step. That step and
// value differ with program and version: 44 and 7700 for Tdh, 43 and 7500 for Td 33, 42 and 6700
// for Td 24.
struct ProfileCase {
    Program program;
    CfgDriver::Profile profile;
    int version;
    cfgtest::Via via;
    int lastStep;
    int barAtLastStep;
};

class FullRuns : public TransferRun, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(FullRuns, ReadGivesTheDriversSettingsWithTheBarAtEachStage) {
    const ProfileCase& c = GetParam();
    // The reference reaches into the simulated driver, so the settings changed through it below
    // are what the form will read over the link.
    auto& driver = Plug(c.via, c.profile, c.version).driver();
    driver.setTemperature(80);
    driver.settings()[5] = 1;  // two clocks
    StatusForm& s = Transfer(c.program, false);
    EXPECT_EQ(s.operationResult, 1);
    EXPECT_EQ(barAfter[1], 1000);
    EXPECT_EQ(barAfter[2], 1100);
    EXPECT_EQ(barAfter[18], 2500);
    EXPECT_EQ(barAfter[c.lastStep], c.barAtLastStep);
    EXPECT_EQ(barAfter[1000], 10000);
    EXPECT_EQ(captions.back(), "Done Reading...");
    // The test itself sets only the temperature and the clock mode; the other values expected here
    // and in the motion rows must already be in the driver once it is plugged in.
    EXPECT_EQ(s.MicroStepSetting, 3);
    EXPECT_EQ(s.RunCurrentSetting, 9);
    EXPECT_EQ(s.IdleTimeSetting, 5);
    EXPECT_EQ(s.ClockModeSetting, 1);
    EXPECT_EQ(s.Temperature, 80);
    EXPECT_EQ(s.VersionSetting, c.version);
    const auto& rows = byteTransfer::DioMotionRows();
    EXPECT_EQ(rows[1].TargetPos, -2000);
    EXPECT_EQ(rows[3].TargetPos, 400000);
    EXPECT_EQ(rows[3].HighSpeed, 20000);
    EXPECT_EQ(rows[2].MoveType, 2);
    // The condition groups as (version >= 28 || Tdh) ? 2 : 0. Tdh 14 therefore expects 2 in spite
    // of its low number, Td 33 expects 2, and Td 24 expects 0.
    EXPECT_EQ(rows[0].AccelType, c.version >= 28 || c.program == Program::Tdh ? 2 : 0);
    EXPECT_TRUE(LinkClosed());
}

TEST_P(FullRuns, WriteThenReadBringsTheExtremesBack) {
    const ProfileCase& c = GetParam();
    auto& driver = Plug(c.via, c.profile, c.version).driver();
    auto& rows = byteTransfer::DioMotionRows();
    // Values that show up a lost sign or a dropped byte: -1 has all 32 bits set, INT_MAX and
    // INT_MIN are the ends of the range, and the speed 256 has a low byte of zero.
    const std::int32_t positions[4] = {-1, INT_MAX, INT_MIN, 0};
    const std::int32_t speeds[4] = {20000, 1, 256, 12345};
    // Each row is move type, target position, speed and accel type. The move types run 3, 2, 1, 0
    // and the accel types 4, 3, 2, 1, so rows in the wrong order would not compare equal.
    for (int r = 0; r < 4; ++r)
        rows[r] = {static_cast<std::int16_t>(3 - r), positions[r], speeds[r],
                   static_cast<std::int16_t>(4 - r)};
    StatusForm& w = Transfer(c.program, true, [&](StatusForm& f) {
        f.MicroStepSetting = 1;
        f.RunCurrentSetting = 20;
        f.IdleCurrentSetting = 4;
        f.IdleTimeSetting = 100;
        // Set to the plugged driver's version, because a Td write depends on it: below 28 the
        // record has no accel types.
        f.VersionSetting = static_cast<std::int16_t>(c.version);
    });
    ASSERT_EQ(w.operationResult, 1);
    EXPECT_EQ(captions.back(), "Done Writing...");
    // An ASSERT, since the lines below index the first write and may not run when there is none.
    ASSERT_EQ(driver.writes().size(), 1u);
    EXPECT_EQ(static_cast<int>(driver.writes()[0].size()), driver.recordLength());
    EXPECT_EQ(driver.writes()[0][6], 0x35);  // the closure byte

    // The rows are shared between runs. Clearing them makes sure that what is compared after the
    // read came from the driver and was not left over from the write.
    rows = {};
    StatusForm& r = Transfer(c.program, false);
    ASSERT_EQ(r.operationResult, 1);
    EXPECT_EQ(r.MicroStepSetting, 1);
    EXPECT_EQ(r.RunCurrentSetting, 20);
    EXPECT_EQ(r.IdleTimeSetting, 100);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].TargetPos, positions[k]) << k;
        EXPECT_EQ(rows[k].HighSpeed, speeds[k]) << k;
        EXPECT_EQ(rows[k].MoveType, 3 - k) << k;
    }
}

// The generated names must be unique: the version keeps Td 33 and Td 24 over HID apart, and the
// link name separates the two Tdh cases.
INSTANTIATE_TEST_SUITE_P(
    Profiles, FullRuns,
    ::testing::Values(ProfileCase{Program::Tdh, CfgDriver::Profile::Tdh, 14, cfgtest::Via::Hid, 44, 7700},
                      ProfileCase{Program::Tdh, CfgDriver::Profile::Tdh, 14, cfgtest::Via::Usb, 44, 7700},
                      ProfileCase{Program::Td, CfgDriver::Profile::Td, 33, cfgtest::Via::Hid, 43, 7500},
                      ProfileCase{Program::Td, CfgDriver::Profile::Td, 33, cfgtest::Via::Usb, 43, 7500},
                      ProfileCase{Program::Td, CfgDriver::Profile::Td, 24, cfgtest::Via::Hid, 42, 6700}),
    [](const auto& info) {
        return std::string(info.param.program == Program::Tdh ? "Tdh" : "Td") +
               std::to_string(info.param.version) + cfgtest::ViaName(info.param.via);
    });

// A run and the level changes it should send, in order, from the wake-up to the last condition
// before data.
struct HandshakeCase {
    Program program;
    CfgDriver::Profile profile;
    int version;
    bool write;
    std::vector<std::string> lines;  // the line commands up to the data phase, the "F" queries left out
};

class HandshakeLevels : public TransferRun, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(HandshakeLevels, GoOutAsTheDriverExpectsThem) {
    const HandshakeCase& c = GetParam();
    Plug(cfgtest::Via::Hid, c.profile, c.version);
    StatusForm& s = Transfer(c.program, c.write, [&](StatusForm& f) {
        f.VersionSetting = static_cast<std::int16_t>(c.version);
        f.IdleTimeSetting = 1;
    });
    EXPECT_EQ(s.operationResult, 1);
    std::vector<std::string> lines;
    for (const std::string& command : Commands()) {
        // Queries are skipped because their number depends on how long the driver takes to answer.
        // Collection stops at the expected length, so later commands are ignored, while a run that
        // sends too few gives a shorter list and fails.
        if (command != "F" && lines.size() < c.lines.size())
            lines.push_back(command);
    }
    EXPECT_EQ(lines, c.lines);
}

// Wake-up, sync, setting up, conditions 1 to 4, ready, (write mark), 4-1 and 4-2.
const std::vector<std::string> kReadHandshake = {"E=1", "E=0", "D=0", "D=1", "E=1", "D=0", "D=1", "E=0",
                                                 "D=0", "D=1", "D=0", "D=1", "D=0", "E=1", "D=0", "E=0"};
// The same as the read sequence for the first 13 commands; then comes one extra D=1, the write
// mark, before the shared ending E=1, D=0, E=0. That makes 17 commands against 16.
const std::vector<std::string> kWriteHandshake = {"E=1", "E=0", "D=0", "D=1", "E=1", "D=0",
                                                  "D=1", "E=0", "D=0", "D=1", "D=0", "D=1",
                                                  "D=0", "D=1", "E=1", "D=0", "E=0"};
// Takes its list by value, so the shared constants stay as they are. The Td cases expect this
// pulse ahead of the handshake, which gives 18 commands for a read and 19 for a write; the Tdh
// cases have none.
std::vector<std::string> AfterPulse(std::vector<std::string> lines) {
    lines.insert(lines.begin(), {"P=1", "P=0"});
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HandshakeLevels,
    ::testing::Values(
        HandshakeCase{Program::Tdh, CfgDriver::Profile::Tdh, 14, false, kReadHandshake},
        HandshakeCase{Program::Tdh, CfgDriver::Profile::Tdh, 14, true, kWriteHandshake},
        HandshakeCase{Program::Td, CfgDriver::Profile::Td, 33, false, AfterPulse(kReadHandshake)},
        HandshakeCase{Program::Td, CfgDriver::Profile::Td, 33, true, AfterPulse(kWriteHandshake)}),
    [](const auto& info) {
        return std::string(info.param.program == Program::Tdh ? "Tdh" : "Td") +
               (info.param.write ? "Write" : "Read");
    });

TEST_F(TransferRun, TdhWriteReachesTheDriverAsTheExpectedRecord) {
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    auto& rows = byteTransfer::DioMotionRows();
    rows[0] = {1, 258, 1000, 4};
    rows[1] = {2, -2, 20000, 0};
    rows[2] = {3, 0, 1, 1};
    rows[3] = {0, 16777216, 513, 3};
    Transfer(Program::Tdh, true, [](StatusForm& f) {
        f.MicroStepSetting = 7;
        f.RunCurrentSetting = 44;
        f.IdleCurrentSetting = 2;
        f.IdleTimeSetting = 10;
        f.DirPolSetting = 1;
        f.ClockModeSetting = 1;
        f.DriverMode = 1;
        f.AlarmDisable = 1;
        f.PFDSetting = 2;
    });
    // Ten setting bytes, then four rows of eight, 42 in all. A row is the move type, four position
    // bytes and two speed bytes, both low byte first, and the accel type. So 258 (0x0102) becomes
    // 2, 1, 0, 0 and 1000 (0x03E8) becomes 0xE8, 3, while -2 is sent in two's complement as 0xFE
    // and three 0xFF.
    const std::vector<std::uint8_t> expected = {7, 44,   2,    10,   1,    1,    0x35, 1, 1, 2,  //
                                                1, 2,    1,    0,    0,    0xE8, 3,    4,   // '00': 258, 1000
                                                2, 0xFE, 0xFF, 0xFF, 0xFF, 0x20, 0x4E, 0,   // '01': -2, 20000
                                                3, 0,    0,    0,    0,    1,    0,    1,   // '10'
                                                0, 0,    0,    0,    1,    1,    2,    3};  // '11': 2^24, 513
    ASSERT_EQ(driver.writes().size(), 1u);
    EXPECT_EQ(driver.writes()[0], expected);
}

TEST_F(TransferRun, TdBelowVersion20StopsAfterTheVersion) {
    auto& driver = Plug(cfgtest::Via::Hid, CfgDriver::Profile::Td, 19).driver();
    StatusForm& s = Transfer(Program::Td, false);
    EXPECT_EQ(s.operationResult, 1);
    EXPECT_EQ(s.VersionSetting, 19);
    EXPECT_EQ(sets.calls, std::vector<std::string>{"Disable"});
    // One caption is logged per tick, and the last three ticks are the version step, the end step
    // and the one that closes the window.
    EXPECT_EQ(captions[captions.size() - 3], "Reading Version...");
    EXPECT_EQ(captions.back(), "Done Reading...");
    EXPECT_EQ(barAfter[25], barAfter[24]);  // the version's tick adds nothing to the bar
    // Seven bytes are too few to hold even the four target positions, so the motion rows were not
    // read.
    EXPECT_EQ(driver.bytesMoved(), 7);
}

TEST_F(TransferRun, TdVersionGateOfTheAccelTypesIs28) {
    for (int version : {24, 27, 28}) {
        // The expected list holds a single call, so the calls of the previous version have to go
        // first.
        sets.calls.clear();
        Plug(cfgtest::Via::Hid, CfgDriver::Profile::Td, version);
        StatusForm& s = Transfer(Program::Td, false);
        EXPECT_EQ(s.operationResult, 1);
        EXPECT_EQ(sets.calls, std::vector<std::string>{version >= 28 ? "Enable" : "EnableNoAccel"})
            << version;
        // Uses count because operator[] would insert a missing step with the value 0 and so hide
        // whether it ran.
        EXPECT_EQ(barAfter.count(31), version >= 28 ? 1u : 0u) << version;  // the first accel step
        barAfter.clear();
    }
}

TEST_F(TransferRun, AutoRunOnAnOldDriverIsWarnedAndWrittenAsDriver) {
    auto& driver = Plug(cfgtest::Via::Usb, CfgDriver::Profile::Td, 27).driver();
    ui->expectMessage("This version does not support Auto Run mode. Driver Mode has been enabled.");
    StatusForm& s = Transfer(Program::Td, true, [](StatusForm& f) {
        f.VersionSetting = 27;
        f.DriverMode = 2;
        f.IdleTimeSetting = 1;
    });
    EXPECT_EQ(s.operationResult, 1);
    ASSERT_EQ(driver.writes().size(), 1u);
    // Byte 7 carries the driver mode: the form asked for 2 (Auto Run), and after the warning 0
    // goes out.
    EXPECT_EQ(driver.writes()[0][7], 0);
    EXPECT_EQ(driver.writes()[0].size(), 37u);  // no accel types below 28
}

TEST_F(TransferRun, WithoutAdapterTheRunEndsAtStepOne) {
    setUsbDevices({});
    ui->expectMessage("Cannot find Torqwell configurator");
    StatusForm& s = Transfer(Program::Tdh, false);
    EXPECT_EQ(s.operationResult, 0);
    EXPECT_EQ(barAfter[1], 1000);
    // No adapter was opened, so there must be no close call either.
    EXPECT_TRUE(usbCalls->closed.empty());
}

TEST_F(TransferRun, UsbAdapterThatDoesNotOpen) {
    Plug(cfgtest::Via::Usb);
    adapter->faults().add(testsupport::MakeFault(sim::FaultKind::UsbOpenFail, "", 1));
    ui->expectMessage("Unplug the USB and retry");
    StatusForm& s = Transfer(Program::Tdh, false);
    EXPECT_EQ(s.operationResult, 0);
    // The open is tried in step 2. When it fails the bar stays at step 1's 1000 and does not reach
    // the 1100 of a good run.
    EXPECT_EQ(barAfter[2], 1000);
    EXPECT_TRUE(usbCommands().empty());
}

// The condition at which the driver stops answering, and the text the form must show. Conditions 5
// and 6 appear in the messages as 4-1 and 4-2.
struct StuckCase {
    int condition;
    const char* message;
};

class StuckDriver : public TransferRun, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckDriver, UnansweredConditionSendsE0AndNamesIt) {
    Plug(cfgtest::Via::Hid).driver().setStuckAt(GetParam().condition);
    ui->expectMessage(GetParam().message);
    // Condition 5 is tried in a write run, the other conditions in a read run.
    StatusForm& s = Transfer(Program::Tdh, GetParam().condition == 5);
    EXPECT_EQ(s.operationResult, 0);
    auto sent = Commands();
    // The check below looks back 102 entries, 101 queries and the closing E=0, and must not reach
    // before the start of the list.
    ASSERT_GE(sent.size(), 102u);
    EXPECT_EQ(sent.back(), "E=0");
    EXPECT_EQ(std::vector<std::string>(sent.end() - 102, sent.end() - 1), std::vector<std::string>(101, "F"));
    EXPECT_TRUE(LinkClosed());
}

INSTANTIATE_TEST_SUITE_P(Conditions, StuckDriver,
                         ::testing::Values(StuckCase{1, "Communication Error 1.  No reply from device."},
                                           StuckCase{2, "Communication Error 2.  No reply from device."},
                                           StuckCase{3, "Communication Error 3.  No reply from device."},
                                           StuckCase{4, "Communication Error 4.  No reply from device."},
                                           StuckCase{5, "Communication Error 4-1.  No reply from device."},
                                           StuckCase{6, "Communication Error 4-2.  No reply from device."}),
                         [](const auto& info) { return "Condition" + std::to_string(info.param.condition); });

TEST_F(TransferRun, UnpluggedUsbAdapterMidRecordGivesOneMessage) {
    Plug(cfgtest::Via::Usb).setUnplugAtByte(3);
    ui->expectMessage("Unplug the USB and retry");
    StatusForm& s = Transfer(Program::Tdh, false);
    EXPECT_EQ(s.operationResult, 0);
    EXPECT_EQ(captions.back(), "Reading Idle Time...");
    EXPECT_TRUE(LinkClosed());
}

TEST_F(TransferRun, LostHidAdapterDuringAReadStoresNothingAndChecksNothing) {
    // The handshake takes about 30 exchanges; the link dies in the first byte.
    Plug(cfgtest::Via::Hid).setFailAfter(30);
    ui->expectMessage("Communication Error!");
    // The 5 is a marker: a received byte or a default stored after the link has died would
    // overwrite it.
    StatusForm& s = Transfer(Program::Tdh, false, [](StatusForm& f) { f.MicroStepSetting = 5; });
    EXPECT_EQ(s.operationResult, 0);
    EXPECT_EQ(s.MicroStepSetting, 5);  // no range message, no default stored
}

TEST_F(TransferRun, OutOfRangeValuesReadAreReplacedWithTheirMessages) {
    auto& driver = Plug(cfgtest::Via::Hid, CfgDriver::Profile::Td, 33).driver();
    driver.settings()[0] = 4;    // microstep above 3
    driver.settings()[1] = 0;    // run current below 1
    // 101 is the first value past the upper end; the write and read test above brings 100 back
    // unchanged.
    driver.settings()[3] = 101;  // idle time
    driver.settings()[4] = 2;    // direction
    ui->expectMessage("MicrostepSetting Range Read Error.  Setting to default 1/16 microstep.");
    ui->expectMessage("Run Current Range Error.  Setting to default 300mA.");
    ui->expectMessage("Idle Time Range Error.  Setting to default 100msec.");
    ui->expectMessage("Direction Polarity Range Error.  Setting to default CW.");
    StatusForm& s = Transfer(Program::Td, false);
    // Values out of range do not fail the run: each is reported and replaced, and the read goes
    // on. The stored defaults count in hundreds, so a run current of 3 is the 300mA of its message
    // and an idle time of 1 the 100msec.
    EXPECT_EQ(s.operationResult, 1);
    EXPECT_EQ(s.MicroStepSetting, 3);
    EXPECT_EQ(s.RunCurrentSetting, 3);
    EXPECT_EQ(s.IdleTimeSetting, 1);
    EXPECT_EQ(s.DirPolSetting, 0);
}

struct CancelCase {
    int atStep;
    bool write;
};

class CancelRun : public TransferRun, public ::testing::WithParamInterface<CancelCase> {};

// Cancels twice in one run. The first answer is No and the run must move on; the second is Yes and
// must end it.
TEST_P(CancelRun, YesSendsE0ToAnOpenAdapterAndEndsTheRun) {
    const CancelCase& c = GetParam();
    Plug(cfgtest::Via::Usb);
    NewForm(c.write);
    const char* question = c.write ? "Are you sure you want to cancel in the middle of writing?"
                                   : "Are you sure you want to cancel in the middle of reading?";
    ui->expectQuestion(question, false);
    ui->expectQuestion(question, true);
    ui->onModal([&](QDialog&) {
        // The visibility check ends the loop if the run finishes or fails before it gets to the
        // wanted step.
        while (form->transferStep() != c.atStep && form->isVisible())
            form->StatusTimer_Timer();
        const int step = form->transferStep();
        form->Cancel_Click();  // No: the run goes on
        EXPECT_TRUE(form->isVisible());
        form->StatusTimer_Timer();
        EXPECT_NE(form->transferStep(), step);
        // Drops what the run has sent so far, so that the check at the end sees just what the
        // confirmed Cancel sends.
        ClearCommands();
        form->Cancel_Click();
        EXPECT_FALSE(form->isVisible());
    });
    platform::ShowModal(*form);
    EXPECT_EQ(form->operationResult, 0);
    // In the case for step 1 the tick after No runs that step, and Yes comes before step 2, which
    // opens the adapter. There is then no link to send E=0 on and none to close.
    const bool open = c.atStep != 1;
    EXPECT_EQ(Commands(), open ? std::vector<std::string>{"E=0"} : std::vector<std::string>{});
    EXPECT_EQ(usbCalls->closed.size(), open ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, CancelRun,
                         ::testing::Values(CancelCase{1, false}, CancelCase{61, false}, CancelCase{9, true},
                                           CancelCase{30, true}, CancelCase{40, false}),
                         [](const auto& info) {
                             return "Step" + std::to_string(info.param.atStep) +
                                    (info.param.write ? "Write" : "Read");
                         });

// Where the question is raised and how it is answered. The name becomes the test's name.
struct HoldCase {
    const char* name;
    bool write;
    int atStep;
    bool yes;
};

class QuestionHolds : public TransferRun, public ::testing::WithParamInterface<HoldCase> {};

// The timer keeps ticking while the question is open; no step may run until it is answered.
TEST_P(QuestionHolds, NoStepRunsWhileTheCancelQuestionIsOpen) {
    const HoldCase& c = GetParam();
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    NewForm(c.write);
    const char* question = c.write ? "Are you sure you want to cancel in the middle of writing?"
                                   : "Are you sure you want to cancel in the middle of reading?";
    // The callback runs while the question is open. It stands in for the timer with 20 ticks and
    // checks that step, caption and sent commands stay as they were.
    ui->expectQuestion(question, c.yes, [&] {
        const int step = form->transferStep();
        const std::string caption = form->statText->text().toStdString();
        for (int i = 0; i < 20; ++i)
            form->StatusTimer_Timer();
        EXPECT_EQ(form->transferStep(), step);
        EXPECT_EQ(form->statText->text().toStdString(), caption);
        EXPECT_EQ(Commands(), std::vector<std::string>{});
        EXPECT_TRUE(form->isVisible());
    });
    ui->onModal([&](QDialog&) {
        while (form->transferStep() != c.atStep && form->isVisible())
            form->StatusTimer_Timer();
        ClearCommands();
        form->Cancel_Click();
        // After No the run is finished from the step where it was held, which shows that the
        // ignored ticks lost nothing.
        if (!c.yes)
            Run(*form);
        EXPECT_FALSE(form->isVisible());
    });
    platform::ShowModal(*form);
    EXPECT_EQ(form->operationResult, c.yes ? 0 : 1);
    // A driver write counts only when the record is complete, so a write cancelled at step 30
    // leaves none.
    EXPECT_EQ(driver.writes().size(), c.write && !c.yes ? 1u : 0u);
    if (c.yes) {
        EXPECT_EQ(Commands(), std::vector<std::string>{"E=0"});
    }
    if (!c.yes) {
        EXPECT_EQ(captions.back(), c.write ? "Done Writing..." : "Done Reading...");
        if (c.write)
            EXPECT_EQ(static_cast<int>(driver.writes()[0].size()), driver.recordLength());
        else
            EXPECT_EQ(byteTransfer::DioMotionRows()[3].TargetPos, 400000);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionHolds,
                         ::testing::Values(HoldCase{"WriteYes", true, 30, true},
                                           HoldCase{"WriteNo", true, 30, false},
                                           HoldCase{"ReadYes", false, 12, true},
                                           HoldCase{"ReadNo", false, 40, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Says whether the late Cancel comes just before the end step or during the pause inside it.
struct LateCase {
    const char* name;
    bool write;
    bool inThePause;  // else between the last data step and the end step
};

class LateCancel : public TransferRun, public ::testing::WithParamInterface<LateCase> {};

// A Cancel that comes once a write's record is all out (the driver has taken it), or during the closing
// pause of any run, has nothing left to cancel: no question, and the run ends as completed.
TEST_P(LateCancel, AsksNothingAndTheRunCompletes) {
    const LateCase& c = GetParam();
    auto& driver = Plug(cfgtest::Via::Usb).driver();
    NewForm(c.write);
    // A value to recognise at the end: after a write, the driver's setting 1 must hold this 30.
    form->RunCurrentSetting = 30;
    platform::SleepHook rigSleep = [this](int ms) {
        waits.push_back(ms);
        clock->advance(ms);
    };
    // The click lands while the window sleeps; it is handled once the tick is over.
    platform::setSleepHook([&](int ms) {
        // The closing pause is recognised by its length of 300 ms, so this number has to follow
        // the form's. The click is queued rather than called, so it is not handled inside the
        // sleep.
        if (ms == 300 && c.inThePause)
            QMetaObject::invokeMethod(form->Cancel, &QPushButton::click, Qt::QueuedConnection);
        rigSleep(ms);
    });
    ui->onModal([&](QDialog&) {
        form->StatusTimer->stop();  // the ticks are the test's, also while events are processed
        while (form->transferStep() != 1000 && form->isVisible())
            form->StatusTimer_Timer();
        ClearCommands();
        if (!c.inThePause)
            form->Cancel->click();
        form->StatusTimer_Timer();  // the end step
        // Delivers the click queued during the pause. The window must survive it, because closing
        // is left to the next tick.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        form->StatusTimer_Timer();
        EXPECT_FALSE(form->isVisible());
    });
    platform::ShowModal(*form);
    // The hook set above refers to locals of this test, so it has to be replaced before they go
    // out of scope.
    platform::setSleepHook(rigSleep);
    EXPECT_TRUE(ui->questions().empty());
    EXPECT_EQ(form->operationResult, 1);
    EXPECT_EQ(form->statText->text().toStdString(), c.write ? "Done Writing..." : "Done Reading...");
    EXPECT_EQ(Commands(), std::vector<std::string>{}) << "no E=0 after the record";
    EXPECT_TRUE(LinkClosed());
    ASSERT_EQ(driver.writes().size(), c.write ? 1u : 0u);
    if (c.write) {
        EXPECT_EQ(driver.settings()[1], 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, LateCancel,
                         ::testing::Values(LateCase{"WriteAfterTheLastByte", true, false},
                                           LateCase{"WriteInTheClosingPause", true, true},
                                           LateCase{"ReadInTheClosingPause", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the caption and the bar showed each time they were painted.
struct PaintLog : QObject {
    QLabel* caption;
    QProgressBar* bar;
    std::vector<std::pair<std::string, int>> paints;
    PaintLog(QLabel* c, QProgressBar* b) : caption(c), bar(b) {
        // Both widgets are watched, but an entry is made only when the caption is painted; the
        // bar's value is taken at that moment.
        caption->installEventFilter(this);
        bar->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == caption)
            paints.emplace_back(caption->text().toStdString(), bar->value());
        // Returning false lets the event go on to the widget, which still paints itself.
        return false;
    }
};

TEST_F(TransferRun, EndOfTheRunIsPaintedBeforeTheWindowCloses) {
    for (bool write : {false, true}) {
        Plug(cfgtest::Via::Usb);
        NewForm(write);
        // Created after the form because it needs the form's widgets, and destroyed at the end of
        // each pass, before the next NewForm replaces them.
        PaintLog log(form->statText, form->Progress);
        std::pair<std::string, int> paintedLast;
        bool linkOpenAtPause = false;
        platform::SleepHook rigSleep = [this](int ms) {
            waits.push_back(ms);
            clock->advance(ms);
        };
        platform::setSleepHook([&](int ms) {
            // The last paint logged before the pause is what the user sees during it. The check
            // for an empty log keeps back() valid.
            if (ms == 300 && !log.paints.empty()) {  // the closing pause
                paintedLast = log.paints.back();
                // The link is expected to be still open here, so closing it must come after the
                // pause.
                linkOpenAtPause = !LinkClosed();
            }
            rigSleep(ms);
        });
        ui->onModal([&](QDialog&) {
            // Handles the pending show and paint events first; without them the log would have no
            // paint of a visible window to start from.
            QCoreApplication::processEvents();  // the window is on screen
            Run(*form);
        });
        platform::ShowModal(*form);
        platform::setSleepHook(rigSleep);
        EXPECT_EQ(form->operationResult, 1);
        EXPECT_TRUE(linkOpenAtPause);
        EXPECT_EQ(paintedLast,
                  std::make_pair(std::string(write ? "Done Writing..." : "Done Reading..."), 10000));
    }
}

}  // namespace
