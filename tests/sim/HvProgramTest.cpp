// The program threads of the ZRN-HV family carry out the compiled lines of their store: moves, homes,
// waits, delays, variable writes, loops, calls and END, each model with its own instruction codes.
#include <gtest/gtest.h>

#include "sim/GbDevice.h"
#include "sim/HvDevice.h"
#include "sim/NwDevice.h"
#include "sim/ProgramCode.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

// Stores short compiled programs in simulated devices with SA commands, starts a thread with SR
// and steps a manual clock until SASTAT stops answering 1. The decoder is checked first, since a
// thread can run only lines that decode. Tables of programs then compare the final state, position
// and variables, first on one model and then on four others with their own instruction codes. The
// last tests look at threads in mid-run: pausing, resuming, stopping, delaying and waiting for the
// axis. Time passes only when a test advances the clock, so the order of starting, advancing and
// asking decides what is seen.
struct ProgramFixture : ::testing::Test {
    // Declared before hv because members are initialised in order and hv is built from this clock.
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::HvDevice hv{clock, "01", 9600};
    std::string ask(const std::string& c) { return hv.command(c); }

    // The index in the list becomes the line number in the store, so a counter read with SPC can
    // be compared with it directly. A refused line ends this helper but not the calling test,
    // because ASSERT_EQ returns only from the function it stands in, which must return void.
    void store(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(ask("SA" + std::to_string(i) + "=" + lines[i]), "OK") << lines[i];
    }
    // Runs the clock on until thread 0 has left "running" or the time is up; the ms it took.
    long long runUntilStopped(long long limitMs, int thread = 0) {
        const std::string state = "SASTAT" + std::to_string(thread);
        long long ms = 0;
        // The state is asked before each step, so a thread that has already stopped costs 0 ms. A
        // result that reaches the limit may mean the thread is still running, so callers check the
        // state afterwards.
        while (ms < limitMs && ask(state) == "1") {
            clock->advance(10);
            ms += 10;
        }
        return ms;
    }
};

TEST(ProgramCode, ReadsEachLineForm) {
    using K = sim::programCode::Line::Kind;
    struct Case {
        const char* text;
        K kind;
        // For a condition this is the jump distance after the $, while the digit after the letters
        // goes to code: JU4$-7 gives value -7 and code 4. An operation puts its number in both.
        long long value;
        int code;
    } cases[] = {
        {"&84$2000", K::Instruction, 2000, 0}, {"&179$-300", K::Instruction, -300, 0},
        {"VR12", K::Variable, 12, 0},          {"CV-5", K::Constant, -5, 0},
        {"AM", K::Assign, 0, 0},               {"OX3", K::Operation, 3, 3},
        {"DD100", K::Delay, 100, 0},           {"DV7", K::DelayVariable, 7, 0},
        {"WX0", K::WaitMotion, 0, 0},          {"JW2$2", K::Condition, 2, 2},
        {"JU4$-7", K::Condition, -7, 4},       {"JR11", K::Jump, 11, 0},
        {"JM-11", K::Jump, -11, 0},            {"JO3", K::Jump, 3, 0},
        {"EI0", K::Marker, 0, 0},              {"RP0", K::Marker, 0, 0},
        {"PS1", K::ProgramStart, 1, 0},        {"SS31", K::SubStart, 31, 0},
        {"GS4", K::Call, 4, 0},                {"SE", K::Return, 0, 0},
        {"XX", K::End, 0, 0},
    };
    for (const Case& c : cases) {
        const auto line = sim::programCode::Decode(c.text);
        // Has to be fatal, because the checks below dereference the optional.
        ASSERT_TRUE(line.has_value()) << c.text;
        EXPECT_EQ(line->kind, c.kind) << c.text;
        EXPECT_EQ(line->value, c.value) << c.text;
        EXPECT_EQ(line->code, c.code) << c.text;
    }
    // These fail for a missing part, a number that is not one, unknown letters or a code out of
    // range: &300 is refused although &247 is used below, and OX11 although OX10 is.
    for (const char* bad : {"", "&", "&84", "&300$1", "&84$x", "JW7$2", "JW2", "OX11", "VR", "QQ5", "000000"})
        EXPECT_FALSE(sim::programCode::Decode(bad).has_value()) << bad;
    EXPECT_EQ(sim::programCode::Decode("&84$1")->opcode, 84);
}

