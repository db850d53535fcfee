// The ZRN-NW model: the answers its console reads, the driver transfers, its program store, and the
// model served over TCP by zrnsim.
#include <gtest/gtest.h>

#include <array>

#include "platform/Netbridge.h"
#include "sim/InProcessNet.h"
#include "sim/NwDevice.h"
#include "tests/sim/SimProcess.h"

namespace {

// Checks the NW model at three levels: commands given straight to the device, the network library
// calls routed to it inside the process, and a separate zrnsim process reached over TCP. The
// direct tests cover reply forms, driver transfers that take time on the manual clock, and a
// program store that takes effect page by page. The two library tests open a handle, exchange
// zero-filled buffers and close it again.
struct NwFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::NwDevice> nw = std::make_shared<sim::NwDevice>(clock);
    std::string ask(const std::string& c) { return nw->command(c); }
};

TEST_F(NwFixture, AnswersInTheFormsTheConsoleReads) {
    // One device answers these in turn, so the order matters: a setting is followed by the query
    // that reads it back. DO1=1 and then DO2=1 give DO 1 and 3, as the outputs are bits. Variables
    // run from 1 to 100, so V 0 and V 101 are refused, mostly as other bad commands are, by a
    // question mark and the command.
    const std::pair<const char*, const char*> cases[] = {
        {"VER", "V220"},       {"ID", "ZRN-NW"},    {"IP", "192.168.1.50"},
        {"IP=10.0.0.7", "OK"}, {"IP", "10.0.0.7"},  {"IP=10.0.0", "?IP=10.0.0"},
        {"IP=", "?IP="},       {"HSPD", "1000"},    {"LSPD=500", "OK"},
        {"LSPD", "500"},       {"MST", "0"},        {"SLS", "0"},
        {"MM", "0"},           {"INC", "OK"},       {"MM", "1"},
        {"SCV=1", "OK"},       {"SCV", "1"},        {"DO1=1", "OK"},
        {"DO", "1"},           {"DO2=1", "OK"},     {"DO", "3"},
        {"EO", "1"},           {"EO=0", "OK"},      {"EO", "0"},
        {"LT=1", "OK"},        {"LTS", "1"},        {"ALM", "0"},
        {"SSPDM=7", "OK"},     {"SSPD2000", "OK"},  {"CLR", "OK"},
        {"CLRS", "OK"},        {"V 1", "0"},        {"V100=-5", "OK"},
        {"V 100", "-5"},       {"V 101", "?V 101"}, {"V 0", "?V 0"},
        {"SR0=0", "OK"},       {"SR1=0", "OK"},     {"SPC1", "0"},
        {"SASTAT0", "0"},      {"SLOAD=3", "OK"},   {"SLOAD", "3"},
        {"POL=1280", "OK"},    {"POL", "1280"},     {"TOC=250", "OK"},
        {"EDEC=2", "OK"},      {"EDEC", "2"},       {"SLR", "1"},
        {"STORE", "OK"},       {"DRVMS", "8"},      {"DRVMS=1", "?DRVMS=1"},
        {"DRVRC=150", "OK"},   {"DRVDP", "0"},      {"DRVFD", "0"},
        {"DRVCK=0", "OK"},     {"DRVTP", "31"},     {"DRVTP=40", "?DRVTP=40"},
        {"DN", "?DN"},         {"RT=1", "?RT"},   {"FOO", "?FOO"},
    };
    for (const auto& [command, reply] : cases)
        EXPECT_EQ(ask(command), reply) << command;
}

TEST_F(NwFixture, DriverTransferStatusIsZeroUntilDoneThenOneOrTwo) {
    // These are the values held by the driver itself. The controller keeps its own, here a
    // microstep of 8, until a read with RR has finished and brought over 256.
    sim::NwDevice::Driver own{256, 2000, 700, 20, 1};
    nw->setDriver(own);
    EXPECT_EQ(ask("R2"), "0");  // nothing read yet
    EXPECT_EQ(ask("RR"), "OK");
    // One millisecond short of the end, the status is still 0 and the controller's old value still
    // stands.
    clock->advance(sim::NwDevice::kDriverTransferMs - 1);
    EXPECT_EQ(ask("R2"), "0");
    EXPECT_EQ(ask("DRVMS"), "8");
    clock->advance(1);
    EXPECT_EQ(ask("R4"), "0");  // the transfer under way is a read
    EXPECT_EQ(ask("R2"), "1");
    EXPECT_EQ(ask("DRVMS"), "256");
    EXPECT_EQ(ask("DRVRC"), "2000");
    EXPECT_EQ(ask("DRVDP"), "1");

    ask("DRVMS=16");
    // RW goes the other way: the 16 set in the controller reaches the driver when the transfer
    // time is over, and R4 reports it.
    ask("RW");
    clock->advance(sim::NwDevice::kDriverTransferMs);
    EXPECT_EQ(ask("R4"), "1");
    EXPECT_EQ(nw->driver().microstep, 16);

    // The position check keeps the controller from the driver.
    ask("SL=1");
    ask("RR");
    clock->advance(sim::NwDevice::kDriverTransferMs);
    EXPECT_EQ(ask("R2"), "2");
    // Switched off again so that the next status of 2 comes from the failing driver and not from
    // the position check.
    ask("SL=0");

    nw->setDriverMode(sim::NwDevice::DriverMode::Failing);
    ask("RW");
    clock->advance(sim::NwDevice::kDriverTransferMs);
    EXPECT_EQ(ask("R4"), "2");
    nw->setDriverMode(sim::NwDevice::DriverMode::Stuck);
    ask("RR");
    clock->advance(60000);
    // A stuck transfer never reports an end, so a caller that waits for 1 or 2 needs a time limit
    // of its own.
    EXPECT_EQ(ask("R2"), "0");
}

