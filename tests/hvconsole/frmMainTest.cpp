// The main window's load, unload and About, on a simulated ZRN-HV over RS-485 and USB.
#include <gmock/gmock.h>

#include <QApplication>
#include <QKeyEvent>

#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/Printable.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The same text is expected for a port that cannot be opened and for a reply the load refuses, so
// both kinds of test share it.
const std::string kPortMessage =
    "Communication port not available!  Please select available communication port and try again.";

// Fixture for the main window over either link. The constructor only prepares the link type and
// the settings; nothing is sent until a test calls Form_Load, so faults, firmware and port changes
// must be made before that call.
class MainWindow : public rig::Fixture {
  protected:
    // Port 1 and address "01" must match the device added here, because the load looks for the
    // device under the state's values. AMissingPortIsReportedAndLeavesNoLink breaks the match on
    // purpose.
    MainWindow() {
        device = addSerialDevice(1, "01");
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        state.SerialBaud = "9600";
        state.SerialPortNumber = 1;
        state.DeviceAddress = "01";
        state.GuiVersion = "236";
    }
    // The device answers `command` with `reply` (and does not carry it out).
    void answer(const std::string& command, const std::string& reply) {
        // The fault is tied to the command's name, so commands not named here still get the
        // simulator's own reply.
        device->faults().add({sim::FaultKind::ErrorReply, command, 0, 0, reply});
    }
    // The controls expected to be enabled with firmware 226 and disabled with 225. The pointers
    // belong to the window and are valid only while it lives.
    std::vector<QWidget*> gated(frmMain& w) const {
        return {w.Decel, w.Command23, w.Command42, w.Command41, w.Command30, w.HLM, w.HLP};
    }

    // Kept so that a test can still script faults or change the firmware after the constructor has
    // attached the device.
    std::shared_ptr<sim::HvDevice> device;
};

// The last nine commands of a complete load, in order, the same over RS-485 and USB. They follow
// EO=1 and repeat VER and DN, which a serial load has already asked at its start.
const std::vector<std::string> kSettingsReads = {"ID",  "VER",  "DN",  "HSPD", "LSPD",
                                                 "ACC", "EDIO", "LTS", "SYNS"};

// `a` is taken by value, so the insertion grows a local copy and kSettingsReads stays as it is for
// the next test.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MainWindow, LoadOfFirmware226ReadsDecelerationAndEnablesEverything) {
    // 750 differs from the "0" that Decel shows when DEC is not read, so the text check below
    // proves that the reply reached the control.
    device->faults().add({sim::FaultKind::ErrorReply, "DEC", 0, 0, "750"});
    frmMain w{hvLink};
    w.Form_Load();
    // Order and length are both compared: 6 opening commands plus 9 settings reads make 15, and a
    // missing, extra or swapped one fails. EO=1 is the one command here that sets a value.
    EXPECT_THAT(serialCommands(),
                ElementsAreArray(Concat({"DN", "VER", "DEC", "SSPDM", "EO", "EO=1"}, kSettingsReads)));
    EXPECT_EQ(state.FirmwareVersion, 226);
    EXPECT_EQ(w.Decel->text().toStdString(), "750");
    for (QWidget* c : gated(w))
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(state.Open());
    // Loading falls back to false only when the load runs to its end;
    // AFailedSettingsReadStopsTheLoad finds it still true.
    EXPECT_FALSE(hvLink.Loading);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 10);
    EXPECT_EQ(state.ModelName, "ZRN-HV");
    EXPECT_EQ(state.CodeSpaceLines, "1785");
}

TEST_F(MainWindow, LoadOfFirmware225SkipsDecelerationAndDisablesItsControls) {
    // Must come before Form_Load, which asks for VER and decides by the answer whether DEC is
    // sent: 5 opening commands here, against 6 with firmware 226.
    device->setFirmware(225);
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_THAT(serialCommands(),
                ElementsAreArray(Concat({"DN", "VER", "SSPDM", "EO", "EO=1"}, kSettingsReads)));
    EXPECT_EQ(state.FirmwareVersion, 225);
    for (QWidget* c : gated(w))
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(w.Decel->text().toStdString(), "0");
    // Command13 is not in gated(), which shows that the older firmware disables selected controls
    // and not the whole window.
    EXPECT_TRUE(w.Command13->isEnabled());
}

