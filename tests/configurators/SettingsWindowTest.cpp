/*
 * Drives the settings window of both programs, Tdh and Td, through its click handlers against a
 * simulated driver, and checks what the user sees, what the driver receives and what parameter
 * files hold. Transfers run in a modal status window, so a test queues its handler and the
 * expected messages before the click that opens it. The rule behind many tests is that a setting
 * not read, chosen or loaded from a file stays unknown, shown as index -1 or empty text, and that
 * a write or save needing it is refused before anything is sent or stored.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <vector>

#include "configurators/frmMain.h"
#include "platform/TextFile.h"
#include "tests/configurators/Rig.h"
#include "tests/support/FileLines.h"

namespace {

using configurator::Program;
using sim::CfgDriver;

class SettingsWindow : public cfgtest::Rig {
  protected:
    // The next transfer window runs to its end.
    void ExpectTransfer() {
        // Stands in for the timer by ticking the status window by hand. The limit of 200 ticks
        // keeps a transfer that never closes its window from hanging the test. The cast holds only
        // if the next modal dialog is a StatusForm.
        ui->onModal([](QDialog& w) {
            auto& status = static_cast<StatusForm&>(w);
            for (int i = 0; i < 200 && status.isVisible(); ++i)
                status.StatusTimer_Timer();
        });
    }
    std::string Chosen(const QComboBox* list) const { return list->currentText().toStdString(); }
    // A read of the driver that runs to its end.
    void Read(frmMain& w) {
        // The handler has to be in place first, because the status window opens and closes inside
        // the click.
        ExpectTransfer();
        w.ReadCfgData_Click();
    }
    // The user picks an entry / types a text.
    static void Choose(QComboBox* list, const char* entry) {
        // findText gives -1 for a text the list lacks. Setting the index from code does not raise
        // activated, which Qt keeps for user action, so the signal is emitted by hand.
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void Type(QLineEdit* box, const char* text) {
        // setText does not raise textEdited, so that signal is sent by hand as well.
        box->setText(text);
        emit box->textEdited(text);
    }
};

// Refusal of a Tdh write when nothing is known: eight names are spelled out and the rest counted.
// With 9 header settings and 4 rows of 4 there are 25, hence 17 more.
const char* const kTdhUnread =
    "Microstep, Run Current, Idle Current, Idle Time, Dir Polarity, Clock Mode, Controller/Driver, Over "
    "Temp Shutdown and 17 more could not be read from the device; read them again or set them before "
    "writing.";

// One list as the window of one program builds it: its object name, its length and the texts at
// both ends.
struct ListCase {
    Program program;
    const char* name;
    int count;
    const char* first;
    const char* last;
};

TEST_F(SettingsWindow, ListsHoldTheProgramsEntries) {
    const ListCase cases[] = {
        {Program::Tdh, "RunCurrentSelect", 45, "0.1", "4.5"},
        {Program::Td, "RunCurrentSelect", 25, "0.1", "2.5"},
        {Program::Tdh, "IdleTimeSelect", 100, "0.1", "10"},
        {Program::Td, "IdleCurrentSelect", 25, "0.1", "2.5"},
        {Program::Tdh, "MicrostepSelect", 8, "1/2", "1/64"},
        {Program::Td, "MicrostepSelect", 4, "Full", "1/16"},
        {Program::Tdh, "DriverMode", 2, "Driver", "Controller"},
        {Program::Td, "DriverMode", 3, "Driver", "Auto Run"},
        {Program::Tdh, "PFDSelect", 3, "Slow", "Fast"},
        {Program::Td, "AccelType_3", 5, "Lowest", "Highest"},
        {Program::Tdh, "MoveType_0", 4, "JOG-", "ABS"},
        {Program::Td, "AlarmDisable", 2, "ON", "OFF"},
    };
    // The counts follow from the steps: run current from 0.1 to 4.5 by tenths is 45 entries, and
    // up to 2.5 it is 25.
    for (const auto& c : cases) {
        frmMain w(c.program);
        auto* list = w.findChild<QComboBox*>(c.name);
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->count(), c.count) << c.name;
        EXPECT_EQ(list->itemText(0).toStdString(), c.first) << c.name;
        EXPECT_EQ(list->itemText(list->count() - 1).toStdString(), c.last) << c.name;
        EXPECT_EQ(list->currentIndex(), -1) << c.name << " starts not read";
    }
    frmMain td(Program::Td);
    // The Td window has no PFD list at all, so code shared by both programs cannot count on
    // finding it.
    EXPECT_EQ(td.findChild<QComboBox*>("PFDSelect"), nullptr);
    EXPECT_EQ(td.windowTitle().toStdString(), "ZRN TD Configurator");
    EXPECT_EQ(td.VER->text().toStdString(), "0");
    EXPECT_EQ(td.TargetPos[0]->text().toStdString(), "");
}

// An unknown value costs only its own control: the other settings of the same read still appear.
TEST_F(SettingsWindow, ReadShowsTheDriverAndAnUnknownMoveTypeAsNotRead) {
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    driver.settings()[3] = 1;       // idle time 0.1 s
    // The Tdh record is a header of 10 bytes followed by rows of 8, so row '01' starts at 18 with
    // its move type. The list has four entries, which leaves 7 without one.
    driver.settings()[10 + 8] = 7;  // move type of '01'
    driver.settings()[1] = 45;      // run current 4.5 A
    frmMain w(Program::Tdh);
    ui->expectMessage("Move Type '01' could not be read from the device.");
    Read(w);
    // Idle time is held in tenths of a second starting at 1, so the value 1 is the entry at index
    // 0.
    EXPECT_EQ(w.IdleTimeSelect->currentIndex(), 0);
    EXPECT_EQ(Chosen(w.RunCurrentSelect), "4.5");
    EXPECT_EQ(w.MoveType[1]->currentIndex(), -1);
    EXPECT_EQ(Chosen(w.MoveType[0]), "JOG-");
    EXPECT_EQ(w.TargetPos[3]->text().toStdString(), "400000");
    EXPECT_EQ(w.VER->text().toStdString(), "14");
    EXPECT_EQ(w.Temperature->text().toStdString(), "36");
}

// Also over the user's earlier choice: the list shows what the driver holds, and that is not known.
TEST_F(SettingsWindow, ValueWithoutEntryIsShownNotReadAndIsNeverWritten) {
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    driver.settings()[7] = 5;  // driver mode
    // Three PFD entries take the values 0 to 2, so 3 is the first value past the list.
    driver.settings()[9] = 3;  // PFD
    frmMain w(Program::Tdh);
    // This choice must not survive the read; otherwise the window would pass off the user's entry
    // as the driver's state.
    Choose(w.DriverMode, "Controller");
    ui->expectMessage("PFD and Controller/Driver could not be read from the device.");
    Read(w);
    EXPECT_EQ(w.DriverMode->currentIndex(), -1);
    EXPECT_EQ(w.PFDSelect->currentIndex(), -1);
    EXPECT_EQ(Chosen(w.MicrostepSelect), "1/16");  // the others are shown
    // Drops the commands of the read, so that an empty log below proves the write sent nothing.
    ClearCommands();
    ui->expectMessage(
        "Controller/Driver and PFD could not be read from the device; read them again or set them before "
        "writing.");
    w.WriteCfgData_Click();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(driver.writes().empty());
}

// The three versions fall on either side of two limits: 19 has neither mode and presets nor accel
// types, 24 has the first but not the second, and 28 has both.
TEST_F(SettingsWindow, TdVersionGatesKeepAndDisableTheirControls) {
    for (int version : {19, 24, 28}) {
        Plug(cfgtest::Via::Hid, CfgDriver::Profile::Td, version);
        frmMain w(Program::Td);
        // These values differ from what the driver holds, so a control the read skips can be told
        // from one it filled: Auto Run against Driver, 77 against 1000, Highest against Medium.
        w.DriverMode->setCurrentIndex(2);
        w.AccelType[0]->setCurrentIndex(4);
        w.TargetPos[0]->setText("77");
        ExpectTransfer();
        w.ReadCfgData_Click();
        EXPECT_EQ(w.VER->text().toStdString(), std::to_string(version));
        EXPECT_EQ(w.DriverMode->isEnabled(), version >= 20) << version;
        EXPECT_EQ(Chosen(w.DriverMode), version >= 20 ? "Driver" : "Auto Run") << version;
        EXPECT_EQ(w.TargetPos[0]->text().toStdString(), version >= 20 ? "1000" : "77") << version;
        EXPECT_EQ(w.AccelType[0]->isEnabled(), version >= 28) << version;
        EXPECT_EQ(Chosen(w.AccelType[0]), version >= 28 ? "Medium" : "Highest") << version;
    }
}

// One text typed as the high speed of row 2, with the message that refuses it.
struct SpeedCase {
    const char* row2;
    const char* message;  // nullptr: the write goes ahead
};

TEST_F(SettingsWindow, SpeedsAndPositionsAreCheckedBeforeAnythingIsSent) {
    const SpeedCase cases[] = {
        {"20001", "High Speed must be <= 20000."},
        {"0", "High Speed must be > 0."},
        {"-5", "High Speed must be > 0."},
        {"fast", "High Speed must be a number."},
        {"20000", nullptr},
    };
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    for (const auto& c : cases) {
        frmMain w(Program::Tdh);
        Read(w);
        // 99999 is itself too high. With "0" in row 2 the message is still the one for row 2,
        // which shows that checking stops at the first bad row.
        Type(w.HighSpeed[3], "99999");  // a later row is not looked at
        Type(w.HighSpeed[2], c.row2);
        if (c.message) {
            ui->expectMessage(c.message);
        } else {
            // Row 3 has to become valid here, or its 99999 would stop the write that this case
            // expects to go ahead.
            Type(w.HighSpeed[3], "1");
            ExpectTransfer();
        }
        ClearCommands();
        w.WriteCfgData_Click();
        EXPECT_EQ(Commands().empty(), c.message != nullptr) << c.row2;
    }
    // All five windows shared this driver, and only the last case may have reached it.
    ASSERT_EQ(driver.writes().size(), 1u);
    // Header of 10, two rows of 8, then offset 5 for the speed: 0x4E20 is 20000.
    EXPECT_EQ(driver.writes()[0][10 + 16 + 5], 0x20);  // 20000, low byte first
    EXPECT_EQ(driver.writes()[0][10 + 16 + 6], 0x4E);

    frmMain w(Program::Tdh);
    Read(w);
    // Positions have a check of their own: trailing letters are refused instead of being cut off,
    // and the limits are those of a signed 32-bit number.
    Type(w.TargetPos[1], "12x");
    ui->expectMessage("Target Pos must be a whole number from -2147483648 to 2147483647.");
    w.WriteCfgData_Click();
}

// The read has to come first: with unknown settings the write would be refused before it looked
// for an adapter.
TEST_F(SettingsWindow, FailedWriteIsSaid) {
    Plug(cfgtest::Via::Usb);
    frmMain w(Program::Tdh);
    Read(w);
    // With the adapter gone, the transfer reports the failed search and the window then reports
    // the failed write.
    setUsbDevices({});
    ExpectTransfer();
    ui->expectMessage("Cannot find Torqwell configurator");
    ui->expectMessage("Error Writing Parameters!");
    w.WriteCfgData_Click();
}

// At version 27 the accel types stay unread, yet the write goes ahead because this driver does not
// take them. Auto Run is replaced by Driver, both in the record and in the list.
TEST_F(SettingsWindow, AfterTheAutoRunWarningTheWindowShowsTheModeWritten) {
    auto& driver = Plug(cfgtest::Via::Hid, CfgDriver::Profile::Td, 27).driver();
    frmMain w(Program::Td);
    ExpectTransfer();
    w.ReadCfgData_Click();
    w.DriverMode->setCurrentIndex(2);
    ExpectTransfer();
    ui->expectMessage("This version does not support Auto Run mode. Driver Mode has been enabled.");
    w.WriteCfgData_Click();
    ASSERT_EQ(driver.writes().size(), 1u);
    // Byte 7 of the record is the driver mode, and 0 stands for Driver.
    EXPECT_EQ(driver.writes()[0][7], 0);
    EXPECT_EQ(Chosen(w.DriverMode), "Driver");
}

// Cancel answered Yes part-way: a write is a failed write, a read shows nothing of what it read.
TEST_F(SettingsWindow, CancelledTransferIsAFailedOne) {
    // Each pass plugs in a new adapter, so the write pass leaves nothing behind for the read pass.
    for (bool write : {true, false}) {
        auto& driver = Plug(cfgtest::Via::Usb).driver();
        driver.settings()[1] = 30;  // run current 3 A
        frmMain w(Program::Tdh);
        // Only the write pass reads first, since its settings must be known for the transfer to
        // start. The read pass needs a window that still knows nothing.
        if (write)
            Read(w);
        // Shared by the modal handler and the question's callback, because the question is asked
        // from within Cancel_Click while the status window is still open.
        StatusForm* shown = nullptr;
        ui->onModal([&](QDialog& d) {
            shown = &static_cast<StatusForm&>(d);
            // The visibility test ends the loop if the transfer closes its window before reaching
            // this step.
            while (shown->transferStep() != 33 && shown->isVisible())
                shown->StatusTimer_Timer();
            shown->Cancel_Click();
        });
        // The user takes a while to answer; the timer goes on ticking.
        ui->expectQuestion(write ? "Are you sure you want to cancel in the middle of writing?"
                                 : "Are you sure you want to cancel in the middle of reading?",
                           true, [&] {
                               // Ticks arriving while the question is open must not carry the
                               // transfer through; the checks below still find no record written.
                               for (int i = 0; i < 50; ++i)
                                   shown->StatusTimer_Timer();
                           });
        if (write) {
            ui->expectMessage("Error Writing Parameters!");
            w.WriteCfgData_Click();
            EXPECT_TRUE(driver.writes().empty());
        } else {
            w.ReadCfgData_Click();
            // The driver holds 30, which would show as 3, so index -1 means the partial read was
            // thrown away.
            EXPECT_EQ(w.RunCurrentSelect->currentIndex(), -1);
            EXPECT_EQ(w.VER->text().toStdString(), "0");
            EXPECT_EQ(w.TargetPos[3]->text().toStdString(), "");
            // After the cancelled read all 25 settings still count as unread, and the write names
            // them just as in a new window.
            ui->expectMessage(kTdhUnread);
            w.WriteCfgData_Click();
            EXPECT_TRUE(driver.writes().empty());
        }
    }
}

// A Cancel once the record is all out finds the write done: the driver holds the new record.
TEST_F(SettingsWindow, CancelAfterTheLastByteIsNoFailedWrite) {
    auto& driver = Plug(cfgtest::Via::Hid).driver();
    frmMain w(Program::Tdh);
    Read(w);
    Choose(w.RunCurrentSelect, "3");
    ui->onModal([&](QDialog& d) {
        auto& status = static_cast<StatusForm&>(d);
        // Ticks until the step at which the record has gone out but the window is still open, the
        // narrow moment this test is about.
        while (status.transferStep() != 1000 && status.isVisible())
            status.StatusTimer_Timer();
        status.Cancel_Click();
        // Gives the window a few ticks to close by itself after the Cancel.
        for (int i = 0; i < 5 && status.isVisible(); ++i)
            status.StatusTimer_Timer();
    });
    w.WriteCfgData_Click();
    // No error may appear, since reporting a failed write would contradict what the driver now
    // holds.
    EXPECT_TRUE(ui->messages().empty());
    ASSERT_EQ(driver.writes().size(), 1u);
    EXPECT_EQ(driver.settings()[1], 30);
}

// A parameter file whose every line differs from the window's defaults.
std::string SampleFile(int extraLines = 0) {
    // The eight header settings come first. The numbers are places in the lists counted from 0, so
    // 99 is the hundredth idle time, "10".
    std::vector<std::string> lines = {" 2 ", " 24 ", " 3 ", " 99 ", " 1 ", " 1 ", " 2 ", " 1 "};
    // Four lines per row: move type, accel type, position and speed. Row 0 gives 3, 1, -100 and
    // 1500, row 1 gives 2, 2, -200 and 1510. With the header that makes 8 + 4 * 4 = 24 lines.
    for (int r = 0; r < 4; ++r) {
        lines.push_back(" " + std::to_string(3 - r) + " ");
        lines.push_back(" " + std::to_string(r + 1) + " ");
        lines.push_back(std::to_string(-100 * (r + 1)));
        lines.push_back(" 15" + std::to_string(r) + "0 ");
    }
    // Surplus lines past the 24 that a load uses.
    for (int i = 0; i < extraLines; ++i)
        lines.push_back(" 0 ");
    return platform::joinLinesCRLF(lines);
}

// A file can supply each setting but not the driver version, and the version decides which parts
// of the record are sent. So a loaded file alone does not permit a Td write.
TEST_F(SettingsWindow, TdWritesOnlyAfterARead) {
    auto& driver = Plug(cfgtest::Via::Usb, CfgDriver::Profile::Td, 33).driver();
    frmMain w(Program::Td);
    // Every setting known from a file, yet the driver's version is not.
    const std::string in = folder.exeFile("in.par");
    ASSERT_TRUE(platform::writeFileAtomic(in, SampleFile()));
    ui->answerOpen(in);
    w.OpenParam_Click();
    ui->expectMessage("Please read the driver's settings first: the driver version decides what is written.");
    w.WriteCfgData_Click();
    EXPECT_TRUE(usbCommands().empty());
    // One queued handler serves one status window, so the read and the write each need their own.
    ExpectTransfer();
    w.ReadCfgData_Click();
    ExpectTransfer();
    w.WriteCfgData_Click();
    ASSERT_EQ(driver.writes().size(), 1u);
    // A Td header of 9 bytes plus four rows of 8.
    EXPECT_EQ(driver.writes()[0].size(), 41u);
}

TEST_F(SettingsWindow, ParameterFileRoundTripsByteForByte) {
    const std::string in = folder.exeFile("in.par"), out = folder.exeFile("out.par");
    ASSERT_TRUE(platform::writeFileAtomic(in, SampleFile()));
    frmMain w(Program::Td);
    ui->answerOpen(in);
    w.OpenParam_Click();
    EXPECT_EQ(Chosen(w.IdleTimeSelect), "10");
    EXPECT_EQ(Chosen(w.DriverMode), "Auto Run");
    // The speed text keeps its surrounding blanks; trimming it on load would break the
    // byte-for-byte round trip.
    EXPECT_EQ(w.HighSpeed[0]->text().toStdString(), " 1500 ");
    // Loading a file leaves the version unread.
    EXPECT_EQ(w.VER->text().toStdString(), "0");
    ui->answerSave(out);
    ui->expectMessage("Save Parameters to file done!");
    w.SaveParam_Click();
    EXPECT_EQ(platform::readFile(out), SampleFile());
    ASSERT_EQ(ui->saveDialogs().size(), 1u);
    EXPECT_EQ(ui->saveDialogs()[0].title, "Save Setup Parameters As");
    EXPECT_EQ(ui->openDialogs()[0].filter, "ZRN-TD Parameter Files (*.par)|*.par");
}

TEST_F(SettingsWindow, ParameterFileOfMoreLinesLoadsItsFirst24) {
    const std::string in = folder.exeFile("long.par"), out = folder.exeFile("out.par");
    ASSERT_TRUE(platform::writeFileAtomic(in, SampleFile(3)));
    frmMain w(Program::Td);
    ui->answerOpen(in);
    w.OpenParam_Click();
    ui->answerSave(out);
    ui->expectMessage("Save Parameters to file done!");
    w.SaveParam_Click();
    // The three surplus lines are ignored on load and do not come back on save.
    EXPECT_EQ(platform::readFile(out), SampleFile());
}

TEST_F(SettingsWindow, BadParameterFileNamesItsLineAndChangesNothing) {
    // The line number counts from 1, as in the message. The numeric cases sit just past their
    // lists: 25 for 25 run currents (0 to 24), 4 for four move types, 5 for five accel types.
    // Texts with a NUL carry an explicit length, because a plain literal would end there.
    struct Bad {
        int line;
        std::string text;
    };
    // A control character in a position or speed text makes its line bad too.
    const Bad cases[] = {{3, " x "},     {2, " 25 "},    {9, " 4 "},
                         {10, " 5 "},    {1, " -1 "},    {11, std::string("5\0\t12", 5)},
                         {12, "15\t00"}, {15, "-3\x7f"}, {24, std::string("\0", 1)}};
    for (const auto& c : cases) {
        // Each case starts from a good file with one line replaced, so the message can only be
        // about that line.
        std::vector<std::string> lines = platform::splitLinesCR(SampleFile());
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        const std::string in = folder.exeFile("bad.par");
        ASSERT_TRUE(platform::writeFileAtomic(in, platform::joinLinesCRLF(lines)));
        frmMain w(Program::Td);
        ui->answerOpen(in);
        ui->expectMessage("Line " + std::to_string(c.line) + " of " + in +
                          " holds no valid setting; nothing was loaded.");
        w.OpenParam_Click();
        // Even when the bad line is far down, the valid lines above it are not shown: the whole
        // file is checked before the window changes.
        EXPECT_EQ(w.MicrostepSelect->currentIndex(), -1) << c.line;
        EXPECT_EQ(w.TargetPos[0]->text().toStdString(), "") << c.line;
    }
    std::vector<std::string> lines = platform::splitLinesCR(SampleFile());
    // With one line too few, the first missing line is the one named.
    lines.resize(23);
    const std::string in = folder.exeFile("short.par");
    ASSERT_TRUE(platform::writeFileAtomic(in, platform::joinLinesCRLF(lines)));
    frmMain w(Program::Td);
    ui->answerOpen(in);
    ui->expectMessage("Line 24 of " + in + " holds no valid setting; nothing was loaded.");
    w.OpenParam_Click();
}

TEST_F(SettingsWindow, ParameterFileWithLfOrCrLineEndsLoads) {
    const std::string crlf = SampleFile();
    std::string lf, cr;
    for (char c : crlf) {
        // Dropping one half of each CR LF pair yields the same settings with bare LF and with bare
        // CR.
        if (c != '\r')
            lf += c;
        if (c != '\n')
            cr += c;
    }
    const std::string out = folder.exeFile("out.par");
    for (const std::string& bytes : {lf, cr}) {
        const std::string in = folder.exeFile("ends.par");
        ASSERT_TRUE(platform::writeFileAtomic(in, bytes));
        frmMain w(Program::Td);
        ui->answerOpen(in);
        w.OpenParam_Click();
        EXPECT_EQ(Chosen(w.DriverMode), "Auto Run");
        ui->answerSave(out);
        ui->expectMessage("Save Parameters to file done!");
        w.SaveParam_Click();
        // Saving writes CR LF whatever line ends the loaded file had.
        EXPECT_EQ(platform::readFile(out), crlf);
    }
}

TEST_F(SettingsWindow, SaveWithoutNameOrPlaceIsSaidAndCancelIsSilent) {
    frmMain w(Program::Td);
    const std::string in = folder.exeFile("in.par");
    // The settings must be known first, because a save with unknown ones is refused before a file
    // name is asked for.
    ASSERT_TRUE(platform::writeFileAtomic(in, SampleFile()));
    ui->answerOpen(in);
    w.OpenParam_Click();
    // Cancelling the dialog is the user's own decision and brings no message, unlike the empty
    // name that follows.
    ui->cancelSave();
    w.SaveParam_Click();
    ui->answerSave("");
    ui->expectMessage("No Parameter File Name!");
    w.SaveParam_Click();
    // The parent folders do not exist, so creating the file fails and the message has to name the
    // path.
    const std::string nowhere = folder.exeFile("missing/folder/x.par");
    ui->answerSave(nowhere);
    ui->expectMessage("The parameter file " + nowhere + " could not be written.");
    w.SaveParam_Click();
    ui->cancelOpen();
    w.OpenParam_Click();
}

TEST_F(SettingsWindow, EmptyOrOversizedParameterFileIsSaidAndChangesNothing) {
    frmMain w(Program::Td);
    // The text the window would save stands for its whole state, so one comparison covers all the
    // settings.
    const std::string before = w.ParameterFileText();
    for (const auto& refused : testsupport::RefusedParameterFiles(folder.exe())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        w.OpenParam_Click();
        EXPECT_EQ(w.ParameterFileText(), before);
    }
}

}  // namespace

namespace {

// A program with a matching driver, so the same steps can be run on both, over HID for Tdh and USB
// for Td.
struct Driver {
    Program program;
    cfgtest::Via via;
    CfgDriver::Profile profile;
    int version;
    const char* unread;     // the message of a write before any read
    const char* microstep;  // the same once the user chose a microstep
};

// Once the microstep is chosen it leaves the list, the ninth name moves up and the count falls by
// one: 24 Td settings give 8 and 16 more, then 23 give 8 and 15 more.
const Driver kDrivers[] = {
    {Program::Tdh, cfgtest::Via::Hid, CfgDriver::Profile::Tdh, 14, kTdhUnread,
     "Run Current, Idle Current, Idle Time, Dir Polarity, Clock Mode, Controller/Driver, Over Temp Shutdown, "
     "PFD and 16 more could not be read from the device; read them again or set them before writing."},
    {Program::Td, cfgtest::Via::Usb, CfgDriver::Profile::Td, 33,
     "Microstep, Run Current, Idle Current, Idle Time, Dir Polarity, Clock Mode, Operation Mode, Over Temp "
     "Alarm and 16 more could not be read from the device; read them again or set them before writing.",
     "Run Current, Idle Current, Idle Time, Dir Polarity, Clock Mode, Operation Mode, Over Temp Alarm, Move "
     "Type '00' and 15 more could not be read from the device; read them again or set them before writing."},
};

// Settings other than the window's first entries (run current 0.4 A, 1/16 microstep on the ZRN-TD-H).
void Prime(CfgDriver& driver) {
    // A write of the window's first entries would overwrite these bytes, so it would show up in a
    // comparison with the driver's settings.
    driver.settings()[0] = 3;
    driver.settings()[1] = 4;
    driver.settings()[4] = 1;
}

}  // namespace

// A new window on a primed driver: Write before Read sends nothing and names the settings, even with
// one of them set by the user; the driver keeps what it holds.
TEST_F(SettingsWindow, WriteBeforeReadSendsNothingAndNamesTheSettings) {
    for (const Driver& d : kDrivers) {
        auto& driver = Plug(d.via, d.profile, d.version).driver();
        Prime(driver);
        // A copy taken before the window exists, to compare with after both refused writes.
        const std::vector<std::uint8_t> held = driver.settings();
        frmMain w(d.program);
        ClearCommands();
        ui->expectMessage(d.unread);
        w.WriteCfgData_Click();
        // One known setting does not unlock the write: the refusal lasts until the remaining ones
        // are known too.
        Choose(w.MicrostepSelect, "1/2");
        ui->expectMessage(d.microstep);
        w.WriteCfgData_Click();
        EXPECT_TRUE(Commands().empty()) << d.version;
        EXPECT_TRUE(driver.writes().empty()) << d.version;
        EXPECT_EQ(driver.settings(), held) << d.version;
    }
}

// After a read every setting is known: a write gives the driver back what it held, and a value the user
// set changes that setting alone.
TEST_F(SettingsWindow, AfterAReadWriteIsARoundTripAndTheUsersValueAloneChanges) {
    for (const Driver& d : kDrivers) {
        // The first pass writes back untouched settings, the second changes one; a new adapter and
        // window are made for each.
        for (bool userSets : {false, true}) {
            auto& driver = Plug(d.via, d.profile, d.version).driver();
            Prime(driver);
            // Tdh has 10 header bytes and Td 9, then comes one row of 8, then offset 2 within row
            // '01'.
            driver.settings()[d.program == Program::Tdh ? 10 + 8 + 2 : 9 + 8 + 2] = 0x34;  // '01' target pos
            // Copied after the driver is fully set up, so it holds what an untouched round trip
            // must give back.
            std::vector<std::uint8_t> expected = driver.settings();
            frmMain w(d.program);
            Read(w);
            EXPECT_EQ(Chosen(w.RunCurrentSelect), "0.4");
            if (userSets) {
                Choose(w.IdleTimeSelect, "2.5");
                // 2.5 seconds in tenths. The other bytes of the expected record stay as read.
                expected[3] = 25;
            }
            ExpectTransfer();
            w.WriteCfgData_Click();
            EXPECT_TRUE(ui->messages().empty()) << d.version;
            ASSERT_EQ(driver.writes().size(), 1u) << d.version;
            EXPECT_EQ(driver.settings(), expected) << d.version << " user " << userSets;
        }
    }
}

// The tester's steps: a write that was read back, the window closed and opened again, Write at once.
TEST_F(SettingsWindow, NewWindowDoesNotWriteItsDefaultsOverTheDriver) {
    Plug(cfgtest::Via::Hid);
    {
        // The inner scope destroys this window before the next one opens, so the second can only
        // learn the settings from the driver.
        frmMain first(Program::Tdh);
        Read(first);
        Choose(first.MicrostepSelect, "1/16");
        Choose(first.RunCurrentSelect, "0.4");
        ExpectTransfer();
        first.WriteCfgData_Click();
    }
    frmMain again(Program::Tdh);
    ClearCommands();
    ui->expectMessage(kTdhUnread);
    again.WriteCfgData_Click();
    EXPECT_TRUE(Commands().empty());
    // Only now does the second window know the settings, and it shows what the first one wrote.
    Read(again);
    EXPECT_EQ(Chosen(again.MicrostepSelect), "1/16");
    EXPECT_EQ(Chosen(again.RunCurrentSelect), "0.4");
}

// Which driver version is read before the save, and the refusal expected, if there is one.
struct SaveCase {
    int readVersion;      // 0: no read
    const char* message;  // nullptr: the file is written
};

// Save writes a file only when every one of its 24 settings is known; a driver without accel types
// leaves those not read.
TEST_F(SettingsWindow, SaveWithUnreadSettingsWritesNoFile) {
    const SaveCase cases[] = {
        {0,
         "Microstep, Run Current, Idle Current, Idle Time, Dir Polarity, Clock Mode, Operation Mode, Over "
         "Temp "
         "Alarm and 16 more could not be read from the device; read them again or set them before saving."},
        {24,
         "Accel Rate '00', Accel Rate '01', Accel Rate '10' and Accel Rate '11' could not be read from the "
         "device; read them again or set them before saving."},
        {33, nullptr},
    };
    for (const auto& c : cases) {
        // Version 33 is plugged in even for the case without a read, so there the unknown settings
        // come from not reading and not from an old driver.
        Plug(cfgtest::Via::Usb, CfgDriver::Profile::Td, c.readVersion ? c.readVersion : 33);
        frmMain w(Program::Td);
        if (c.readVersion)
            Read(w);
        const std::string out = folder.exeFile("def.par");
        // The cases share one path, so an earlier file must go before its existence can say
        // anything about this save.
        std::remove(out.c_str());
        // The dialog record runs on across the cases, so only the difference counts.
        const std::size_t dialogs = ui->saveDialogs().size();
        if (c.message) {
            ui->expectMessage(c.message);
        } else {
            ui->answerSave(out);
            ui->expectMessage("Save Parameters to file done!");
        }
        w.SaveParam_Click();
        EXPECT_EQ(platform::readFile(out).has_value(), c.message == nullptr) << c.readVersion;
        // A refused save never opens the file dialog; a permitted one opens it once.
        EXPECT_EQ(ui->saveDialogs().size(), dialogs + (c.message ? 0 : 1)) << c.readVersion;
    }
}

// A ZRN TD driver below version 20 has no presets: its header alone must be known to write it.
TEST_F(SettingsWindow, TdBelowVersion20WritesWithItsHeaderRead) {
    auto& driver = Plug(cfgtest::Via::Usb, CfgDriver::Profile::Td, 19).driver();
    Prime(driver);
    frmMain w(Program::Td);
    Read(w);
    // Version 19 has no driver mode, so the control stays unread, and that must not block the
    // write below.
    EXPECT_EQ(w.DriverMode->currentIndex(), -1);
    Choose(w.RunCurrentSelect, "0.7");
    ExpectTransfer();
    w.WriteCfgData_Click();
    EXPECT_TRUE(ui->messages().empty());
    ASSERT_EQ(driver.writes().size(), 1u);
    // 0.7 A is stored as 7 tenths, while the microstep set by Prime goes back unchanged.
    EXPECT_EQ(driver.settings()[1], 7);
    EXPECT_EQ(driver.settings()[0], 3);
    EXPECT_EQ(w.DriverMode->currentIndex(), -1) << "a mode this driver has not is still shown unread";
}

// A read value out of range that the transfer replaced by its default is no value of the driver.
TEST_F(SettingsWindow, ReadValueOutOfRangeIsShownNotReadAndIsNeverWritten) {
    auto& driver = Plug(cfgtest::Via::Usb, CfgDriver::Profile::Td, 33).driver();
    // The four Td microsteps end at 3, and idle time starts at 1 for 0.1 s, so both values lie
    // outside their ranges.
    driver.settings()[0] = 9;  // microstep
    driver.settings()[3] = 0;  // idle time
    frmMain w(Program::Td);
    // The transfer reports each replaced value as it reads, and the window then names both
    // settings as unread. The defaults from the first two messages are not shown as if the driver
    // held them.
    ui->expectMessage("MicrostepSetting Range Read Error.  Setting to default 1/16 microstep.");
    ui->expectMessage("Idle Time Range Error.  Setting to default 100msec.");
    ui->expectMessage("Microstep and Idle Time could not be read from the device.");
    Read(w);
    EXPECT_EQ(w.MicrostepSelect->currentIndex(), -1);
    EXPECT_EQ(w.IdleTimeSelect->currentIndex(), -1);
    EXPECT_EQ(Chosen(w.RunCurrentSelect), "0.9");
    ui->expectMessage(
        "Microstep and Idle Time could not be read from the device; read them again or set them before "
        "writing.");
    w.WriteCfgData_Click();
    EXPECT_TRUE(driver.writes().empty());
    // A choice by the user makes a setting known without another read, so after both choices the
    // write goes ahead.
    Choose(w.MicrostepSelect, "1/4");
    Choose(w.IdleTimeSelect, "0.2");
    ExpectTransfer();
    w.WriteCfgData_Click();
    ASSERT_EQ(driver.writes().size(), 1u);
    EXPECT_EQ(driver.settings()[0], 2);
    // The idle time of 0.2 s in tenths.
    EXPECT_EQ(driver.settings()[3], 2);
}
