// The first program examples/ holds for each console's model compiles for that model as its console asks,
// decompiles and compiles again to the same bytes, and, stored in the simulated device its demo starts
// (`scripts/demo.sh --devices PROGRAM`, the devices the demo serves) as a loader writes it, does from the device's start
// what the README says it does, in the time the README gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "ProgramRun.h"
#include "platform/TextFile.h"
#include "sim/GbDevice.h"
#include "sim/HvDevice.h"
#include "sim/NwDevice.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

using progtest::ProgramRun;

using MakeDevice =
    std::function<std::unique_ptr<sim::HvDevice>(std::shared_ptr<sim::ManualClock>, const std::string&, int)>;

struct Example {
    const char* program;       // the console whose demo copies it (scripts/demo.sh)
    const char* deviceOption;  // zrnsim's option that makes the console's device
    MakeDevice device;
    std::vector<std::string> job;    // the compile job's lines after FIL:, as the console writes them
    int pageLines;                   // the store takes a page when its last line is written
    std::vector<std::string> holds;  // compiled lines the program must have (its motion, delay, loop)
    int homeSeconds = 0;             // finds home by then: the home input met, no limit reached, position 0
    std::optional<long long> farthest = {};                  // a move's largest position while it runs
    int seconds = 0;                                         // it has ended by then (README's table)
    std::vector<std::pair<std::string, std::string>> after;  // commands and their replies at the end
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.program << "'s example";
}

template <class Device>
MakeDevice make() {
    return [](std::shared_ptr<sim::ManualClock> clock, const std::string& address, int baud) {
        return std::make_unique<Device>(clock, address, baud);
    };
}

const Example kExamples[] = {
    {.program = "hvconsole",
     .deviceOption = "--hv",
     .device = make<sim::HvDevice>(),
     .job = {"MOD:ZRN-HV"},
     .pageLines = 1,
     .holds = {"&99$0", "&179$4000", "WX0", "DD100", "JM-11"},
     .homeSeconds = 2,
     .farthest = 4000,
     .seconds = 50,
     .after = {{"PX", "0"}, {"V1", "10"}, {"SLS", "0"}}},
    {.program = "tclconsole",
     .deviceOption = "--tcl",
     .device = make<sim::TclDevice>(),
     .job = {"MOD:ZRN-TC-L", "VER:339"},
     .pageLines = sim::TclDevice::kPageLines,
     .holds = {"&84$2000", "&12$300", "&95$0", "WX0", "DD100", "JM-7"},
     .homeSeconds = 3,
     .seconds = 4,
     .after = {{"PX", "0"}, {"V1", "10"}, {"HSPD", "2000"}, {"DEC", "300"}, {"SLS", "0"}}},
    {.program = "tcsconsole",
     .deviceOption = "--tcs",
     .device = make<sim::TcsDevice>(),
     .job = {"MOD:ZRN-TC-S"},
     .pageLines = sim::TcsDevice::kPageLines,
     .holds = {"DD100", "JM-11"},
     .farthest = 0,
     .seconds = 3,
     .after = {{"PX", "0"}, {"V1", "10"}, {"V2", "55"}}},
    {.program = "gbconsole",
     .deviceOption = "--gb-usb",
     .device = [](std::shared_ptr<sim::ManualClock> clock, const std::string& address,
                  int) { return std::make_unique<sim::GbDevice>(clock, address); },
     .job = {"MOD:ZRN-GB"},
     .pageLines = 1,
     .holds = {"&84$2000", "&95$0", "WX0", "DD100", "JM-7"},
     .homeSeconds = 3,
     .seconds = 4,
     .after = {{"PX", "0"}, {"V1", "10"}, {"HSPD", "2000"}}},
    {.program = "nwconsole",
     .deviceOption = "--nw",
     .device = [](std::shared_ptr<sim::ManualClock> clock, const std::string&,
                  int) { return std::make_unique<sim::NwDevice>(clock); },
     .job = {"MOD:ZRN-NW"},
     .pageLines = sim::NwDevice::kPageLines,
     .holds = {"DD100", "JM-11"},
     .farthest = 0,
     .seconds = 3,
     .after = {{"V1", "10"}, {"V2", "55"}}},
};

// A program's demo as scripts/demo.sh serves it: the example's file and zrnsim's options.
struct Demo {
    std::string example;
    std::vector<std::pair<std::string, std::string>> options;  // option, value
};

Demo demoOf(const std::string& program) {
    const std::string command = "bash " ZRN_SOURCE_DIR "/scripts/demo.sh --devices " + program;
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen(command.c_str(), "r"), ::pclose);
    if (!out)
        throw std::runtime_error("cannot run " + command);
    std::string line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out.get()) != nullptr)
        line += buffer;
    std::istringstream words(line);
    Demo demo;
    if (!(words >> demo.example))
        throw std::runtime_error("scripts/demo.sh has no demo for " + program);
    for (std::string option, value; words >> option >> value;)
        demo.options.emplace_back(option, value);
    return demo;
}

std::string beforeColon(const std::string& text) {
    return text.substr(0, text.find(':'));
}