// The speeds and the acceleration are chosen to differ from the window's initial texts (1000, 300,
// 300), so a control that the load forgets to fill fails its check.
TEST_F(MainWindow, LoadPutsTheSettingsIntoTheControls) {
    answer("SSPDM", "3");
    answer("EO", "2");
    answer("HSPD", "4000");
    answer("LSPD", "150");
    answer("ACC", "250");
    answer("EDIO", "1");
    answer("LTS", "2");
    answer("SYNS", "1");
    frmMain w{hvLink};
    w.Form_Load();
    // ID, VER and DN are not scripted in this test, so these three texts come from the simulated
    // device's own answers.
    EXPECT_EQ(w.ID->text().toStdString(), "ZRN-HV");
    EXPECT_EQ(w.Version->text().toStdString(), "V226");
    EXPECT_EQ(w.SN->text().toStdString(), "HVQ01");
    EXPECT_EQ(w.SetSpeed->text().toStdString(), "4000");
    EXPECT_EQ(w.LSpeed->text().toStdString(), "150");
    EXPECT_EQ(w.Accel->text().toStdString(), "250");
    EXPECT_EQ(w.SspdModeBox->currentText().toStdString(), "3");
    // Ten entries leave no place for the replies 10 and -1, which BadLoadReplies expects to end
    // the load.
    EXPECT_EQ(w.SspdModeBox->count(), 10);
    EXPECT_EQ(w.XSel->currentText().toStdString(), "=");
    EXPECT_EQ(w.SynTimeX->count(), 31);
    EXPECT_EQ(w.SynTimeX->currentText().toStdString(), "0");
    // EO was answered with 2, not 1, and the box is still checked.
    EXPECT_TRUE(w.EnableStat->isChecked());
    EXPECT_TRUE(w.DIOENABLE->isChecked());
    EXPECT_TRUE(w.EnableLatch->isChecked());
    EXPECT_TRUE(w.SyncEnableX->isChecked());
}

// The two boxes follow different rules. EDIO must be exactly 1, so 2 leaves its box clear, while
// EO counts as on for a value other than 0, as the 2 in the test above shows.
TEST_F(MainWindow, OnlyTheValueOneChecksDioAndOnlyZeroClearsEnable) {
    answer("EDIO", "2");
    answer("EO", "0");
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_FALSE(w.DIOENABLE->isChecked());
    EXPECT_FALSE(w.EnableStat->isChecked());
}

TEST_F(MainWindow, AnotherDeviceIsRefusedByNameAndLeftAlone) {
    answer("DN", "TCQ01");
    ui->expectMessage("The device at COM1, address 01 is not a ZRN-HV: it answered \"DN\" with \"TCQ01\". "
                      "The link was closed.");
    frmMain w{hvLink};
    w.Form_Load();
    // The name is checked before anything else is sent. A load that went on would reach EO=1 and
    // change the state of a device that is not ours.
    EXPECT_THAT(serialCommands(), ElementsAre("DN"));
    EXPECT_FALSE(state.Open());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.ID->text().toStdString(), "XXXX");
    // Calling the handler directly shows that it checks the link itself and does not rely on the
    // timer having been stopped.
    w.Timer1_Timer();
    EXPECT_THAT(serialCommands(), ElementsAre("DN"));
}

TEST_F(MainWindow, AMissingPortIsReportedAndLeavesNoLink) {
    // The fixture attached a device to port 1 only, so there is nothing to open on port 2.
    state.SerialPortNumber = 2;
    ui->expectMessage(kPortMessage);
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_FALSE(state.Open());
    EXPECT_FALSE(w.Timer1->isActive());
}

struct BadReplyCase {
    const char* command;
    const char* reply;
    // The complete traffic, ending with the command whose reply was refused; the load must not go
    // past it.
    std::vector<std::string> sent;
};
// GoogleTest finds this overload through the argument's namespace and uses it to name the case in
// its output.
void PrintTo(const BadReplyCase& c, std::ostream* os) {
    *os << c.command << " " << printable::Quoted(c.reply);
}

