// The start window and commsetup.ini.
#include <gmock/gmock.h>

#include "hvconsole/CommType.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/Printable.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Each test builds its own CommType on hvLink and drives it through its widgets. Expected messages
// and modal handlers must be queued before the click, because the click runs the whole start, main
// window included, before it returns.
class StartWindow : public rig::Fixture {
  protected:
    static std::string text(QComboBox* box) { return box->currentText().toStdString(); }
    const std::string kPortMessage =
        "Communication port not available!  Please select available communication port and try again.";
};

// List entries count from one while indexes count from zero, so item 14 is COM15 and item 98 is
// "99". Building the window must not create commsetup.ini; the last check holds that.
TEST_F(StartWindow, AFreshFolderGivesTheDefaults) {
    CommType w{hvLink};
    EXPECT_EQ(text(w.combo), "COM1");
    EXPECT_EQ(text(w.baudCom), "9600");
    EXPECT_EQ(text(w.DeviceIDCombo), "01");
    EXPECT_EQ(w.Label2->text().toStdString(), "Version 236");
    EXPECT_EQ(w.combo->count(), 15);
    EXPECT_EQ(w.combo->itemText(14).toStdString(), "COM15");
    EXPECT_EQ(w.baudCom->count(), 5);
    EXPECT_EQ(w.DeviceIDCombo->count(), 99);
    EXPECT_EQ(w.DeviceIDCombo->itemText(0).toStdString(), "01");
    EXPECT_EQ(w.DeviceIDCombo->itemText(98).toStdString(), "99");
    EXPECT_FALSE(readExeFile("commsetup.ini").has_value());
}

// A port that can't be opened stops neither the saving nor the main window: the message appears,
// frmMain still opens and the link type stays serial.
TEST_F(StartWindow, Rs485WritesTheSettingsAndShowsTheMainWindow) {
    CommType w{hvLink};
    ui->expectMessage(kPortMessage);  // nothing on COM1
    ui->onModal();
    w.Command25->click();
    EXPECT_EQ(readExeFile("commsetup.ini"), "COM1\r\n9600\r\n01\r\n");
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmMain"));
    EXPECT_EQ(state.LinkType(), commLink::kLinkSerial);
}

// Only the baud rate is changed here, so the file also shows that untouched boxes are saved with
// their defaults.
TEST_F(StartWindow, ExitWritesTheSettingsAndEndsTheProgram) {
    CommType w{hvLink};
    w.baudCom->setCurrentText("38400");
    w.Close->click();
    EXPECT_EQ(readExeFile("commsetup.ini"), "COM1\r\n38400\r\n01\r\n");
    EXPECT_EQ(programEnds, 1);
}

// The link type changes to USB even though no device is found, and the serial settings are not
// written, not even as defaults.
TEST_F(StartWindow, UsbLeavesTheSettingsFileAlone) {
    CommType w{hvLink};
    ui->expectMessage("Error finding USB device.");
    w.Command1->click();
    EXPECT_FALSE(readExeFile("commsetup.ini").has_value());
    EXPECT_EQ(state.LinkType(), commLink::kLinkUsb);
}

// The file has to exist before the window is built, since the constructor reads it. Its lines are
// port, baud rate and address, each ended by CR LF.
TEST_F(StartWindow, LoadsTheSettingsFile) {
    writeExeFile("commsetup.ini", "COM12\r\n38400\r\n07\r\n");
    CommType w{hvLink};
    EXPECT_EQ(text(w.combo), "COM12");
    EXPECT_EQ(text(w.baudCom), "38400");
    EXPECT_EQ(text(w.DeviceIDCombo), "07");
}

// Each line is judged on its own: COM99 and xyz are replaced, while the valid 19200 between them
// is kept.
TEST_F(StartWindow, UnusableValuesInTheFileFallBackToTheDefaults) {
    writeExeFile("commsetup.ini", "COM99\r\n19200\r\nxyz\r\n");
    CommType w{hvLink};
    EXPECT_EQ(text(w.combo), "COM1");
    EXPECT_EQ(text(w.baudCom), "19200");
    EXPECT_EQ(text(w.DeviceIDCombo), "01");
}

TEST_F(StartWindow, AShortFileFillsTheMissingLinesWithDefaults) {
    writeExeFile("commsetup.ini", "COM4\r\n");
    CommType w{hvLink};
    EXPECT_EQ(text(w.combo), "COM4");
    EXPECT_EQ(text(w.baudCom), "9600");
    EXPECT_EQ(text(w.DeviceIDCombo), "01");
}

// The first two members are the texts put into the boxes, the last two what the link state must
// hold after the start.
struct TypedCase {
    const char* port;
    const char* address;
    int portNumber;
    const char* deviceAddress;
};
// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct. The two typed texts are enough to tell the cases apart.
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << printable::Quoted(c.port) << " " << printable::Quoted(c.address);
}

