// The loader-only models' program store: pages reach the store when complete, text and six-byte lines.
#include <gtest/gtest.h>

#include "sim/Clock.h"
#include "sim/StoreDevice.h"

namespace {

// Writes program lines to simulated loader-only devices with SA commands and checks when they can
// be read back. A written line waits in a page buffer until the last line of its page arrives,
// except on the KVX-44, which stores each record at once. Each device gets its own clock, and as
// no test advances it, the results depend on the commands alone. A refused command comes back with
// "?" in front.
std::shared_ptr<sim::ManualClock> clock() {
    return std::make_shared<sim::ManualClock>();
}

TEST(StoreDevice, PageReachesTheStoreWhenItsLastLineIsWritten) {
    sim::StoreDevice kvx(clock(), "KVX-43");
    EXPECT_EQ(kvx.command("SA0=&12$3000"), "OK");
    EXPECT_EQ(kvx.command("SA0"), "");  // still in the page buffer
    // Pages have 85 lines, 0 to 84. This fills 1 to 83, so the page still lacks its last line.
    for (int n = 1; n < 84; ++n)
        kvx.command("SA" + std::to_string(n) + "=      ");
    EXPECT_TRUE(kvx.storedLines().empty());
    kvx.command("SA84=      ");
    EXPECT_EQ(kvx.command("SA0"), "&12$3000");
    EXPECT_EQ(kvx.command("SA1"), "");
    // All 85 lines were written, but on this model the blank ones read back empty and are not
    // counted.
    EXPECT_EQ(kvx.storedLines().size(), 1u);
}

TEST(StoreDevice, TheKvx44TakesEachRecordAsItComes) {
    sim::StoreDevice kvx44(clock(), "KVX-44");
    // The explicit length 6 is needed because the record holds zero bytes, where a plain C string
    // would end.
    EXPECT_EQ(kvx44.command("SA0=" + std::string("\x13\x01\x00\x00\x00\x00", 6)), "OK");
    EXPECT_EQ(kvx44.storedLines().size(), 1u);
    sim::StoreDevice kvx44f(clock(), "KVX-44F");
    kvx44f.command("SA0=" + std::string("\x13\x01\x00\x00\x00\x00", 6));
    EXPECT_TRUE(kvx44f.storedLines().empty());  // its page fill completes the page
}

TEST(StoreDevice, ModelsAndPages) {
    struct Case {
        const char* model;
        int page;
        long long capacity;
        std::string product;
    };
    const Case cases[] = {
        {"KVX-42", 170, 1700, "KVX-42 QMA01"},     {"KVX-44F", 85, 1785, "KVX-44F QMA01"},
        {"KVX-44T", 85, 8388608, "KVX-44T QMA01"}, {"XRL-E1", 85, 1785, "XRL-E1 QLC01"},
        {"KVX-21", 85, 1785, "KVX-21 QMC01"},
    };
    for (const Case& c : cases) {
        sim::StoreDevice d(clock(), c.model);
        EXPECT_EQ(d.pageSize(), c.page) << c.model;
        // The capacity need not be whole pages: 1785 is 21 pages of 85, but 8388608 is no multiple
        // of 85.
        EXPECT_EQ(d.capacity(), c.capacity) << c.model;
        EXPECT_EQ(d.productString(), c.product) << c.model;
    }
    EXPECT_FALSE(sim::StoreDevice::knows("ZRN-HV"));
}

TEST(StoreDevice, RecordLinesKeepEveryByte) {
    sim::StoreDevice kvx(clock(), "KVX-44F");
    const std::string record("&\x0c\0\r\0\xff", 6);
    kvx.command("SA0=" + record);
    for (int n = 1; n < 85; ++n)
        kvx.command("SA" + std::to_string(n) + "=      ");
    EXPECT_EQ(kvx.command("SA0"), record);
    // Here the six blanks are kept as a record, unlike on the KVX-43, where such a line reads back
    // empty.
    EXPECT_EQ(kvx.command("SA1"), "      ");
    EXPECT_EQ(kvx.command("SA500"), "      ");      // never written
    EXPECT_EQ(kvx.command("SA1=ABC"), "?SA1=ABC");  // a record is six bytes
}

TEST(StoreDevice, CapacityBoundsWrites) {
    // The last argument caps the store at 170 lines, so 169 is the highest line that can be
    // written.
    sim::StoreDevice kvx(clock(), "KVX-43", "01", 9600, 170);
    EXPECT_EQ(kvx.command("SA169=      "), "OK");
    EXPECT_EQ(kvx.command("SA170=      "), "?SA170=      ");
    EXPECT_EQ(kvx.command("SA170"), "");
}

}  // namespace
