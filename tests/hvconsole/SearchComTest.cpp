// The serial device search over simulated ports.
#include <gmock/gmock.h>

#include "common/windows/SearchCom.h"
#include "hvconsole/CommType.h"
#include "tests/hvconsole/Rig.h"

using ::testing::ElementsAre;
using ::testing::Truly;

namespace {

// Clicks a search button of the start window and drives the search window's timer by hand, so a
// test can act at an exact tick and count how many were needed.
class Search : public rig::Fixture {
  protected:
    Search() : start(std::make_unique<CommType>(hvLink)) {}
    // Runs a search, ticking the window's timer until it unloads; `inSearch` acts before each tick.
    void run(QPushButton* button, std::function<void(SearchCom&, int tick)> inSearch = {}) {
        // The handler runs while the click below is still in progress, so ticks and anyOpenAfter
        // are final when run returns.
        ui->onModal([this, inSearch](QDialog& w) {
            auto& search = dynamic_cast<SearchCom&>(w);
            // The cap of 5000 keeps a search that does not unload from hanging the test. The tick
            // in which the window unloads is counted too.
            for (ticks = 0; !search.Unloaded() && ticks < 5000; ++ticks) {
                if (inSearch)
                    inSearch(search, ticks);
                search.StatusTimer_Timer();
            }
            // Looked at while the search window still exists, so that its destruction cannot hide
            // a port the search left open.
            for (int port = 1; port <= 15; ++port)
                anyOpenAfter = anyOpenAfter || portOpen(port);
        });
        button->click();
    }
    std::string text(QComboBox* box) const { return box->currentText().toStdString(); }

    std::unique_ptr<CommType> start;
    int ticks = 0;
    bool anyOpenAfter = false;
    const std::string kNotFound = "Device not found!  Please check wiring and power inputs";
};

TEST_F(Search, FindsTheDeviceAndFillsTheStartWindow) {
    for (int port : {1, 2, 4})
        addPort(port);
    addSerialDevice(3, "02", 19200);
    ui->expectMessage("ZRN-HV Found on Port:3 Baud:19200 ID:02");
    run(start->SearchZRN);
    EXPECT_EQ(text(start->combo), "COM3");
    EXPECT_EQ(text(start->baudCom), "19200");
    EXPECT_EQ(text(start->DeviceIDCombo), "02");
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, ProbesRatesAndAddressesInOrder) {
    addSerialDevice(3, "02", 19200);
    ui->allowAnyMessages();
    run(start->SearchZRN);
    const auto frames = serialFrames(3);
    ASSERT_EQ(frames.size(), 9u + 2u);  // 01..09 at 9600, then 01 and 02 at 19200
    EXPECT_EQ(frames.front(), "@01DN\r");
    EXPECT_EQ(frames[8], "@09DN\r");
    EXPECT_EQ(frames.back(), "@02DN\r");
}

// The search goes on after the device on COM3 and also lists COM5. The start window keeps COM1,
// where the single search would have filled in what it found.
TEST_F(Search, SearchAllListsEveryDeviceAndLeavesTheBoxes) {
    addSerialDevice(3, "02", 19200);
    addSerialDevice(5, "07", 9600);
    ui->expectMessage("Found on Com Port:3 Baud:19200 ID:02\r\nFound on Com Port:5 Baud:9600 ID:07\r\n");
    run(start->SearchAllZRN);
    EXPECT_EQ(text(start->combo), "COM1");
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, NoPortAtAll) {
    ui->expectMessage("No Port Available!").expectMessage(kNotFound);
    run(start->SearchZRN);
    // One tick for each of the 15 ports and one more before the search ends.
    EXPECT_EQ(ticks, 16);
}

TEST_F(Search, NoTickRunsWhileItsMessageIsOpen) {
    // Set before each tick, so it points to the window by the time the message calls back. The
    // nested tick must do nothing: a further message from it would not fit the expected pair.
    SearchCom* open = nullptr;
    ui->expectMessage(Truly([&](const std::string& text) {
          open->StatusTimer_Timer();  // a tick arriving while the message is shown
          return text == "No Port Available!";
      }))
        .expectMessage(kNotFound);
    run(start->SearchZRN, [&](SearchCom& s, int) { open = &s; });
}

TEST_F(Search, NoPortForSearchAll) {
    ui->expectMessage("No Port Available!").expectMessage("No device found!");
    run(start->SearchAllZRN);
}

TEST_F(Search, ASilentPortTakesFiftyTicksAndAddressTwelveIsNeverProbed) {
    addSerialDevice(1, "12", 9600);
    ui->expectMessage(kNotFound);
    run(start->SearchZRN);
    // Looking for the 15 ports takes 15 ticks, one more follows, COM1 takes 50 and the 14 missing
    // ports one each: 80 in all. The 45 frames are addresses 01 to 09 at five rates, which leaves
    // one tick for each rate that sends nothing.
    EXPECT_EQ(ticks, 15 + 1 + 50 + 14);
    EXPECT_EQ(serialFrames(1).size(), 45u);
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, CancelStopsOnTheNextTickAndClosesThePort) {
    addSerialDevice(2, "09", 115200);
    bool portWasOpen = false;
    ui->expectMessage(kNotFound);
    run(start->SearchZRN, [&](SearchCom& s, int tick) {
        if (tick != 20)
            return;  // probing COM2 at 9600
        portWasOpen = s.MSComm1.PortOpen();
        s.Cancel->click();
    });
    EXPECT_TRUE(portWasOpen);
    // Ticks count from 0 and the cancel comes just before tick 20, so that same tick ends the
    // search and 21 have run.
    EXPECT_EQ(ticks, 21);
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, CancelOfSearchAllShowsWhatWasFound) {
    addSerialDevice(1, "03", 9600);
    addSerialDevice(2, "04", 9600);
    ui->expectMessage("Found on Com Port:1 Baud:9600 ID:03\r\n");
    run(start->SearchAllZRN, [&](SearchCom& s, int tick) {
        if (tick == 70)
            s.Cancel->click();  // after COM1, during COM2
    });
    EXPECT_FALSE(anyOpenAfter);
}

TEST_F(Search, APortThatVanishesIsSkipped) {
    addSerialDevice(1, "03", 9600);
    addSerialDevice(2, "04", 9600);
    ui->expectMessage("ZRN-HV Found on Port:2 Baud:9600 ID:04");
    run(start->SearchZRN, [&](SearchCom&, int tick) {
        // The 16 ticks from 0 to 15 come before the probing and tick 16 opens COM1, so the port is
        // lost after it was opened and not while ports are looked for.
        if (tick == 17)
            vanishPort(1);  // COM1 is open at 9600 now
    });
    EXPECT_FALSE(anyOpenAfter);
}

}  // namespace
