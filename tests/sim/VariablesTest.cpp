// The "V" command of the ZRN-HV family by each model's rules: its first and last variable, the longest
// number it reads, and whether a blank may stand before the number.
#include <gtest/gtest.h>

#include <functional>

#include "sim/GbDevice.h"
#include "sim/HvDevice.h"
#include "sim/NwDevice.h"
#include "sim/TclDevice.h"
#include "sim/TcsDevice.h"

namespace {

using Factory = std::function<std::shared_ptr<sim::HvDevice>(std::shared_ptr<sim::ManualClock>)>;

// Converts each model's shared pointer to one of the base type, so that rows for different models
// fit in one table.
template <typename Model>
Factory make() {
    return [](std::shared_ptr<sim::ManualClock> clock) { return std::make_shared<Model>(clock); };
}

TEST(Variables, EachModelReadsItsOwnNumbers) {
    // The exchanges of a row build on each other, so their order matters: in the HV row "V 1"
    // answers 4 only because "V1=4" came before it. A refused command comes back whole behind a
    // "?". Leading zeros probe the length limit apart from the range: TC-L takes "V00" but refuses
    // "V000", though both mean variable 0.
    struct Case {
        const char* model;
        Factory factory;
        std::vector<std::pair<const char*, const char*>> exchanges;
    } cases[] = {
        {"HV",
         make<sim::HvDevice>(),
         {{"V0", "?V0"},
          {"V1=4", "OK"},
          {"V 1", "4"},
          {"V0000000001", "4"},
          {"V00000000001", "?V00000000001"},
          {"V100", "0"},
          {"V101", "?V101"}}},
        {"NW",
         make<sim::NwDevice>(),
         {{"V 0", "?V 0"},
          {"V1=4", "OK"},
          {"V0001", "4"},
          {"V100=-5", "OK"},
          {"V 100", "-5"},
          {"V101", "?V101"}}},
        {"TC-L",
         make<sim::TclDevice>(),
         {{"V 0=3", "OK"}, {"V00", "3"}, {"V000", "?V000"}, {"V99", "0"}, {"V100", "?V100"}}},
        {"TC-S", make<sim::TcsDevice>(), {{"V 31=2", "OK"}, {"V31", "2"}, {"V32", "?V32"}}},
        {"GB",
         make<sim::GbDevice>(),
         {{"V0=6", "OK"}, {"V00", "6"}, {"V 0", "?V 0"}, {"V49", "0"}, {"V50", "?V50"}, {"V=1", "?V=1"}}},
    };
    for (const auto& c : cases) {
        // A new device for each row keeps one model's writes out of the next row's reads.
        auto device = c.factory(std::make_shared<sim::ManualClock>());
        for (const auto& [command, reply] : c.exchanges)
            EXPECT_EQ(device->command(command), reply) << c.model << " " << command;
    }
}

TEST(Variables, TheHooksReadTheVariableTheCommandWrote) {
    auto clock = std::make_shared<sim::ManualClock>();
    sim::NwDevice nw(clock);
    nw.command("V1=11");
    EXPECT_EQ(nw.variable(1), 11);
    // NW throws below its first variable, where GB below answers 0 for a number past its last.
    EXPECT_THROW(nw.variable(0), std::out_of_range);
    sim::GbDevice gb(clock);
    gb.command("V49=-3");
    EXPECT_EQ(gb.variable(49), -3);
    EXPECT_EQ(gb.variable(50), 0) << "outside the model reads 0";
    // Index 50 is one past GB's last variable, so reading V49 back as -3 shows that this write did
    // not spill onto its neighbour.
    gb.setVariable(50, 9);
    EXPECT_EQ(gb.command("V49"), "-3");
}

}  // namespace
