// The ZRN-TC-S start window: its settings file in the current folder and the connect.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/TextFile.h"
#include "tcsconsole/SelectComForm.h"
#include "tests/tcsconsole/TcsRig.h"

namespace {

// Each test puts bytes in the settings file, or leaves it absent, then builds the start window,
// which reads the file as it is constructed. The three boxes are compared as one string, port,
// baud and address. A click on Command25 opens the main window as a modal dialog, so the handler
// given to onModal must be registered before the click and copies out what is checked afterwards.
class TcsStart : public tcsrig::Fixture {
  protected:
    std::string settingsFile() const {
        return platform::readFile(folder.path() + "/zrn-t-485.ini").value_or("<none>");
    }
    void putSettings(const std::string& bytes) const {
        // A failed assertion returns from this helper only; the calling test runs on.
        ASSERT_TRUE(platform::writeFileAtomic(folder.path() + "/zrn-t-485.ini", bytes));
    }
    static std::string boxes(const SelectComForm& s) {
        return s.combo->currentText().toStdString() + " " + s.baudCom->currentText().toStdString() + " " +
               s.DeviceIDCombo->currentText().toStdString();
    }
};

TEST_F(TcsStart, ReadsTheSettingsFileOrFallsBackToItsDefaults) {
    // A bad port or rate leaves all three defaults. A missing or bad address still keeps the baud
    // but drops the port: COM2, 115200, 00 shows COM1 115200 01.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "COM1 9600 01"},
        {"COM12\r\n38400\r\n07\r\n", "COM12 38400 07"},
        {"COM3\r\n19200\r\n", "COM1 19200 01"},          // too short: the baud read stays
        {"COM16\r\n19200\r\n05\r\n", "COM1 9600 01"},    // no such port
        {"COM2\r\n14400\r\n05\r\n", "COM1 9600 01"},     // no such rate
        {"COM2\r\n115200\r\n00\r\n", "COM1 115200 01"},  // no such address
    };
    for (const auto& [file, shown] : cases) {
        // The case without a file has to come first, since nothing deletes the file between
        // rounds.
        if (file)
            putSettings(file);
        SelectComForm start;
        EXPECT_EQ(boxes(start), shown) << (file ? file : "no file");
    }
}

TEST_F(TcsStart, ASettingsFileThatIsNoRegularFileNeverBlocksTheStart) {
    const std::string path = folder.path() + "/zrn-t-485.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SelectComForm start;  // a read of the pipe would wait for a writer for ever
    EXPECT_EQ(boxes(start), "COM1 9600 01");
}

TEST_F(TcsStart, ConnectWritesTheFileFirstAndHandsTheSettingsOver) {
    addDevice("07", 9600);
    putSettings("COM1\r\n9600\r\n07\r\n");
    SelectComForm start;
    std::string fileWhileShown;
    int port = 0;
    std::string address;
    // The reference cast throws if the dialog shown is not the main window.
    ui->onModal([&](QDialog& w) {
        auto& main = dynamic_cast<MainControlForm&>(w);
        fileWhileShown = settingsFile();
        port = main.ComPortNumber;
        address = main.ComAddress;
        EXPECT_EQ(main.ComStatusDisplay->text(), "Communication OK");
    });
    start.baudCom->setCurrentText("9600");
    click(start.Command25);
    EXPECT_EQ(fileWhileShown, "COM1\r\n9600\r\n07\r\n");
    EXPECT_EQ(port, 1);
    EXPECT_EQ(address, "07");
    EXPECT_FALSE(portOpen(1));  // the main window closed its port
}

TEST_F(TcsStart, TwoDigitPortsAreNumberedByBothDigits) {
    SelectComForm start;
    start.combo->setCurrentText("COM12");
    int port = 0;
    ui->expectMessage(::testing::StartsWith("Communication port not available!"));
    ui->onModal([&](QDialog& w) { port = dynamic_cast<MainControlForm&>(w).ComPortNumber; });
    click(start.Command25);
    // Reading one digit of COM12 would give 1 or 2. The number is handed over even though the port
    // cannot be opened.
    EXPECT_EQ(port, 12);
}

TEST_F(TcsStart, CloseKeepsTheBoxesAndEndsTheProgram) {
    SelectComForm start;
    start.combo->setCurrentText("COM4");
    start.baudCom->setCurrentText("57600");
    start.DeviceIDCombo->setCurrentText("33");
    click(start.Close);
    EXPECT_EQ(settingsFile(), "COM4\r\n57600\r\n33\r\n");
    EXPECT_EQ(programEnds, 1);
    // A second window reads back what Close wrote.
    SelectComForm again;
    EXPECT_EQ(boxes(again), "COM4 57600 33");
}

}  // namespace
