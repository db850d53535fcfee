// The start window: the settings file on load, Connect and Exit, the link state Connect sets, and the
// serial search with this console's tag and texts.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "common/windows/ProgramEnd.h"
#include "platform/TextFile.h"
#include "tclconsole/SelectComForm.h"
#include "tests/tclconsole/TclRig.h"

namespace {

// Exercises the start window through its lists and buttons and checks what leaves it: the settings
// file, the link state given to the main window, and the end of the program. StartWindow swaps the
// last two for counters, so no main window opens and the test process lives on. Search and NoPorts
// build on it with different simulated ports, and tick the search dialog by hand inside a modal
// callback until it unloads.
std::string Text(QComboBox* box) {
    return box->currentText().toStdString();
}

struct StartWindow : tclrig::Fixture {
    StartWindow() : tclrig::Fixture(false) {
        // A global hook holding this fixture's address, which is why the destructor empties it.
        programEnd::setEndProgramHook([this] { ++ends; });
    }
    ~StartWindow() override { programEnd::setEndProgramHook({}); }
    std::unique_ptr<SelectComForm> open() {
        auto w = std::make_unique<SelectComForm>();
        w->ShowMainWindow = [this](QWidget*, const commLink::LinkState& start) {
            ++mainWindows;
            chosen = start;
        };
        return w;
    }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void writeFile(const std::string& bytes) { ASSERT_TRUE(platform::writeFileAtomic(settings(), bytes)); }
    std::string settings() const { return folder.exeFile("zrn-t-485.ini"); }
    int ends = 0, mainWindows = 0;
    commLink::LinkState chosen;  // the link the last main window was handed
};

TEST_F(StartWindow, SettingsFileOnLoad) {
    // Each line of the file is judged by itself. In the last row "COM 3" and the one-digit "7"
    // fall back to COM1 and 01 while 19200 is kept; in the row before, port 16, baud 4800 and
    // address 100 all fall back.
    struct Case {
        std::optional<std::string> file;
        const char *port, *baud, *address;
    } cases[] = {
        {std::nullopt, "COM1", "9600", "01"},
        {"COM12\r\n57600\r\n07\r\n", "COM12", "57600", "07"},
        {"COM15\r\n115200\r\n99\r\n", "COM15", "115200", "99"},
        {"COM3\r\n38400\r\n", "COM3", "38400", "01"},  // the address line missing
        {"COM16\r\n4800\r\n100\r\n", "COM1", "9600", "01"},
        {"COM 3\r\n19200\r\n7\r\n", "COM1", "19200", "01"},
    };
    for (const Case& c : cases) {
        // Removes the file of the row before, so a row without one really starts from nothing.
        std::remove(settings().c_str());
        if (c.file)
            writeFile(*c.file);
        auto w = open();
        EXPECT_EQ(Text(w->combo), c.port);
        EXPECT_EQ(Text(w->baudCom), c.baud);
        EXPECT_EQ(Text(w->DeviceIDCombo), c.address);
        // The counts stay at 15 and 99 in each row, so a value from the file that is not in a list
        // is not added to it.
        EXPECT_EQ(w->combo->count(), 15);
        EXPECT_EQ(w->DeviceIDCombo->count(), 99);
    }
}

// A settings file that is a FIFO would block the start for ever: it is not read, and not written.
TEST_F(StartWindow, ASettingsPathThatIsNoFileGivesTheDefaults) {
    std::remove(settings().c_str());
    ASSERT_EQ(::mkfifo(settings().c_str(), 0600), 0);
    auto w = open();
    EXPECT_EQ(Text(w->combo), "COM1");
    EXPECT_EQ(Text(w->baudCom), "9600");
    EXPECT_EQ(Text(w->DeviceIDCombo), "01");
    ui->expectMessage("The serial settings could not be written to " + settings());
    w->Connect->click();
    // A failed write costs only the message; Connect still goes on to the main window.
    EXPECT_EQ(mainWindows, 1);
    std::remove(settings().c_str());
}

TEST_F(StartWindow, ConnectWritesTheFileAndSetsTheLink) {
    writeFile("COM12\r\n57600\r\n07\r\n");
    auto w = open();
    EXPECT_EQ(w->Label2->text(), "Version 343");
    w->DeviceIDCombo->setCurrentText("09");
    w->Connect->click();
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(chosen.SerialPortNumber, 12);
    EXPECT_EQ(chosen.SerialBaud, "57600");
    EXPECT_EQ(chosen.DeviceAddress, "09");
    // All three lines are written again in the order port, baud, address, though only the address
    // was changed.
    EXPECT_EQ(platform::readFile(settings()), "COM12\r\n57600\r\n09\r\n");
    w->combo->setCurrentText("COM1");
    w->Connect->click();
    EXPECT_EQ(chosen.SerialPortNumber, 1);
}

TEST_F(StartWindow, ExitWritesAndEndsTheCloseBoxWritesNothing) {
    {
        auto w = open();
        w->baudCom->setCurrentText("19200");
        w->close();
    }
    EXPECT_FALSE(platform::fileExists(settings()));
    EXPECT_EQ(ends, 0);
    // With no file written by the first window, this one starts from the defaults, which is where
    // COM1 and 01 in the file below come from.
    auto w = open();
    w->baudCom->setCurrentText("19200");
    w->Close->click();
    EXPECT_EQ(platform::readFile(settings()), "COM1\r\n19200\r\n01\r\n");
    EXPECT_EQ(ends, 1);
}

struct Search : StartWindow {
    Search() { bus(1); }  // COM1 there, nothing on its line
    void run(QPushButton* button) {
        ui->onModal([this](QDialog& w) {
            auto& search = dynamic_cast<SearchCom&>(w);
            EXPECT_EQ(search.windowTitle(), "Search ZRN Device");
            // The tick limit ends the loop if a search never unloads, so the test fails instead of
            // hanging.
            for (int tick = 0; !search.Unloaded() && tick < 20000; ++tick)
                search.StatusTimer_Timer();
            // Looked at after the search has unloaded but before the click returns, over all the
            // ports in the window's list.
            for (int port = 1; port <= 15; ++port)
                anyOpenAfter = anyOpenAfter || portOpen(port);
        });
        button->click();
    }
    bool anyOpenAfter = false;
};

TEST_F(Search, FindsATcLAndFillsTheLists) {
    addDevice(3, "05", 38400);
    auto w = open();
    ui->expectMessage("ZRN-TC Found on Port:3 Baud:38400 ID:05");
    run(w->SearchZRN);
    EXPECT_EQ(Text(w->combo), "COM3");
    EXPECT_EQ(Text(w->baudCom), "38400");
    EXPECT_EQ(Text(w->DeviceIDCombo), "05");
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, SearchAllListsEachDeviceOnceAndNeverAddressTen) {
    auto twoLines = addDevice(3, "05", 38400);
    // The DN reply carries the device's answer twice in one go; the list must still name port 3
    // once.
    twoLines->faults().add(tclrig::MakeFault(sim::FaultKind::Garbage, "DN", "TCQ05\rTCQ05"));
    addDevice(1, "02", 9600);
    addDevice(4, "10", 9600);
    auto w = open();
    // Ordered by port, not by the order in which the devices were added; the device with address
    // 10 on port 4 does not appear.
    ui->expectMessage("Found on Com Port:1 Baud:9600 ID:02\r\nFound on Com Port:3 Baud:38400 ID:05\r\n");
    run(w->SearchAllZRN);
    EXPECT_EQ(Text(w->combo), "COM1");
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, CancelLeavesNoPortOpen) {
    addDevice(3, "05", 38400);
    auto w = open();
    // Starts as true, so the test also fails if the callback never runs.
    bool openAfter = true;
    ui->onModal([&](QDialog& d) {
        auto& search = dynamic_cast<SearchCom&>(d);
        for (int tick = 0; tick < 20; ++tick)  // into the probes of COM1
            search.StatusTimer_Timer();
        search.Cancel_Click();
        // The cancelled search is given one more tick before it is expected to have unloaded.
        search.StatusTimer_Timer();
        EXPECT_TRUE(search.Unloaded());
        openAfter = search.MSComm1.PortOpen() || portOpen(1) || portOpen(3);
    });
    // A cancelled search ends with the same message as one that found nothing.
    ui->expectMessage("Device not found!  Please check wiring and power inputs");
    w->SearchZRN->click();
    EXPECT_FALSE(openAfter);
}

TEST_F(Search, NoPortAndNothingFound) {
    auto w = open();
    ui->expectMessage("Device not found!  Please check wiring and power inputs");
    run(w->SearchZRN);
}

struct NoPorts : StartWindow {
    NoPorts() { bus(16); }  // simulated ports only, none of them searched
};

TEST_F(NoPorts, NoPortAvailable) {
    auto w = open();
    bool closedPorts = true;
    ui->onModal([&](QDialog& d) {
        auto& search = dynamic_cast<SearchCom&>(d);
        for (int tick = 0; !search.Unloaded() && tick < 100; ++tick)
            search.StatusTimer_Timer();
        closedPorts = !search.MSComm1.PortOpen();
    });
    // Two boxes in this order: the missing ports first, then the search-all's own closing text,
    // which differs from that of the single search.
    ui->expectMessage("No Port Available!").expectMessage("No device found!");
    w->SearchAllZRN->click();
    EXPECT_TRUE(closedPorts);
}

}  // namespace