// The console's device as zrnsim makes it from the demo's options: the first device of the console's
// model, at its address and baud rate, with the firmware and home switch the options give it. An option
// that would make it otherwise and is not applied here fails the test.
std::unique_ptr<sim::HvDevice> demoDevice(const Example& e, const Demo& demo,
                                          std::shared_ptr<sim::ManualClock> clock) {
    std::string address;
    int baud = 9600;
    for (const auto& [option, value] : demo.options) {
        if (option != e.deviceOption || !address.empty())
            continue;
        address = option == std::string("--nw") ? "NW" : beforeColon(value);
        const std::size_t colon = value.find(':');
        if (option != std::string("--gb-usb") && colon != std::string::npos)
            baud = std::stoi(value.substr(colon + 1));
    }
    if (address.empty()) {
        ADD_FAILURE() << e.program << "'s demo serves no " << e.deviceOption << " device";
        return nullptr;
    }
    auto device = e.device(clock, address == "NW" ? "01" : address, baud);
    const std::vector<std::string> reach = {"--hv",     "--tcl", "--tcs",    "--gb-usb",
                                            "--hv-usb", "--nw",  "--product"};
    for (const auto& [option, value] : demo.options) {
        const std::string rest = value.substr(value.find(':') + 1);
        if (std::find(reach.begin(), reach.end(), option) != reach.end() || beforeColon(value) != address)
            continue;
        if (option == "--firmware")
            device->setFirmware(std::stoi(rest));
        else if (option == "--home")
            device->placeHome(std::stoi(rest));
        else
            ADD_FAILURE() << e.program << "'s demo gives " << option << " " << value << ", not applied here";
    }
    return device;
}

std::vector<std::string> compiledLines(const std::string& compiled) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = compiled.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(compiled.substr(at, end - at));
    return lines;
}

struct ExamplePrograms : ::testing::TestWithParam<Example> {
    ProgramRun p;
    Demo demo = demoOf(GetParam().program);
    std::string compiled;

    void runJob(const std::string& operation, const std::string& file) {
        std::vector<std::string> job = GetParam().job;
        job.insert(job.begin() + 1, {"OPE:" + operation, "FIL:" + file});
        p.writeJob(job);
        ASSERT_TRUE(p.run());
    }
    void compileExample() {
        const auto source = platform::readFile(ZRN_SOURCE_DIR "/examples/" + demo.example);
        ASSERT_TRUE(source.has_value()) << demo.example;
        p.write(demo.example, *source);
        ASSERT_NO_FATAL_FAILURE(runJob("COMPILE", demo.example));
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

// What the README promises a newcomer: the compiled example, downloaded into the device as its demo
// starts it (no command before) and run on thread 0, does what the README's table says and ends at its
// END (Idle) in the time it gives.
TEST_P(ExamplePrograms, DoesWhatTheReadmeSaysFromTheDemosStart) {
    const Example& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(compileExample());
    auto clock = std::make_shared<sim::ManualClock>();
    const std::unique_ptr<sim::HvDevice> device = demoDevice(e, demo, clock);
    ASSERT_TRUE(device);
    auto say = [&device](const std::string& command) { return device->command(command); };

    std::vector<std::string> lines = compiledLines(compiled);
    while (lines.size() % e.pageLines != 0)
        lines.emplace_back();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(say("SA" + std::to_string(i) + "=" + lines[i]), "OK") << lines[i];
    ASSERT_EQ(say("SR=1"), "OK");
    ASSERT_EQ(say("SASTAT"), "1") << "running";
    // The motor status bits: 0 to 2 the motion, 3 the home input, 4 to 7 the limits and their errors.
    constexpr long long kMoving = 7, kHome = 8, kLimits = 16 | 32 | 64 | 128;
    long long farthest = std::stoll(say("PX"));
    long long statusSeen = 0;
    int ms = 0, homeMs = -1;
    for (; ms < 600000 && say("SASTAT") == "1"; ms += 50) {
        clock->advance(50);
        farthest = std::max(farthest, std::stoll(say("PX")));
        statusSeen |= std::stoll(say("MST"));
        if (homeMs < 0 && (statusSeen & kHome) != 0)
            homeMs = ms + 50;
    }
    EXPECT_EQ(say("SASTAT"), "0") << "the program has ended, at line " << say("SPC");
    EXPECT_LE(ms, e.seconds * 1000) << "ms until its end";
    if (e.farthest) {
        EXPECT_EQ(farthest, *e.farthest);
    }
    const long long status = std::stoll(say("MST"));
    EXPECT_EQ(status & kMoving, 0) << "the motion has ended: " << status;
    EXPECT_EQ(statusSeen & kLimits, 0) << "no limit reached: " << statusSeen;
    if (e.homeSeconds > 0) {
        EXPECT_GE(homeMs, 0) << "the home input was met: " << statusSeen;
        EXPECT_LE(homeMs, e.homeSeconds * 1000) << "ms until home";
        EXPECT_NE(status & kHome, 0) << "the motor stands at home: " << status;
    }
    for (const auto& [command, reply] : e.after)
        EXPECT_EQ(say(command), reply) << command;
}

INSTANTIATE_TEST_SUITE_P(EachConsolesModel, ExamplePrograms, ::testing::ValuesIn(kExamples),
                         [](const auto& info) {
                             // By the example's name; the fixture reports a demo line missing.
                             try {
                                 const std::string name = demoOf(info.param.program).example;
                                 return name.substr(0, name.find('.'));
                             } catch (const std::exception&) {
                                 return std::string(info.param.program);
                             }
                         });

}  // namespace
