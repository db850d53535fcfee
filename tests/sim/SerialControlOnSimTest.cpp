// platform::SerialControl on the simulator: wired in-process to a bus, and on the pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/link/LinkState.h"
#include "platform/SerialControl.h"
#include "platform/Sleep.h"
#include "sim/FakeSleep.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "sim/Server.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace {

// The console's serial exchange: one frame out, then one character per read up to CR, giving up after
// more than `maxEmpty` empty reads in a row with a 1 ms wait after each. "<timeout>" when it gave up.
std::string exchange(platform::SerialControl& port, const std::string& frame, int maxEmpty = 100) {
    port.Output(frame);
    std::string reply;
    for (int empty = 0;;) {
        // An empty string means that no character has arrived yet, not that the reply has ended;
        // only a CR ends a reply.
        std::string c = port.Input();
        if (c.empty()) {
            // The count is tested before the wait. With maxEmpty = 100, the first 100 empty reads
            // each wait 1 ms and the 101st gives up at once, so a silent port costs 100 ms.
            if (++empty > maxEmpty)
                return reply + "<timeout>";
            platform::Sleep(1);
            continue;
        }
        // Each character restarts the count, so the limit bounds a gap in the reply and not its
        // total time.
        empty = 0;
        // The CR is dropped. Whatever follows it stays unread in the port and becomes the start of
        // the next exchange's reply.
        if (c == "\r")
            return reply;
        reply += c;
    }
}

// Simulated time stands still unless a test advances the clock or the code under test waits, since
// FakeSleep turns its waits into clock steps. Members are built in this order and destroyed in
// reverse, so the clock and bus must stay above the objects that refer to them.
struct InProcess : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> hv = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    sim::InProcessSerial wire{bus, 1};
    sim::FakeSleep sleep{*clock};

    InProcess() {
        bus.add(hv);
        // The second device has another baud rate, so a test can show that a device hears only
        // frames sent at its own.
        bus.add(std::make_shared<sim::HvDevice>(clock, "02", 38400));
    }
};

TEST_F(InProcess, TheReplyIsReadableRightAfterOutput) {
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_TRUE(wire.isOpen(1));
    port.Output("@01DN\r");
    std::string got;
    // This loop never waits and stops at the first empty read, so it gets the full reply only if
    // every character is there as soon as Output returns.
    for (std::string c; !(c = port.Input()).empty();)
        got += c;
    EXPECT_EQ(got, "HVQ01\r");
    EXPECT_EQ(bus.log().framesIn(), std::vector<std::string>{"@01DN\r"});
    port.setPortOpen(false);
    EXPECT_FALSE(wire.isOpen(1));
}

TEST_F(InProcess, BaudRateAddressAndBroadcast) {
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "38400");
    EXPECT_EQ(exchange(port, "@02DN\r"), "HVQ02");
    EXPECT_EQ(exchange(port, "@01DN\r"), "<timeout>") << "01 listens at 9600";
    // The settings change while the port stays open, and they count from the next frame on.
    port.setSettings("9600,N,8,1");
    EXPECT_EQ(exchange(port, "@01DN\r"), "HVQ01");
    // No device answers address 00, so a limit of 5 is enough: the sixth empty read gives up.
    EXPECT_EQ(exchange(port, "@00J+\r", 5), "<timeout>");
    clock->advance(100);
    // Asking the device object directly goes round the bus, so neither the baud rate nor the
    // address matters here.
    EXPECT_NE(hv->command("PX"), "0") << "the broadcast jog was obeyed";
}

TEST_F(InProcess, AJogMovesWithTheProgramsWaits) {
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    exchange(port, "@01J+\r");
    // This moves the simulated clock by 500 ms, which takes the jog past its acceleration.
    platform::Sleep(500);
    EXPECT_EQ(exchange(port, "@01MST\r"), "1") << "constant speed";
    EXPECT_GT(std::stoll(exchange(port, "@01PX\r")), 100);
}

TEST_F(InProcess, ADelayedReplyArrivesAfterTheWaits) {
    hv->faults().add(sim::parseFault("delay=50:VER:1"));
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_EQ(exchange(port, "@01VER\r"), "V226") << "within the 100 empty reads";
    hv->faults().add(sim::parseFault("delay=150:VER:1"));
    // The reply is due after 150 ms but the exchange gives up after 100, so the reply is still on
    // its way when the next command goes out.
    EXPECT_EQ(exchange(port, "@01VER\r"), "<timeout>");
    // Nothing matches replies to commands, so DN gets the answer to VER. About 50 ms of the delay
    // are left, well within 200 empty reads.
    EXPECT_EQ(exchange(port, "@01DN\r", 200), "V226") << "the late reply is read next";
    // The waits add up to about 50 + 100 + 50 ms over the three exchanges.
    EXPECT_GE(sleep.total(), 200);
}