// Each program runs on thread 0 until it ends (or the time is up): its state, counter line, position and
// variables then.
TEST_F(ProgramFixture, RunsProgramsToTheirEnd) {
    // Operands come before the operation, the right-hand one first and the target last. In the
    // arithmetic case V1 becomes 6, CV4 VR1 VR2 OX3 puts 6 * 4 = 24 in V2, and CV1 VR2 VR2 OX2
    // then leaves 24 - 1 = 23. The division case therefore puts its zero first. OX10 works on the
    // second operand: ~5 is -6.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // 0 is a program that reached XX and 4 one that stopped on an error. What ran before the
        // error stays done: the program without XX still leaves V1 at 1.
        long long state;      // SASTAT0 at the end
        long long position;   // PX at the end
        long long v1, v2;     // V1 and V2 at the end
    } cases[] = {
        {"a move and its wait", {"PS0", "&84$5000", "&179$1500", "WX0", "XX"}, 0, 1500, 0, 0},
        {"relative moves",
         {"PS0", "&247$0", "&179$200", "WX0", "&179$300", "WX0", "&179$-100", "WX0", "XX"}, 0, 400, 0, 0},
        {"a move to a variable's value", {"PS0", "CV-700", "VR2", "AM", "&180$2", "WX0", "XX"}, 0, -700, 0, -700},
        {"home in the minus direction", {"PS0", "&179$800", "WX0", "&99$0", "WX0", "XX"}, 0, 0, 0, 0},
        {"position counter set", {"PS0", "&177$5000", "&176$0", "VR1", "AM", "XX"}, 0, 5000, 5000, 0},
        {"arithmetic", {"PS0", "CV6", "VR1", "AM", "CV4", "VR1", "VR2", "OX3", "CV1", "VR2", "VR2", "OX2", "XX"},
         0, 0, 6, 23},
        {"bitwise not", {"PS0", "CV0", "CV5", "VR1", "OX10", "XX"}, 0, 0, -6, 0},
        {"a WHILE loop counts to 10",
         {"PS0", "CV0", "VR1", "AM", "VR1", "CV10", "JW2$2", "JR6", "CV1", "VR1", "VR1", "OX1", "JM-6", "XX"},
         0, 0, 10, 0},
        {"IF takes its branch",
         {"PS0", "CV3", "VR1", "AM", "VR1", "CV3", "JI3$2", "JR5", "CV7", "VR2", "AM", "JO4", "CV9", "VR2", "AM",
          "EI0", "XX"},
         0, 0, 3, 7},
        {"IF takes the ELSE",
         {"PS0", "CV4", "VR1", "AM", "VR1", "CV3", "JI3$2", "JR5", "CV7", "VR2", "AM", "JO4", "CV9", "VR2", "AM",
          "EI0", "XX"},
         0, 0, 4, 9},
        {"REPEAT ... LOOPWHILE",
         {"PS0", "RP0", "CV1", "VR1", "VR1", "OX1", "VR1", "CV5", "JU2$-7", "XX"}, 0, 0, 5, 0},
        {"a subroutine call returns",
         {"PS0", "GS3", "CV2", "VR2", "AM", "XX", "SS3", "CV1", "VR1", "AM", "SE"}, 0, 0, 1, 2},
        {"a delay, then END", {"PS0", "DD200", "CV1", "VR1", "AM", "XX"}, 0, 0, 1, 0},
        {"a call to a missing subroutine errors", {"PS0", "GS7", "XX"}, 4, 0, 0, 0},
        {"running off the end errors", {"PS0", "CV1", "VR1", "AM"}, 4, 0, 1, 0},
        {"a line it cannot read errors", {"PS0", "000000", "XX"}, 4, 0, 0, 0},
        {"a division by zero errors", {"PS0", "CV0", "CV5", "VR1", "OX4", "XX"}, 4, 0, 0, 0},
        {"a setting the device refuses errors", {"PS0", "&84$-5", "XX"}, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case starts with its position and variables at 0, so no case
        // depends on the one before. The fixture's hv stays idle here.
        sim::HvDevice device{clock, "01", 9600};
        auto say = [&device](const std::string& command) { return device.command(command); };
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            ASSERT_EQ(say("SA" + std::to_string(i) + "=" + c.lines[i]), "OK");
        ASSERT_EQ(say("SR=1"), "OK");
        // The cap keeps a program that never ends from hanging the test; it then fails below with
        // state 1.
        for (int ms = 0; ms < 60000 && say("SASTAT0") == "1"; ms += 10)
            clock->advance(10);
        EXPECT_EQ(say("SASTAT0"), std::to_string(c.state));
        EXPECT_EQ(say("PX"), std::to_string(c.position));
        EXPECT_EQ(device.variable(1), c.v1);
        EXPECT_EQ(device.variable(2), c.v2);
    }
}