TEST_F(NwFixture, StoreTakesPagesOf170UpTo7650LinesAndRunsThreadsFromIt) {
    EXPECT_EQ(ask("SR0=1"), "OK");
    EXPECT_EQ(ask("SASTAT0"), "4");  // nothing to run
    EXPECT_EQ(ask("SA0=PS1"), "OK");
    for (int n = 1; n < 169; ++n)
        ask("SA" + std::to_string(n) + "=");
    EXPECT_EQ(ask("SA0"), "");  // its page is not complete yet
    ask("SA169=");
    EXPECT_EQ(ask("SA0"), "PS1");
    EXPECT_EQ(ask("SA1"), "");
    EXPECT_EQ(ask("SA7649="), "OK");
    // 45 pages of 170 lines make 7650, so the last line number is 7649.
    EXPECT_EQ(ask("SA7650="), "?SA7650=");
    EXPECT_EQ(ask("SR1=1"), "OK");
    EXPECT_EQ(ask("SASTAT1"), "1");
}

TEST_F(NwFixture, InProcessLibraryReachesTheDeviceAtItsAddressAndPortOnly) {
    sim::InProcessNet net({{"127.0.0.1", 5001, nw}});
    // The address is right and the port is not, so the open gives -1; the attempt still appears in
    // the events below.
    EXPECT_EQ(platform::fnNetbridgeOpen(5002, "127.0.0.1"), -1);
    const std::int32_t h = platform::fnNetbridgeOpen(5001, "127.0.0.1");
    // Has to be fatal, since the handle is cast to an unsigned type below and -1 would become a
    // huge number.
    ASSERT_GT(h, 0);
    std::array<unsigned char, platform::kNetBufferSize> out{'I', 'D'}, in{};
    platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(h), out.data(), in.data());
    EXPECT_STREQ(reinterpret_cast<const char*>(in.data()), "ZRN-NW");
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(h));
    EXPECT_EQ(net.log().commandsIn(), std::vector<std::string>{"ID"});
    EXPECT_EQ(net.events(), (std::vector<std::string>{"open 127.0.0.1:5002 -> -1",
                                                      "open 127.0.0.1:5001 -> " + std::to_string(h),
                                                      "close " + std::to_string(h)}));
}

TEST(NwOverTcp, ZrnsimServesTheModelAndItsStoreOnTheLoopbackPort) {
    simtest::TempDir dir;
    simtest::SimProcess sim(
        {"--dir", dir.path(), "--nw", "0", "--firmware", "NW:219", "--nw-driver", "fail"});
    ASSERT_TRUE(sim.ready());
    const std::string where = sim.env("ZRN_TCP_NW");
    ASSERT_EQ(where.rfind("127.0.0.1:", 0), 0u) << where;
    const int port = std::stoi(where.substr(10));
    // The call takes a signed 16-bit port, so one above 32767 goes in as a negative number with
    // the same bits: 40000 becomes -25536.
    const std::int32_t h = platform::fnNetbridgeOpen(static_cast<std::int16_t>(port), "127.0.0.1");
    ASSERT_GT(h, 0);
    auto exchange = [&](const std::string& command) {
        std::array<unsigned char, platform::kNetBufferSize> out{}, in{};
        // The copy checks no length, so a command must be shorter than the buffer, which also
        // leaves a zero to end it.
        std::copy(command.begin(), command.end(), out.begin());
        platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(h), out.data(), in.data());
        return std::string(reinterpret_cast<const char*>(in.data()));
    };
    EXPECT_EQ(exchange("VER"), "V219");
    EXPECT_EQ(exchange("SA3"), "");
    EXPECT_EQ(exchange("SR1=0"), "OK");
    // OK tells just that the transfer was started, so it comes even with --nw-driver fail; the
    // outcome is not asked for here.
    EXPECT_EQ(exchange("RR"), "OK");
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(h));
}

}  // namespace