TEST_F(InProcess, PortsAreOnlyOpenOnceAndUnwiredPortsDoNotExist) {
    platform::SerialControl first, second, other;
    commLink::SetUpPort(first, 1, "9600");
    EXPECT_THROW(commLink::SetUpPort(second, 1, "9600"), platform::ControlError);
    EXPECT_THROW(commLink::SetUpPort(other, 2, "9600"), platform::ControlError);
    first.setPortOpen(false);
    commLink::SetUpPort(second, 1, "9600");
    // Only successful opens count: the first port's and the second port's retry. The two that
    // threw are left out.
    EXPECT_EQ(wire.openCount(1), 2);
}

TEST_F(InProcess, ThePortVanishesMidRun) {
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_EQ(exchange(port, "@01PX\r"), "0");
    wire.vanish(1);
    EXPECT_THROW(port.Output("@01PX\r"), platform::ControlError);
    // Closing must work on a vanished port too, as the port has to be closed before it can be
    // opened again.
    port.setPortOpen(false);
    EXPECT_THROW(port.setPortOpen(true), platform::ControlError);
    wire.restore(1);
    // The port keeps its settings across the failed open, so no new SetUpPort is needed.
    port.setPortOpen(true);
    EXPECT_EQ(exchange(port, "@01PX\r"), "0");
}

TEST_F(InProcess, ThePortVanishesOnACommand) {
    hv->faults().add(sim::parseFault("vanish:SASTAT"));
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_THROW(exchange(port, "@01SASTAT\r"), platform::ControlError);
}

// The same exchanges through a real serial path: the bus on a pseudo-terminal named by ZRN_COM1.
struct OnPty : ::testing::Test {
    // This fixture runs in real time, so each "<timeout>" costs at least 100 ms. The server is
    // declared after the folder, clock, bus and device and is therefore destroyed before them.
    testsupport::TempFolder dir;
    std::shared_ptr<sim::SteadyClock> clock = std::make_shared<sim::SteadyClock>();
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> hv1 = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    sim::Server server;

    OnPty() {
        bus.add(hv1);
        bus.add(std::make_shared<sim::HvDevice>(clock, "02", 115200));
        server.addSerialPort(bus, dir.path() + "/COM1", "COM1");
        server.start();
        ::setenv("ZRN_COM1", (dir.path() + "/COM1").c_str(), 1);
    }
    // The variable belongs to the whole process and would otherwise still name this fixture's link
    // in later tests.
    ~OnPty() override { ::unsetenv("ZRN_COM1"); }
};

TEST_F(OnPty, SerialControlExchangesFramesWithTheBus) {
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_EQ(exchange(port, "@01DN\r"), "HVQ01");
    EXPECT_EQ(exchange(port, "@07DN\r"), "<timeout>") << "no device at 07";
    EXPECT_EQ(exchange(port, "@00RT=1\r"), "<timeout>") << "a broadcast is not answered";
    // The answer is the prefix "#01" followed by the position 0.
    EXPECT_EQ(exchange(port, "@01PX\r"), "#010") << "obeyed: replies carry the address";
    EXPECT_EQ(exchange(port, "@02DN\r"), "<timeout>") << "02 listens at 115200";
    port.setPortOpen(false);
    commLink::SetUpPort(port, 1, "115200");
    EXPECT_EQ(exchange(port, "@02DN\r"), "HVQ02");
    auto frames = bus.log().framesIn();
    EXPECT_EQ(frames.back(), "@02DN\r");
}

TEST_F(OnPty, AReplyWithLfLeavesTheLfForTheNextExchange) {
    hv1->faults().add(sim::parseFault("lf:VER:1"));
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_EQ(exchange(port, "@01VER\r"), "V226");
    // The first exchange stopped at the CR, so the LF behind it is the first character read here,
    // in front of the reply "0".
    EXPECT_EQ(exchange(port, "@01MM\r"), "\n0");
}

TEST_F(OnPty, ThePortVanishesMidRun) {
    hv1->faults().add(sim::parseFault("vanish:SASTAT"));
    platform::SerialControl port;
    commLink::SetUpPort(port, 1, "9600");
    EXPECT_EQ(exchange(port, "@01SPC\r"), "0");
    EXPECT_THROW(exchange(port, "@01SASTAT\r"), platform::ControlError);
    port.setPortOpen(false);
    EXPECT_THROW(port.setPortOpen(true), platform::ControlError) << "the link is gone";
}

}  // namespace
