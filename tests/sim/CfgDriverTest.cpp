/*
 * Plays the host's side of the configuration handshake edge by edge and checks how the driver
 * answers. A list of Edge values is the script: Handshake builds it, Apply plays it through
 * setLine, and WriteByte then clocks in the bytes of a record. The order matters, since bytes make
 * up a record once a write handshake has brought the driver to its data phase. Results are read
 * back through f(), stateName(), writes() and settings().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/CfgDriver.h"

namespace {

using sim::CfgDriver;

struct Edge {
    char line;
    int level;
};

void Apply(CfgDriver& d, const std::vector<Edge>& edges) {
    for (const Edge& e : edges)
        d.setLine(e.line, e.level);
}

// The host's side of the handshake up to the data phase, at the levels the driver expects.
std::vector<Edge> Handshake(bool write, bool pulse) {
    std::vector<Edge> e;
    auto add = [&e](std::initializer_list<Edge> edges) { e.insert(e.end(), edges); };
    if (pulse)
        add({{'P', 1}, {'P', 0}});
    add({{'E', 1}, {'E', 0}});                      // wake-up
    add({{'D', 0}, {'D', 1}});                      // sync
    add({{'E', 1}, {'D', 0}, {'D', 1}, {'E', 0}});  // setting up
    add({{'D', 0}, {'D', 1}, {'D', 0}, {'D', 1}});  // conditions 1 to 4
    add({{'D', 0}});                                // ready
    // The extra rise of D marks a write. For a read D stays at 0, so the D 0 in the row below
    // repeats the level it already has.
    if (write)
        add({{'D', 1}});
    add({{'E', 1}, {'D', 0}, {'E', 0}});  // 4-1, 4-2
    return e;
}

// Bits go lowest first and inverted on E, each with one pulse of D: 0x35 puts E at 0, 1, 0, 1, 0,
// 0, 1, 1.
void WriteByte(CfgDriver& d, int value) {
    for (int k = 0; k < 8; ++k) {
        d.setLine('E', (value >> k) & 1 ? 0 : 1);
        d.setLine('D', 1);
        d.setLine('D', 0);
    }
}

TEST(CfgDriver, HandshakeAnswersOnFAtEachCondition) {
    CfgDriver d(CfgDriver::Profile::Tdh, 14);
    std::vector<int> f;
    for (const Edge& e : Handshake(false, false)) {
        d.setLine(e.line, e.level);
        f.push_back(d.f());
    }
    EXPECT_EQ(d.stateName(), "data");
    // F: 1 after condition 1, 0, 1, 0, then 1 on arming and 0 at the start.
    EXPECT_EQ(f, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}));
}

TEST(CfgDriver, TdNeedsThePulseFirst) {
    CfgDriver d(CfgDriver::Profile::Td, 33);
    Apply(d, Handshake(false, false));
    EXPECT_EQ(d.stateName(), "idle");
    d.reset();
    Apply(d, Handshake(false, true));
    EXPECT_EQ(d.stateName(), "data");
}

TEST(CfgDriver, AStrayEdgeReturnsToIdleAndCountsThere) {
    CfgDriver d(CfgDriver::Profile::Tdh, 14);
    Apply(d, {{'E', 1}, {'E', 0}, {'D', 1}, {'E', 1}, {'D', 0}});  // H3
    d.setLine('E', 0);  // not expected in H3: idle, where E falling wakes the driver again
    EXPECT_EQ(d.stateName(), "sync");
    EXPECT_EQ(d.f(), 0);
}

TEST(CfgDriver, WriteCommitsAWholeRecordWithItsClosureOnly) {
    // Both records are logged in writes(), but 0x34 in byte 6 leaves the settings at the 3 a fresh
    // driver holds, while 0x35 lets the sent 2 through.
    for (int closure : {0x35, 0x34}) {
        CfgDriver d(CfgDriver::Profile::Td, 33);
        Apply(d, Handshake(true, true));
        std::vector<std::uint8_t> sent(41, 0);
        sent[0] = 2;
        sent[6] = static_cast<std::uint8_t>(closure);
        for (auto b : sent)
            WriteByte(d, b);
        ASSERT_EQ(d.writes().size(), 1u);
        EXPECT_EQ(d.writes()[0], sent);
        EXPECT_EQ(d.settings()[0], closure == 0x35 ? 2 : 3) << closure;
    }
    CfgDriver shortWrite(CfgDriver::Profile::Td, 33);
    Apply(shortWrite, Handshake(true, true));
    for (int i = 0; i < 40; ++i)
        WriteByte(shortWrite, 1);
    shortWrite.reset();
    EXPECT_TRUE(shortWrite.writes().empty());
    EXPECT_EQ(shortWrite.settings()[0], 3);
}

// The Td pairs 28/27 and 20/19 sit on either side of a change in length: 41 to 37 bytes, then 37
// to 7.
TEST(CfgDriver, RecordLengthByProfileAndVersion) {
    EXPECT_EQ(CfgDriver(CfgDriver::Profile::Tdh, 14).readRecord().size(), 42u);
    EXPECT_EQ(CfgDriver(CfgDriver::Profile::Td, 28).readRecord().size(), 41u);
    EXPECT_EQ(CfgDriver(CfgDriver::Profile::Td, 27).readRecord().size(), 37u);
    EXPECT_EQ(CfgDriver(CfgDriver::Profile::Td, 20).readRecord().size(), 37u);
    EXPECT_EQ(CfgDriver(CfgDriver::Profile::Td, 19).readRecord().size(), 7u);
}

}  // namespace