// MainWindow already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class BadLoadReplies : public MainWindow, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(BadLoadReplies, EndTheLoadWithThePortMessage) {
    answer(GetParam().command, GetParam().reply);
    ui->expectMessage(kPortMessage);
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_FALSE(state.Open());
    w.Timer1_Timer();  // no polling without a link
    EXPECT_EQ(serialCommands(), GetParam().sent);
}

// 10 and -1 lie just outside the list positions 0 to 9. Both stop the load before EO, so EO=1 is
// not sent to the device.
INSTANTIATE_TEST_SUITE_P(Replies, BadLoadReplies,
                         ::testing::Values(BadReplyCase{"VER", "?VER", {"DN", "VER"}},
                                           BadReplyCase{"SSPDM", "10", {"DN", "VER", "DEC", "SSPDM"}},
                                           BadReplyCase{"SSPDM", "-1", {"DN", "VER", "DEC", "SSPDM"}}));

TEST_F(MainWindow, AFailedSettingsReadStopsTheLoad) {
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "HSPD"));
    ui->expectMessage("No Reply to Command: HSPD");  // one message per lost link
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_FALSE(state.Open());
    // An aborted load leaves the flag set, unlike a complete one.
    EXPECT_TRUE(hvLink.Loading);
    // Looks only at the last command: HSPD may have been sent more than once, but ACC and the
    // reads after it must not follow.
    EXPECT_EQ(serialCommands().back(), "HSPD");
}

// The inner scope destroys the first window before the second one loads, so the new window has
// nothing but the shared link state to start from.
TEST_F(MainWindow, UnloadClosesThePortAndTheLinkCanBeOpenedAgain) {
    {
        frmMain w{hvLink};
        w.Form_Load();
        // An assertion, because the closed port checked below would prove nothing if the load had
        // never opened it.
        ASSERT_TRUE(portOpen(1));
        w.Form_Unload();
        EXPECT_FALSE(portOpen(1));
        EXPECT_FALSE(state.Open());
        EXPECT_EQ(state.SerialPort, nullptr);
    }
    frmMain again{hvLink};
    again.Form_Load();
    EXPECT_TRUE(state.Open());
    EXPECT_TRUE(portOpen(1));
}

// A QDialog rejects itself on Escape by default, so the window has to override that to keep the
// link. sendEvent delivers at once, which lets the checks follow directly and the event live on
// the stack.
TEST_F(MainWindow, EscapeDoesNotCloseTheWindow) {
    frmMain w{hvLink};
    w.Form_Load();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_TRUE(state.Open());
    EXPECT_TRUE(portOpen(1));
}

