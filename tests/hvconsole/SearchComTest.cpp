// The serial device search over the simulated ports.
#include <gmock/gmock.h>

#include "hvconsole/CommType.h"
#include "hvconsole/SearchCom.h"
#include "tests/hvconsole/Rig.h"

using ::testing::ElementsAre;

namespace {

class Search : public rig::Fixture {
protected:
    void SetUp() override {
        rig::Fixture::SetUp();
        start = std::make_unique<CommType>();
    }
    // Runs a search, ticking the window's timer until it unloads (or `inSearch` returns false).
    void run(QPushButton* button, std::function<bool(SearchCom&, int tick)> inSearch = {}) {
        ui->modalActions.push_back([this, inSearch](QDialog& w) {
            auto& search = dynamic_cast<SearchCom&>(w);
            for (ticks = 0; !search.Unloaded() && ticks < 5000; ++ticks) {
                if (inSearch && !inSearch(search, ticks)) break;
                search.StatusTimer_Timer();
            }
            openAfter = bus->openPorts();
            return 0;
        });
        button->click();
    }
    std::string text(QComboBox* box) const { return box->currentText().toStdString(); }

    std::unique_ptr<CommType> start;
    int ticks = 0;
    int openAfter = -1;
    const std::string kNotFound = "Device not found!  Please check wiring and power inputs";
};

TEST_F(Search, FindsTheDeviceAndFillsTheStartWindow) {
    for (int port : {1, 2, 4}) bus->addPort(port);
    bus->addDevice(3, "02", "19200");
    run(start->SearchZRN);
    EXPECT_THAT(ui->messages, ElementsAre("ZRN-HV Found on Port:3 Baud:19200 ID:02"));
    EXPECT_EQ(text(start->combo), "COM3");
    EXPECT_EQ(text(start->baudCom), "19200");
    EXPECT_EQ(text(start->DeviceIDCombo), "02");
    EXPECT_EQ(openAfter, 0);
}

TEST_F(Search, ProbesPortsRatesAndAddressesInOrder) {
    bus->addDevice(3, "02", "19200");
    run(start->SearchZRN);
    const auto frames = bus->frames();
    ASSERT_EQ(frames.size(), 9u + 2u);  // 01..09 at 9600, then 01 and 02 at 19200
    EXPECT_EQ(frames.front(), "@01DN\r");
    EXPECT_EQ(frames[8], "@09DN\r");
    EXPECT_EQ(frames.back(), "@02DN\r");
}

TEST_F(Search, SearchAllListsEveryDeviceAndLeavesTheBoxes) {
    bus->addDevice(3, "02", "19200");
    bus->addDevice(5, "07", "9600");
    run(start->SearchAllZRN);
    EXPECT_THAT(ui->messages,
                ElementsAre("Found on Com Port:3 Baud:19200 ID:02\r\nFound on Com Port:5 Baud:9600 ID:07\r\n"));
    EXPECT_EQ(text(start->combo), "COM1");
    EXPECT_EQ(openAfter, 0);
}

TEST_F(Search, NoPortAtAll) {
    run(start->SearchZRN);
    EXPECT_THAT(ui->messages, ElementsAre("No Port Available!", kNotFound));
    EXPECT_EQ(ticks, 16);
}

TEST_F(Search, NoPortForSearchAll) {
    run(start->SearchAllZRN);
    EXPECT_THAT(ui->messages, ElementsAre("No Port Available!", "No device found!"));
}

TEST_F(Search, ASilentPortTakesFiftyTicksAndAddressTwelveIsNeverProbed) {
    bus->addDevice(1, "12", "9600");
    run(start->SearchZRN);
    EXPECT_EQ(ticks, 15 + 1 + 50 + 14);
    EXPECT_THAT(ui->messages, ElementsAre(kNotFound));
    EXPECT_EQ(bus->frames().size(), 45u);
    EXPECT_EQ(openAfter, 0);
}

TEST_F(Search, CancelStopsOnTheNextTickAndClosesThePort) {
    bus->addDevice(2, "09", "115200");
    bool portWasOpen = false;
    run(start->SearchZRN, [&](SearchCom& s, int tick) {
        if (tick == 20) {  // probing COM2 at 9600
            portWasOpen = s.MSComm1.PortOpen();
            s.Cancel->click();
        }
        return true;
    });
    EXPECT_TRUE(portWasOpen);
    EXPECT_EQ(ticks, 21);
    EXPECT_EQ(openAfter, 0);
    EXPECT_THAT(ui->messages, ElementsAre(kNotFound));
}

TEST_F(Search, CancelOfSearchAllShowsWhatWasFound) {
    bus->addDevice(1, "03", "9600");
    bus->addDevice(2, "04", "9600");
    run(start->SearchAllZRN, [&](SearchCom& s, int tick) {
        if (tick == 70) s.Cancel->click();  // after COM1, during COM2
        return true;
    });
    EXPECT_THAT(ui->messages, ElementsAre("Found on Com Port:1 Baud:9600 ID:03\r\n"));
    EXPECT_EQ(openAfter, 0);
}

TEST_F(Search, APortThatVanishesIsSkipped) {
    bus->addDevice(1, "03", "9600");
    bus->addDevice(2, "04", "9600");
    bus->failWrites.insert(1);
    run(start->SearchZRN);
    EXPECT_THAT(ui->messages, ElementsAre("ZRN-HV Found on Port:2 Baud:9600 ID:04"));
    EXPECT_EQ(openAfter, 0);
}

}  // namespace
