// The ZRN-HV model: replies in the forms the console parses, motion over time, I/O, programs, store.
#include <gtest/gtest.h>

#include "sim/HvDevice.h"

namespace {

// Time stands still until a test advances the clock, so each position and status below can be
// worked out exactly. The clock is declared before the device that takes it.
struct HvFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::HvDevice hv{clock, "07", 9600};
    std::string ask(const std::string& c) { return hv.command(c); }
    // A refused command makes stoll throw, because "?" is no number, so the test fails there
    // instead of comparing a wrong value.
    long long number(const std::string& c) { return std::stoll(ask(c)); }
};

// The rows run in order on one device and build on each other: INC and ABS show up as 1 and 0 in
// MM, and a DN that is taken changes the name read next. A refused value echoes the whole command.
// DI reads 63 at rest because its six inputs are active low.
TEST_F(HvFixture, AnswersIdentityAndSettingsInTheirForms) {
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"DN", "HVQ07"},
        {"VER", "V226"},
        {"HSPD", "1000"},
        {"HSPD=2500", "OK"},
        {"HSPD", "2500"},
        {"LSPD=10", "OK"},
        {"LSPD", "10"},
        {"ACC=50", "OK"},
        {"ACC", "50"},
        {"DEC=60", "OK"},
        {"DEC", "60"},
        {"SSPDM", "0"},
        {"SSPDM=7", "OK"},
        {"SSPDM", "7"},
        {"SSPDM=10", "?SSPDM=10"},
        {"EO", "1"},
        {"EO=0", "OK"},
        {"EO", "0"},
        {"EDIO", "0"},
        {"SCV=1", "OK"},
        {"SCV", "1"},
        {"MM", "0"},
        {"INC", "OK"},
        {"MM", "1"},
        {"ABS", "OK"},
        {"MM", "0"},
        {"LTS", "0"},
        {"SYNS", "0"},
        {"SYNC=3", "OK"},
        {"SYNP=1200", "OK"},
        {"SYNT=5", "OK"},
        {"SYNC=4", "?SYNC=4"},
        {"CLR", "OK"},
        {"STORE", "OK"},
        {"DN=HVQ12", "OK"},
        {"DN", "HVQ12"},
        {"DN=XYZ", "?DN=XYZ"},
        {"HSPD=abc", "?HSPD=abc"},
        {"FOO", "?FOO"},
        {"", "?"},
        {"PX", "0"},
        {"EX", "0"},
        {"DX", "0"},
        {"PS", "0"},
        {"MST", "0"},
        {"SLS", "0"},
        {"DI", "63"},
        {"DO", "0"},
        {"AI1", "0"},
        {"ALM", "0"},
        {"LTP", "0"},
        {"LTE", "0"},
        {"SASTAT", "0"},
        {"SPC1", "0"},
        {"ID", "ZRN-HV"},
        {"RT", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

TEST(HvBaud, TheBaudCodeIsTheRateTheDeviceRunsAt) {
    auto clock = std::make_shared<sim::ManualClock>();
    // The rate is fixed at construction, so each one needs its own device. The first pair spells
    // out the type for the rest of the list.
    for (auto [baud, code] : {std::pair{9600, "1"}, {19200, "2"}, {38400, "3"}, {57600, "4"}, {115200, "5"}})
        EXPECT_EQ(sim::HvDevice(clock, "01", baud).command("DB"), code) << baud;
}

// With the position check off SLS reads 12 even during a jog, which otherwise reads 5.
TEST_F(HvFixture, PosicheckOffAnswersNa) {
    hv.setPosicheck(false);
    ask("J+");
    EXPECT_EQ(ask("SLS"), "12");
}

TEST_F(HvFixture, FirmwareVersionIsThreeDigits) {
    hv.setFirmware(95);
    EXPECT_EQ(ask("VER"), "V095");
    hv.setFirmware(225);
    EXPECT_EQ(ask("VER"), "V225");
}

// The samples are placed around the 100 ms ramp: 20 ms is still on it and 220 ms is past it, both
// on starting and on stopping. The low three bits of MST tell the phase: 2 accelerating, 1 at
// constant speed, 4 decelerating.
TEST_F(HvFixture, JogMovesPositionAndStatusBitsFollowTheRamp) {
    ask("HSPD=1000");
    ask("LSPD=100");
    ask("ACC=100");  // 100 ms from low to high speed
    ask("DEC=100");
    EXPECT_EQ(ask("J+"), "OK");
    clock->advance(20);
    EXPECT_EQ(number("MST") & 7, 2) << "accelerating";
    EXPECT_EQ(number("SLS"), 5);
    clock->advance(200);
    EXPECT_EQ(number("MST") & 7, 1) << "constant speed";
    EXPECT_EQ(number("PS"), 1000);
    long long p1 = number("PX");
    clock->advance(1000);
    long long p2 = number("PX");
    // One second at 1000 pulses per second, with two pulses of slack.
    EXPECT_NEAR(p2 - p1, 1000, 2);
    EXPECT_EQ(number("EX"), p2);
    ask("STOP");
    clock->advance(20);
    EXPECT_EQ(number("MST") & 7, 4) << "decelerating";
    EXPECT_EQ(number("SLS"), 3);
    clock->advance(200);
    EXPECT_EQ(number("MST"), 0);
    EXPECT_EQ(number("PS"), 0);
    long long stopped = number("PX");
    clock->advance(500);
    EXPECT_EQ(number("PX"), stopped);
}

// The wait of 5000 ms outlasts each move, the longest being 1000 pulses at the default 1000 per
// second. From 1000 the incremental -300 ends on 700; the absolute -200 then ends on -200, where
// an incremental one would have ended on 500.
TEST_F(HvFixture, AbsoluteAndIncrementalMovesEndOnTheTarget) {
    EXPECT_EQ(ask("X1000"), "OK");
    clock->advance(5000);
    EXPECT_EQ(number("PX"), 1000);
    EXPECT_EQ(number("MST"), 0);
    ask("INC");
    ask("X-300");
    clock->advance(5000);
    EXPECT_EQ(number("PX"), 700);
    ask("ABS");
    ask("X -200");  // typed with a blank
    clock->advance(5000);
    EXPECT_EQ(number("PX"), -200);
    EXPECT_EQ(ask("X"), "?X");
}

TEST_F(HvFixture, OnTheFlyTargetAndSpeedWhileMoving) {
    EXPECT_EQ(ask("T500"), "?T500") << "no move under way";
    ask("X100000");
    clock->advance(500);
    EXPECT_EQ(ask("SSPD2000"), "OK");
    clock->advance(1000);
    EXPECT_EQ(number("PS"), 2000);
    // The new target is still ahead: at most 500 pulses in the first half second and 2000 in the
    // next second make 2500, short of 3000.
    EXPECT_EQ(ask("T3000"), "OK");
    clock->advance(5000);
    EXPECT_EQ(number("PX"), 3000);
}

// STOP ramps down, but ABORT leaves no travel: the position read straight after it is the final
// one, and no error bit is set.
TEST_F(HvFixture, AbortStopsAtOnce) {
    ask("J-");
    clock->advance(300);
    ask("ABORT");
    long long p = number("PX");
    clock->advance(300);
    EXPECT_EQ(number("PX"), p);
    EXPECT_EQ(number("MST"), 0);
}

// The two counters are set independently, and DX is PX minus EX: 1000 - 400 = 600.
TEST_F(HvFixture, CountersCanBeSetAndDeltaIsTheirDifference) {
    EXPECT_EQ(ask("PX=1000"), "OK");
    EXPECT_EQ(ask("EX=400"), "OK");
    EXPECT_EQ(number("PX"), 1000);
    EXPECT_EQ(number("EX"), 400);
    EXPECT_EQ(number("DX"), 600);
    EXPECT_EQ(ask("PX=x"), "?PX=x");
}

// SLS reads 6 during the search and 0 once it has ended. The axis comes to rest on the switch, so
// the home bit of MST stays on.
TEST_F(HvFixture, HomingStopsOnTheHomeSwitchAndZeroesTheCounters) {
    ask("HSPD=5000");
    ask("H-");
    clock->advance(20);
    EXPECT_EQ(number("SLS"), 6);
    clock->advance(5000);
    EXPECT_EQ(number("MST") & 8, 8) << "home input";
    EXPECT_EQ(number("PX"), 0);
    EXPECT_EQ(number("EX"), 0);
    EXPECT_EQ(number("SLS"), 0);
}

// The home switch where the machine has it: a home toward it stops there, one away from it runs into the
// limit beyond; a switch outside the limits is no machine.
TEST(HvHomeSwitch, AHomeFindsTheSwitchWhereItIsPlaced) {
    struct Case {
        long long fromStart;
        const char* home;
        long long status;  // "MST" once it has ended, without the index input
        long long position;
        int ms;  // it has ended by then
    };
    const Case cases[] = {
        {.fromStart = 4000, .home = "H+", .status = 8, .position = 0, .ms = 3000},
        {.fromStart = -2500, .home = "H-", .status = 8, .position = 0, .ms = 3000},
        {.fromStart = 4000, .home = "H-", .status = 16 | 64, .position = -102500, .ms = 60000},
    };
    for (const Case& c : cases) {
        auto clock = std::make_shared<sim::ManualClock>();
        sim::HvDevice hv{clock, "01", 9600};
        hv.placeHome(c.fromStart);
        ASSERT_EQ(hv.command("HSPD=2000"), "OK");
        ASSERT_EQ(hv.command(c.home), "OK");
        // The waits cover the travel at 2000 pulses per second: 4000 pulses take about 2 s of the
        // 3 s, and 102500 take about 51 s of the 60 s.
        clock->advance(c.ms);
        EXPECT_EQ(std::stoll(hv.command("MST")) & ~512, c.status) << c.fromStart << " " << c.home;
        EXPECT_EQ(std::stoll(hv.command("PX")), c.position) << c.fromStart << " " << c.home;
    }
    auto clock = std::make_shared<sim::ManualClock>();
    sim::HvDevice hv{clock, "01", 9600};
    // The bounds themselves are refused: 97450 throws while 97449 is accepted. On the other side
    // -102450 throws, though it is 50 pulses short of the -102500 where the third case stopped.
    for (long long outside : {97450LL, -102450LL, 200000LL})
        EXPECT_THROW(hv.placeHome(outside), std::invalid_argument) << outside;
    EXPECT_NO_THROW(hv.placeHome(97449));
}

// The axis must rest where the home input (8) and the index input (512) are both on, with the
// counter zeroed there.
TEST_F(HvFixture, IndexHomingEndsOnAnIndexPulse) {
    ask("ZH-");
    clock->advance(30000);
    EXPECT_EQ(number("SLS"), 0);
    EXPECT_EQ(number("MST") & (8 | 512), 8 | 512);
    EXPECT_EQ(number("PX"), 0);
}

TEST_F(HvFixture, RunningIntoALimitSetsTheLimitErrorUntilClear) {
    // High speed and a 1 ms ramp bring the limit within the 3 s below.
    ask("HSPD=100000");
    ask("ACC=1");
    ask("J+");
    clock->advance(3000);
    long long mst = number("MST");
    EXPECT_EQ(mst & 32, 32) << "+limit input";
    EXPECT_EQ(mst & 7, 0) << "stopped";
    EXPECT_EQ(mst & 128, 128) << "+limit error";
    EXPECT_EQ(number("SLS"), 11);
    // Two steps are needed for a clean status: the jog back takes the axis off the limit input,
    // which works while the error still stands, and CLR then removes the error.
    ask("J-");
    clock->advance(100);
    ask("ABORT");
    ask("CLR");
    EXPECT_EQ(number("MST") & ~512, 0) << "errors cleared, limit input off";
}

// Unlike a jog into the limit, this search expects it: the input bit 16 is on without the error
// bit 64, and the position is zeroed.
TEST_F(HvFixture, LimitHomingEndsAtTheLimitWithoutError) {
    ask("HSPD=100000");
    ask("L-");
    EXPECT_EQ(number("SLS"), 13);
    clock->advance(5000);
    EXPECT_EQ(number("MST") & ~512, 16) << "-limit input only";
    EXPECT_EQ(number("PX"), 0);
}

// Once EDIO is on, a write to an output gets a reply of its own and changes nothing. An output
// number that does not exist is still refused with the plain echo, so the number is judged first.
TEST_F(HvFixture, OutputsAreRefusedWhileDioIsEnabled) {
    EXPECT_EQ(ask("DO1=1"), "OK");
    EXPECT_EQ(ask("DO2=1"), "OK");
    EXPECT_EQ(ask("DO"), "3");
    EXPECT_EQ(ask("DO1=0"), "OK");
    EXPECT_EQ(ask("DO"), "2");
    ask("EDIO=1");
    EXPECT_EQ(ask("DO2=0"), "?DIO enabled");
    EXPECT_EQ(ask("DO"), "2");
    EXPECT_EQ(ask("DO3=1"), "?DO3=1");
}

TEST_F(HvFixture, InputsAreActiveLowAndAnalogAsSet) {
    // Input 1 active clears the lowest bit: 63 becomes 62.
    hv.setDigitalInputs(63 & ~1);
    hv.setAnalogInputs(1234, 56);
    hv.setAlarm(true);
    EXPECT_EQ(ask("DI"), "62");
    EXPECT_EQ(ask("AI1"), "1234");
    EXPECT_EQ(ask("AI2"), "56");
    EXPECT_EQ(ask("ALM"), "1");
}

// LTS goes from 0 (off) to 1 (armed) to 2 (captured). The capture needs a rising edge after
// arming, which is why the input is taken back to false before LT=1. LTP and LTE then hold what PX
// and EX were at the edge.
TEST_F(HvFixture, LatchArmsWaitsAndCapturesOnTheInput) {
    ask("PX=300");
    ask("EX=200");
    hv.setLatchInput(true);  // no edge while disarmed
    EXPECT_EQ(ask("LTS"), "0");
    hv.setLatchInput(false);
    EXPECT_EQ(ask("LT=1"), "OK");
    EXPECT_EQ(ask("LTS"), "1");
    hv.setLatchInput(true);
    EXPECT_EQ(number("MST") & 256, 256);
    EXPECT_EQ(ask("LTS"), "2");
    EXPECT_EQ(ask("LTP"), "300");
    EXPECT_EQ(ask("LTE"), "200");
    EXPECT_EQ(ask("LT=0"), "OK");
    EXPECT_EQ(ask("LTS"), "0");
}

// SYNO at position 0 leaves the output waiting, status 1. The move to 1000 passes 500 and turns it
// to 2, and SYNF takes it back to 0.
TEST_F(HvFixture, SyncOutputWaitsForItsPosition) {
    ask("SYNC=3");  // above
    ask("SYNP=500");
    ask("SYNO");
    EXPECT_EQ(ask("SYNS"), "1");
    ask("X1000");
    clock->advance(5000);
    EXPECT_EQ(ask("SYNS"), "2");
    ask("SYNF");
    EXPECT_EQ(ask("SYNS"), "0");
}

// Variables run from V1 to V100, and a refusal echoes the blank as it was typed.
TEST_F(HvFixture, VariablesWithOrWithoutBlank) {
    EXPECT_EQ(ask("V5=12"), "OK");
    EXPECT_EQ(ask("V 5"), "12");
    EXPECT_EQ(ask("V5"), "12");
    EXPECT_EQ(ask("V 100"), "0");
    EXPECT_EQ(ask("V 101"), "?V 101");
    EXPECT_EQ(ask("V0"), "?V0");
    EXPECT_EQ(ask("V100=-7"), "OK");
    EXPECT_EQ(ask("V100"), "-7");
}

TEST_F(HvFixture, ProgramStoreRoundTripsLinesAndClears) {
    const std::vector<std::string> lines = {"A1B2C3", "000000", "FFFFFF"};
    for (std::size_t n = 0; n < lines.size(); ++n) {
        EXPECT_EQ(ask("SA" + std::to_string(n) + "=" + lines[n]), "OK");
    }
    // A line of blanks reads back empty, just like one never written.
    ask("SA3=      ");  // the rest of the page is cleared with six blanks
    std::vector<std::string> read;
    for (int n = 0;; ++n) {
        std::string reply = ask("SA" + std::to_string(n));
        if (reply.empty())
            break;
        read.push_back(reply);
    }
    EXPECT_EQ(read, lines);
    ask("SA1=");  // erase
    EXPECT_EQ(ask("SA1"), "");
    EXPECT_EQ(ask("SA2"), "FFFFFF");
    EXPECT_EQ(ask("SA1785=ABCDEF"), "?SA1785=ABCDEF");
    EXPECT_EQ(ask("SA1785"), "");
    EXPECT_EQ(ask("SAX"), "?SAX");
}

// SR takes 0 to 3, so 4 is refused, and there is no thread 2.
TEST_F(HvFixture, ProgramThreadsAnswerOnlyTheirFourCommands) {
    EXPECT_EQ(ask("SR=4"), "?SR=4");
    EXPECT_EQ(ask("SR2=1"), "?SR2=1");
}

}  // namespace