class TypedSettings : public StartWindow, public ::testing::WithParamInterface<TypedCase> {};

// The address "00" is not in the list, which starts at "01", so the case that keeps it relies on
// an editable box: on a fixed list Qt's setCurrentText ignores a text that matches no entry.
TEST_P(TypedSettings, AreCheckedBeforeTheLinkUsesThem) {
    CommType w{hvLink};
    w.combo->setCurrentText(GetParam().port);
    w.DeviceIDCombo->setCurrentText(GetParam().address);
    // No serial device is set up in these cases, so messages about the port are let through; only
    // the checked values matter here.
    ui->allowAnyMessages();
    ui->onModal();
    w.Command25->click();
    EXPECT_EQ(state.SerialPortNumber, GetParam().portNumber);
    EXPECT_EQ(state.DeviceAddress, GetParam().deviceAddress);
    // With value_or a missing file fails the comparison below instead of throwing or reading an
    // empty optional.
    const auto saved = readExeFile("commsetup.ini").value_or("");
    // The file gets the checked values, not the typed ones: for "COM16" with "1" it holds COM1,
    // 9600 and 01.
    EXPECT_EQ(saved, "COM" + std::to_string(GetParam().portNumber) + "\r\n9600\r\n" +
                         GetParam().deviceAddress + "\r\n");
}

// The port cases sit on the edge of the range: COM15 is kept and COM16 becomes 1, as do a missing
// number, a stray letter and an empty text.
INSTANTIATE_TEST_SUITE_P(Texts, TypedSettings,
                         ::testing::Values(TypedCase{"COM7", "02", 7, "02"},
                                           TypedCase{"COM12", "99", 12, "99"},
                                           TypedCase{"COM15", "00", 15, "00"},
                                           TypedCase{"COM", "01", 1, "01"}, TypedCase{"COM16", "1", 1, "01"},
                                           TypedCase{"COMX9", "ab", 1, "01"}, TypedCase{"", "", 1, "01"}));

TEST_F(StartWindow, Rs485ReachesThePolledMainWindow) {
    addSerialDevice(3, "05", 19200);
    CommType w{hvLink};
    // Index 2 is COM3, the port the simulated device was added to.
    w.combo->setCurrentIndex(2);
    w.baudCom->setCurrentText("19200");
    w.DeviceIDCombo->setCurrentText("05");
    bool linked = false;
    // The state is sampled while the main window is up, because the link is closed again by the
    // time click() returns.
    ui->onModal([&](QDialog&) { linked = state.Open(); });
    w.Command25->click();
    EXPECT_TRUE(linked);
    EXPECT_THAT(serialFrames(3), Contains("@05DN\r"));
    EXPECT_FALSE(state.Open());  // closed with the main window
    EXPECT_FALSE(portOpen(3));
}

TEST_F(StartWindow, Rs485AgainOpensANewMainWindowWithTheCurrentBoxes) {
    // Two devices share COM3 under different addresses, so the second start can succeed only if
    // the new address is really used.
    addSerialDevice(3, "05", 19200);
    addSerialDevice(3, "06", 19200);
    addSerialDevice(4, "07", 9600);
    CommType w{hvLink};
    std::vector<std::string> linked;
    // Runs inside each main window and notes port and address as "COM3@05", or "none" if the link
    // did not open.
    const auto record = [&](QDialog&) {
        linked.push_back(state.Open()
                             ? "COM" + std::to_string(state.SerialPortNumber) + "@" + state.DeviceAddress
                             : "none");
    };
    // One handler for each of the three starts below.
    ui->onModal(record).onModal(record).onModal(record);
    const auto start = [&](int portIndex, const char* baud, const char* address) {
        w.combo->setCurrentIndex(portIndex);
        w.baudCom->setCurrentText(baud);
        w.DeviceIDCombo->setCurrentText(address);
        w.Command25->click();
    };
    start(2, "19200", "05");
    start(2, "19200", "06");  // the same port, opened again after the first main window closed it
    start(3, "9600", "07");
    EXPECT_THAT(linked, ElementsAre("COM3@05", "COM3@06", "COM4@07"));
    // This frame comes from the device at address 06, so the second window did not go on polling
    // 05.
    EXPECT_THAT(serialFrames(3), Contains("@06DN\r"));
    // Each start overwrites the file, so the last one is what remains.
    EXPECT_EQ(readExeFile("commsetup.ini"), "COM4\r\n9600\r\n07\r\n");
    EXPECT_FALSE(portOpen(3));
    EXPECT_FALSE(portOpen(4));
}

}  // namespace