// Form_Load is not called, so the texts checked at the end are those the window is built with.
// findChild goes by object name, so a renamed or unnamed control fails here with its name in the
// message.
TEST_F(MainWindow, TheControlsCarryTheirNames) {
    frmMain w{hvLink};
    for (const char* name : {"SspdModeBox", "XSel",      "SynTimeX",    "Decel",       "EnableStat",
                             "ID",          "Version",   "SN",          "SetSpeed",    "LSpeed",
                             "Accel",       "DIOENABLE", "EnableLatch", "SyncEnableX", "Command23",
                             "Command42",   "Command41", "Command30",   "HLM",         "HLP",
                             "Help",        "Stat",      "MM",          "ProgStatus",  "ProgIndex",
                             "delta",       "Pos",       "Enc",         "Speed",       "Home",
                             "NegLim",      "PosLim",    "LatchIn",     "ZIndex",      "PosicheckStatus",
                             "Scv",         "SyncStat",  "LatchStat",   "AI1",         "AI2",
                             "Alarm",       "StartDI",   "AbortDI",     "In1",         "In2",
                             "In3",         "In4",       "InPosDO",     "AlarmDO",     "LatchPos",
                             "LatchEnc",    "d1",        "d2",          "SendText",    "Send",
                             "ReplyText",   "Command8",  "OrgProgram"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(w.windowTitle().toStdString(), "ZRN-HV Program");
    EXPECT_EQ(w.SetSpeed->text().toStdString(), "1000");
    EXPECT_EQ(w.LSpeed->text().toStdString(), "300");
    EXPECT_EQ(w.Accel->text().toStdString(), "300");
    EXPECT_EQ(w.Version->text().toStdString(), "V000");
}

// The full text for firmware 225. The cases for 222 and 221 reuse it from "The following" onwards,
// so those words must stay at the start of the feature list.
const std::string kAbout225 =
    "GUI Version: 236\r\rController Firmware: V225\r\r"
    "The following GUI features are not supported by this firmware:\r"
    "\r - Deceleration\r - Return Zero (Homing)\r - LHOME, HLHOME\r - On-the-fly position change"
    "\r - Enable output polarity + boot-up state\r - Digital Input/Output polarity"
    "\r - Digital output boot-up state\r - Jump to line 0 on stand-alone error"
    "\r - Support for stand-alone command [SR],[DN]\r - Multi-thread support (2)"
    "\r - Ignore limit error function\r - Time out counter (serial comm)";

struct AboutCase {
    int firmware;
    std::string text;
};
void PrintTo(const AboutCase& c, std::ostream* os) {
    *os << "V" << c.firmware;
}

class About : public MainWindow, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(About, ListsWhatTheFirmwareLacks) {
    device->setFirmware(GetParam().firmware);
    frmMain w{hvLink};
    w.Form_Load();
    // Expected only after the load, so that a message shown while loading cannot be taken for the
    // About text.
    ui->expectMessage(GetParam().text);
    w.ShowAboutInfo();
}

// The versions sit on both sides of each change: 226 lacks nothing and shows the two header lines
// alone, 225 and 222 share one list, and 221 adds two entries. The substr drops the header because
// it names V225.
INSTANTIATE_TEST_SUITE_P(
    Firmware, About,
    ::testing::Values(AboutCase{226, "GUI Version: 236\r\rController Firmware: V226\r\r"},
                      AboutCase{225, kAbout225},
                      AboutCase{222, "GUI Version: 236\r\rController Firmware: V222\r\r" +
                                         kAbout225.substr(kAbout225.find("The following"))},
                      AboutCase{221, "GUI Version: 236\r\rController Firmware: V221\r\r" +
                                         kAbout225.substr(kAbout225.find("The following")) +
                                         "\r - Error handling in stand-alone"
                                         "\r - Non-volatile variables"}));

// Over USB the device is opened before the window exists. The load takes over that handle and
// sends no DN ahead of VER; the serial number comes from the DN among the settings reads.
TEST_F(MainWindow, UsbLoadUsesTheOpenDeviceAndUnloadClosesIt) {
    auto usbDevice = hv("02");
    setUsbDevices({usbDevice});
    // Returns 1 on success and stores the handle that the unload is later expected to close.
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, state.UsbHandle), 1);
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
    state.Linked();
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_THAT(usbCommands(),
                ElementsAreArray(Concat({"VER", "DEC", "SSPDM", "EO", "EO=1"}, kSettingsReads)));
    EXPECT_EQ(w.SN->text().toStdString(), "HVQ02");
    w.Form_Unload();
    EXPECT_THAT(usbCalls->closed, ElementsAre(state.UsbHandle));
    // The serial device of the fixture is still attached, so an empty list shows that the USB link
    // did not touch it.
    EXPECT_THAT(serialCommands(), IsEmpty());
}

TEST_F(MainWindow, AUsbFailureInTheLoadClosesTheDeviceOnceWithOneMessage) {
    auto usbDevice = hv("02");
    setUsbDevices({usbDevice});
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, state.UsbHandle), 1);
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
    state.Linked();
    // DEC is the second command of a USB load, so VER still succeeds and the failure falls in the
    // middle of the start.
    usbDevice->faults().add(rig::MakeFault(sim::FaultKind::UsbEmptyReply, "DEC"));
    ui->expectMessage("Error communication.");  // one message for the failed start
    frmMain w{hvLink};
    w.Form_Load();
    EXPECT_THAT(usbCommands(), ElementsAre("VER", "DEC"));
    EXPECT_THAT(usbCalls->closed, ElementsAre(state.UsbHandle));
    // The failed load has already closed the handle; a second close here would raise the count to
    // 2.
    w.Form_Unload();
    EXPECT_EQ(usbCalls->closed.size(), 1u);
}

}  // namespace