// The other models on their own codes: each program is downloaded as a loader writes it (page by page)
// and runs on thread 0 until it ends: its state, position and V1 then, and one more reply.
TEST(ModelPrograms, EachModelRunsItsOwnCodes) {
    enum class Model { Tcl, Tcs, Gb, Nw };
    struct Case {
        const char* name;
        Model model;
        // Each of these must answer OK. X-3000, for example, moves the axis away from 0 so that
        // the home in the plus direction has a distance to travel.
        std::vector<std::string> first;  // commands before the run
        std::vector<std::string> lines;
        long long state, position, v1;
        // The form of the counter query differs by model: the cases use "SPC 0" for TC-L, "SPC0"
        // for GB and either "SPC0" or "SPC" for NW.
        std::pair<std::string, std::string> asked;  // a command and its reply at the end
    };
    const std::vector<std::string> whileTo10 = {"PS0", "CV0", "VR1", "AM", "VR1", "CV10", "JW2$2", "JR6", "CV1",
                                                "VR1", "VR1", "OX1", "JM-6", "XX"};
    const std::vector<std::string> ifThree = {"PS0", "CV3", "VR1", "AM", "VR1", "CV3", "JI3$2", "JR5", "CV7",
                                              "VR2", "AM", "JO4", "CV9", "VR2", "AM", "EI0", "XX"};
    const Case cases[] = {
        {"TC-L: speed and a home in the plus direction", Model::Tcl, {"X-3000"},
         {"PS0", "&84$4000", "&95$0", "WX0", "XX"}, 0, 0, 0, {"HSPD", "4000"}},
        {"TC-L: its own DEC= and a speed read", Model::Tcl, {},
         {"PS0", "&12$450", "&83$0", "VR1", "AM", "XX"}, 0, 0, 1000, {"DEC", "450"}},
        {"TC-L: a WHILE loop", Model::Tcl, {}, whileTo10, 0, 0, 10, {"SPC 0", "13"}},
        {"TC-L: IF on a variable", Model::Tcl, {}, ifThree, 0, 0, 3, {"V2", "7"}},
        {"TC-L: the ZRN-HV's DEC= code is not its own", Model::Tcl, {}, {"PS0", "&35$450", "XX"}, 4, 0, 0,
         {"DEC", "300"}},
        {"TC-S: a wait on a move, a call", Model::Tcs, {"X2000"},
         {"PS0", "WX0", "GS2", "XX", "SS2", "CV1", "VR1", "AM", "SE"}, 0, 2000, 1, {"SPC", "3"}},
        {"TC-S: a REPEAT loop and a delay", Model::Tcs, {},
         {"PS0", "RP0", "CV1", "VR1", "VR1", "OX1", "VR1", "CV5", "JU2$-7", "DD300", "XX"}, 0, 0, 5,
         {"SASTAT", "0"}},
        {"TC-S: IF on a variable takes the ELSE", Model::Tcs, {"V1=4"},
         {"PS0", "VR1", "CV3", "JI3$2", "JR5", "CV7", "VR2", "AM", "JO4", "CV9", "VR2", "AM", "EI0", "XX"},
         0, 0, 4, {"V2", "9"}},
        {"TC-S: an instruction it has no code for", Model::Tcs, {}, {"PS0", "&84$2000", "XX"}, 4, 0, 0,
         {"HSPD", "1000"}},
        {"GB: speed from a variable and a home", Model::Gb, {"X-3000", "V1=2500"},
         {"PS0", "&85$1", "&95$0", "WX0", "XX"}, 0, 0, 2500, {"HSPD", "2500"}},
        {"GB: a WHILE loop", Model::Gb, {}, whileTo10, 0, 0, 10, {"SPC0", "13"}},
        {"GB: IF on a variable", Model::Gb, {}, ifThree, 0, 0, 3, {"V2", "7"}},
        {"GB: the ZRN-TC-L's DEC= code is not its own", Model::Gb, {}, {"PS0", "&12$450", "XX"}, 4, 0, 0,
         {"SPC0", "1"}},
        {"NW: a WHILE loop", Model::Nw, {}, whileTo10, 0, 0, 10, {"SPC0", "13"}},
        {"NW: a wait on a move, a call", Model::Nw, {"X2000"},
         {"PS0", "WX0", "GS2", "XX", "SS2", "CV1", "VR1", "AM", "SE"}, 0, 2000, 1, {"SPC", "3"}},
        {"NW: an instruction it has no code for", Model::Nw, {}, {"PS0", "&84$2000", "XX"}, 4, 0, 0,
         {"HSPD", "1000"}},
    };
    // One clock serves all the cases and is never set back, so later devices are created at a
    // later time than the first.
    const auto clock = std::make_shared<sim::ManualClock>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<sim::HvDevice> device;
        std::size_t pageLines = 85;
        // A model added to the enum needs its own case here, or device stays null and the first
        // command dereferences it.
        switch (c.model) {
            case Model::Tcl: device = std::make_unique<sim::TclDevice>(clock); break;
            case Model::Tcs: device = std::make_unique<sim::TcsDevice>(clock); break;
            case Model::Gb: device = std::make_unique<sim::GbDevice>(clock); break;
            case Model::Nw:
                device = std::make_unique<sim::NwDevice>(clock);
                pageLines = sim::NwDevice::kPageLines;
                break;
        }
        auto say = [&device](const std::string& command) { return device->command(command); };
        for (const std::string& command : c.first)
            ASSERT_EQ(say(command), "OK") << command;
        clock->advance(20000);  // a move of the first commands has ended
        for (std::size_t i = 0; i < pageLines; ++i)
            ASSERT_EQ(say("SA" + std::to_string(i) + "=" + (i < c.lines.size() ? c.lines[i] : "")), "OK");
        ASSERT_EQ(say("SR=1"), "OK");
        EXPECT_EQ(say("SASTAT"), "1") << "running";
        for (int ms = 0; ms < 60000 && say("SASTAT") == "1"; ms += 10)
            clock->advance(10);
        EXPECT_EQ(say("SASTAT"), std::to_string(c.state));
        EXPECT_EQ(say("PX"), std::to_string(c.position));
        EXPECT_EQ(say("V1"), std::to_string(c.v1));
        EXPECT_EQ(say(c.asked.first), c.asked.second) << c.asked.first;
    }
}

