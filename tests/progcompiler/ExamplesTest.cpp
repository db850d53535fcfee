// The first program examples/ holds for each console's model compiles for that model as its console asks,
// decompiles and compiles again to the same bytes, and, stored in the simulated device as a loader writes
// it, runs to its END.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ProgramRun.h"
#include "platform/TextFile.h"
#include "sim/GbDevice.h"
#include "sim/HvDevice.h"
#include "sim/NwDevice.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

using progtest::ProgramRun;

struct Example {
    const char* file;                 // in examples/
    std::vector<std::string> job;     // the compile job's lines after FIL:, as the console writes them
    std::function<std::unique_ptr<sim::HvDevice>(std::shared_ptr<sim::ManualClock>)> device;
    int pageLines;                    // the store takes a page when its last line is written
    std::vector<std::string> holds;   // compiled lines the program must have (its motion, delay, loop)
    std::vector<std::string> first;   // commands before the run, as a user might send them
    long long farthest;               // the largest position while it runs
    std::vector<std::pair<std::string, std::string>> after;  // commands and their replies at the end
};

template <class Device>
std::function<std::unique_ptr<sim::HvDevice>(std::shared_ptr<sim::ManualClock>)> make() {
    return [](std::shared_ptr<sim::ManualClock> clock) { return std::make_unique<Device>(clock); };
}

const Example kExamples[] = {
    {"Move.prg", {"MOD:ZRN-HV"}, make<sim::HvDevice>(), 1, {"&99$0", "&179$4000", "WX0", "DD100", "JM-11"}, {},
     4000, {{"PX", "0"}, {"V1", "10"}}},
    {"TclHome.prg", {"MOD:ZRN-TC-L", "VER:339"}, make<sim::TclDevice>(), sim::TclDevice::kPageLines,
     {"&84$2000", "&12$300", "&95$0", "WX0", "DD100", "JM-7"}, {"X-3000"}, 0,
     {{"PX", "0"}, {"V1", "10"}, {"HSPD", "2000"}, {"DEC", "300"}}},
    {"TcsCount.prg", {"MOD:ZRN-TC-S"}, make<sim::TcsDevice>(), sim::TcsDevice::kPageLines,
     {"DD100", "JM-11"}, {}, 0, {{"V1", "10"}, {"V2", "55"}}},
    {"GbHome.prg", {"MOD:ZRN-GB"}, make<sim::GbDevice>(), 1, {"&84$2000", "&95$0", "WX0", "DD100", "JM-7"},
     {"X-3000"}, 0, {{"PX", "0"}, {"V1", "10"}, {"HSPD", "2000"}}},
    {"NwCount.prg", {"MOD:ZRN-NW"}, make<sim::NwDevice>(), sim::NwDevice::kPageLines, {"DD100", "JM-11"}, {}, 0,
     {{"V1", "10"}, {"V2", "55"}}},
};

std::vector<std::string> compiledLines(const std::string& compiled) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = compiled.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(compiled.substr(at, end - at));
    return lines;
}

struct ExamplePrograms : ::testing::TestWithParam<Example> {
    ProgramRun p;
    std::string compiled;

    void runJob(const std::string& operation, const std::string& file) {
        std::vector<std::string> job = GetParam().job;
        job.insert(job.begin() + 1, {"OPE:" + operation, "FIL:" + file});
        p.writeJob(job);
        ASSERT_TRUE(p.run());
    }
    void compileExample() {
        const auto source = platform::readFile(std::string(ZRN_SOURCE_DIR "/examples/") + GetParam().file);
        ASSERT_TRUE(source.has_value()) << GetParam().file;
        p.write(GetParam().file, *source);
        ASSERT_NO_FATAL_FAILURE(runJob("COMPILE", GetParam().file));
        compiled = p.read("CompileOut.txt");
        ASSERT_EQ(compiled.find("Failed"), std::string::npos) << compiled;
    }
};

TEST_P(ExamplePrograms, CompilesForItsModelAndBackAgain) {
    ASSERT_NO_FATAL_FAILURE(compileExample());
    EXPECT_EQ(compiled.rfind("PS0\r\n", 0), 0u) << compiled;  // thread 0's program
    const auto lines = compiledLines(compiled);
    for (const std::string& line : GetParam().holds)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " in\n" << compiled;

    ASSERT_NO_FATAL_FAILURE(runJob("DECOMPILE", "CompileOut.txt"));
    ASSERT_NO_FATAL_FAILURE(runJob("COMPILE", "DecompileOut.prg"));
    EXPECT_EQ(p.read("CompileOut.txt"), compiled) << p.read("DecompileOut.prg");
}

// What the README promises a newcomer: the compiled example, downloaded and run on thread 0, ends at its
// END (Idle) with what it did.
TEST_P(ExamplePrograms, RunsOnTheSimulatedDeviceToItsEnd) {
    const Example& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(compileExample());
    auto clock = std::make_shared<sim::ManualClock>();
    const std::unique_ptr<sim::HvDevice> device = e.device(clock);
    auto say = [&device](const std::string& command) { return device->command(command); };
    for (const std::string& command : e.first)
        ASSERT_EQ(say(command), "OK") << command;
    clock->advance(20000);  // a move of the first commands has ended

    std::vector<std::string> lines = compiledLines(compiled);
    while (lines.size() % e.pageLines != 0)
        lines.emplace_back();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(say("SA" + std::to_string(i) + "=" + lines[i]), "OK") << lines[i];
    ASSERT_EQ(say("SR=1"), "OK");
    ASSERT_EQ(say("SASTAT"), "1") << "running";
    long long farthest = std::stoll(say("PX"));
    for (int ms = 0; ms < 600000 && say("SASTAT") == "1"; ms += 50) {
        clock->advance(50);
        farthest = std::max(farthest, std::stoll(say("PX")));
    }
    EXPECT_EQ(say("SASTAT"), "0") << "the program has ended, at line " << say("SPC");
    EXPECT_EQ(farthest, e.farthest);
    for (const auto& [command, reply] : e.after)
        EXPECT_EQ(say(command), reply) << command;
}

INSTANTIATE_TEST_SUITE_P(EachConsolesModel, ExamplePrograms, ::testing::ValuesIn(kExamples),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
