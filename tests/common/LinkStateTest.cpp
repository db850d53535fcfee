// The serial port routines on a link state, against a port wired to a simulated bus.
#include <gtest/gtest.h>

#include "common/LinkState.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/Printable.h"

namespace {

class PortRoutines : public ::testing::Test {
  protected:
    PortRoutines() {
        link.LinkOpen = true;
        link.LinkType = commLink::kLinkSerial;
        link.SerialBaud = "19200";
        link.SerialPortNumber = 4;
        link.SerialPort = &port;
    }
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 4};
    platform::SerialControl port;
    commLink::LinkState link;
};

TEST_F(PortRoutines, ConfigurePortSetsThePortUpAndOpensIt) {
    port.setDTREnable(true);
    commLink::ConfigurePort(link);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "19200,N,8,1");
    EXPECT_EQ(port.CommPort(), 4);
    EXPECT_FALSE(port.DTREnable());
    EXPECT_EQ(port.RThreshold, 1);
    EXPECT_EQ(port.InputLen, 1);
}

TEST_F(PortRoutines, ConfigurePortOfAMissingPortFails) {
    link.SerialPortNumber = 5;
    EXPECT_THROW(commLink::ConfigurePort(link), platform::ControlError);
}

TEST_F(PortRoutines, OpenAndCloseHandThePortBackAndForth) {
    commLink::ConfigurePort(link);
    commLink::ClosePort(link);
    EXPECT_FALSE(wire.isOpen(4));
    commLink::ClosePort(link);  // already closed: nothing
    commLink::OpenPort(link);
    EXPECT_TRUE(wire.isOpen(4));
    EXPECT_NO_THROW(commLink::OpenPort(link));  // already open: stays open
    EXPECT_EQ(wire.openCount(4), 2);
}

struct IdleCase {
    bool linkOpen;
    int linkType;
};
void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << (c.linkOpen ? "open" : "closed") << ", link type " << c.linkType;
}

class PortRoutinesIdle : public PortRoutines, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(PortRoutinesIdle, DoNothingUnlessTheSerialLinkIsUsable) {
    commLink::ConfigurePort(link);
    link.LinkOpen = GetParam().linkOpen;
    link.LinkType = GetParam().linkType;
    commLink::ClosePort(link);
    EXPECT_TRUE(port.PortOpen());
    port.setPortOpen(false);
    commLink::OpenPort(link);
    EXPECT_FALSE(port.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(States, PortRoutinesIdle,
                         ::testing::Values(IdleCase{false, commLink::kLinkSerial},
                                           IdleCase{true, commLink::kLinkUsb}));

}  // namespace
