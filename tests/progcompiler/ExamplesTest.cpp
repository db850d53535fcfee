// The example program the README and the demo hand a newcomer compiles for its model, and its compiled
// program decompiles and compiles again to the same bytes.
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "platform/TextFile.h"
#include "sim/HvDevice.h"

namespace {

using progtest::ProgramRun;

// examples/Move.prg compiled for the ZRN-HV in the run's folder.
void compileMove(ProgramRun& p, std::string& compiled) {
    const auto source = platform::readFile(ZRN_SOURCE_DIR "/examples/Move.prg");
    ASSERT_TRUE(source.has_value());
    p.write("Move.prg", *source);
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Move.prg"});
    ASSERT_TRUE(p.run());
    compiled = p.read("CompileOut.txt");
}

TEST(ExamplePrograms, MoveCompilesForTheZrnHv) {
    ProgramRun p;
    std::string compiled;
    ASSERT_NO_FATAL_FAILURE(compileMove(p, compiled));
    EXPECT_EQ(compiled.find("Failed"), std::string::npos) << compiled;
    EXPECT_EQ(compiled.rfind("PS0\r\n", 0), 0u) << compiled;  // thread 0's program

    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run());
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:DecompileOut.prg"});
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"), compiled);
}

// What the README promises a newcomer: the compiled example, stored in a ZRN-HV and run, finds home, moves
// to 4000 and back ten times and ends.
TEST(ExamplePrograms, MoveRunsOnTheSimulatedZrnHvAndEnds) {
    ProgramRun p;
    std::string compiled;
    ASSERT_NO_FATAL_FAILURE(compileMove(p, compiled));

    auto clock = std::make_shared<sim::ManualClock>();
    sim::HvDevice hv{clock, "01", 9600};
    int index = 0;
    for (std::size_t at = 0, end; (end = compiled.find("\r\n", at)) != std::string::npos; at = end + 2) {
        if (end > at) {
            ASSERT_EQ(hv.command("SA" + std::to_string(index++) + "=" + compiled.substr(at, end - at)), "OK");
        }
    }
    ASSERT_EQ(hv.command("SR=1"), "OK");
    long long farthest = 0;
    for (int ms = 0; ms < 600000 && hv.command("SASTAT0") == "1"; ms += 50) {
        clock->advance(50);
        farthest = std::max(farthest, std::stoll(hv.command("PX")));
    }
    EXPECT_EQ(hv.command("SASTAT0"), "0") << "the program has ended";
    EXPECT_EQ(hv.command("PX"), "0");
    EXPECT_EQ(farthest, 4000);
    EXPECT_EQ(hv.command("V1"), "10");
}

}  // namespace