// The rows again build on each other. A blank after the equals sign is accepted, SLR keeps its
// decimals, DB refuses 6 because the rate codes end at 5, and MPF0 takes 22 but not 23. HvFixture
// can be used outside the unnamed namespace, since that hides it from other source files and not
// from this one.
TEST_F(HvFixture, SetupSettingsKeepTheirValues) {
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"POL= 2562", "OK"},  {"POL", "2562"},
        {"SLOAD=3", "OK"},    {"SLOAD", "3"},
        {"DB=6", "?DB=6"},    {"SLR=0.25", "OK"},
        {"SLR", "0.25"},      {"SLR=a", "?SLR=a"},
        {"DOBOOT=5", "OK"},   {"DOBOOT", "5"},
        {"EOBOOT=1", "OK"},   {"EOBOOT", "1"},
        {"JL4=7", "OK"},      {"JL4", "7"},
        {"JO", "OK"},         {"SLT", "5"},
        {"DRVMS=500", "OK"},  {"DRVMS", "500"},
        {"MPA1=-1000", "OK"}, {"MPA1", "-1000"},
        {"MPF0=22", "OK"},    {"MPF0=23", "?MPF0=23"},
        {"MP04", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

TEST_F(HvFixture, DriverTransfersNeedTheirTimeAndAReachableDriver) {
    hv.setDriverSettings({16, 2000, 700, 30});
    EXPECT_EQ(ask("RR"), "OK");
    // A read takes 1500 ms, so R2 still says 0 at 1499 and turns to 1 one millisecond later. The
    // values read from the driver then show in DRVMS and DRVRC.
    clock->advance(1499);
    EXPECT_EQ(ask("R2"), "0");
    clock->advance(1);
    EXPECT_EQ(ask("R2"), "1");
    EXPECT_EQ(ask("DRVMS"), "16");
    EXPECT_EQ(ask("DRVRC"), "2000");

    // DRVIT changes the device's copy, and RW sends all four values: the three read earlier go
    // back unchanged beside the new 99.
    ask("DRVIT=99");
    ask("RW");
    EXPECT_EQ(ask("R2"), "0");  // a write is checked with R4
    clock->advance(2000);
    EXPECT_EQ(ask("R4"), "1");
    EXPECT_EQ(hv.driverSettings(), (sim::HvDevice::DriverSettings{16, 2000, 700, 99}));

    ask("SL=1");  // the driver is out of reach while the position check is on
    ask("RR");
    clock->advance(2000);
    EXPECT_EQ(ask("R2"), "0");
    ask("SL=0");
    // R4 was left at 1 by the write above, so a 0 here also shows that a new RW clears the old
    // result.
    hv.setDriverResponding(false);
    ask("RW");
    clock->advance(2000);
    EXPECT_EQ(ask("R4"), "0");
}