TEST_F(ProgramFixture, EachThreadRunsItsOwnProgramAndPausesAndStops) {
    store({"PS0", "DD100000", "XX", "PS1", "CV1", "VR2", "VR2", "OX1", "JM-4", "XX"});
    ASSERT_EQ(ask("SR1=1"), "OK");
    EXPECT_EQ(ask("SASTAT1"), "1");
    EXPECT_EQ(ask("SASTAT0"), "0");
    clock->advance(1000);
    const long long counted = std::stoll(ask("V2"));
    EXPECT_GT(counted, 0) << "thread 1 runs program 1";
    // SR takes 2 to pause, 3 to go on and 0 to stop. A pause keeps the counter and V2 as they are,
    // while a stop puts the counter back to 0.
    ask("SR1=2");
    EXPECT_EQ(ask("SASTAT1"), "2");
    const std::string pc = ask("SPC1");
    clock->advance(500);
    EXPECT_EQ(std::stoll(ask("V2")), counted) << "paused";
    EXPECT_EQ(ask("SPC1"), pc);
    ask("SR1=3");
    clock->advance(200);
    EXPECT_GT(std::stoll(ask("V2")), counted);
    ask("SR1=0");
    EXPECT_EQ(ask("SASTAT1"), "0");
    EXPECT_EQ(ask("SPC1"), "0");

    ASSERT_EQ(ask("SR0=1"), "OK");
    clock->advance(50);
    EXPECT_EQ(ask("SASTAT0"), "1") << "waits out its delay";
    EXPECT_EQ(ask("SPC0"), "1");
}

TEST_F(ProgramFixture, AThreadWithoutItsProgramErrors) {
    // The start command answers OK even when there is nothing to run. The error shows in SASTAT at
    // once, without advancing the clock.
    EXPECT_EQ(ask("SR=1"), "OK");
    EXPECT_EQ(ask("SASTAT"), "4") << "nothing stored";
    store({"PS0", "XX"});
    EXPECT_EQ(ask("SR1=1"), "OK");
    EXPECT_EQ(ask("SASTAT1"), "4") << "no program 1";
}

TEST_F(ProgramFixture, AWaitHoldsTheThreadWhileTheAxisMoves) {
    store({"PS0", "&84$1000", "&179$3000", "WX0", "CV1", "VR1", "AM", "XX"});
    ASSERT_EQ(ask("SR=1"), "OK");
    clock->advance(1000);
    EXPECT_EQ(ask("SASTAT0"), "1");
    EXPECT_EQ(ask("SPC0"), "3") << "at its wait";
    EXPECT_EQ(ask("V1"), "0");
    const long long tookMs = runUntilStopped(30000);
    // Reaching the 30000 ms limit would pass this check too; the state check after it proves that
    // the program ended.
    EXPECT_GT(tookMs, 500);
    EXPECT_EQ(ask("SASTAT0"), "0");
    EXPECT_EQ(ask("PX"), "3000");
    EXPECT_EQ(hv.variable(1), 1);
}

}  // namespace
