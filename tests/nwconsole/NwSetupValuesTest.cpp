// The setup window's values: polarity words, upload and download lists, the 22-line parameter file.
#include <gtest/gtest.h>

#include "common/core/SetupLists.h"
#include "nwconsole/NwSetupValues.h"
#include "tests/support/FileLines.h"

namespace {

using nwSetup::Polarity;

// Checks that setup values survive conversion to a polarity word, a list of download commands and
// the parameter file. Make builds a Polarity from its high groups and encoder factor, and Sample
// fills the values the file tests use. Those tests format Sample, then replace a line, change the
// line ends or cut the text short, and parse the result over a second SetupValues that supplies
// what the text leaves out.
Polarity Make(std::initializer_list<int> highGroups, int encoder) {
    Polarity p;
    for (int g : highGroups)
        p.high[static_cast<std::size_t>(g)] = true;
    p.encoder = encoder;
    return p;
}

// Groups: 0 Dir, 1 Limit, 2 Home, 3 Latch, 4 Z, 5 Output, 6 Input, 7 SA Err, 8 Enable.
TEST(NwPolarity, DeviceAndFileWords) {
    struct Case {
        Polarity p;
        std::int32_t device, file;
    };
    // The two words agree up to 128 and differ above it. The device word has no encoder bit for
    // x1, 256 for x2 and 512 for x4, while the file word uses 256, 512 and 1024, which moves the
    // groups from Output up one bit higher. Output with x2 is therefore 1024 + 256 = 1280 for the
    // device and 2048 + 512 = 2560 in the file.
    const Case cases[] = {
        {Make({}, 1), 0, 256},
        {Make({5}, 1), 1024, 2304},
        {Make({5}, 2), 1280, 2560},
        {Make({}, 4), 512, 1024},
        {Make({0, 1, 2, 3, 4, 5, 6, 7, 8}, 4), 2 + 16 + 32 + 64 + 128 + 512 + 1024 + 2048 + 4096 + 8192,
         2 + 16 + 32 + 64 + 128 + 1024 + 2048 + 4096 + 8192 + 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nwSetup::DeviceWord(c.p), c.device);
        EXPECT_EQ(nwSetup::FileWord(c.p), c.file);
        EXPECT_EQ(nwSetup::FromDeviceWord(c.device), c.p) << c.device;
        // The fallback's encoder 2 must lose to the encoder bit in the word, which the x1 and x4
        // cases would reveal.
        EXPECT_EQ(nwSetup::FromFileWord(c.file, Make({}, 2)), c.p) << c.file;
    }
    EXPECT_EQ(nwSetup::FromDeviceWord(768).encoder, 4);              // both encoder bits: x4
    EXPECT_EQ(nwSetup::FromFileWord(2, Make({}, 4)), Make({0}, 4));  // no encoder bit: kept
}

TEST(NwSetupLists, DownloadOfDefaults) {
    EXPECT_EQ(nwSetup::DownloadCommands(nwSetup::SetupValues{}),
              (std::vector<std::string>{"SLOAD=0", "SL=0", "SLT=1", "SLE=1", "SLA=1", "SLR=1", "IP=", "POL=0",
                                        "TOC=0", "DOBOOT=0", "EOBOOT=0", "EDEC=0", "RZ=0", "IERR=0", "LCA=0",
                                        "HCA=0"}));
    nwSetup::SetupValues v;
    v.runOnBoot2 = 1;
    v.posicheckEnable = 1;
    v.enaDec = 2;
    v.polarity = Make({5}, 2);
    const auto c = nwSetup::DownloadCommands(v);
    // runOnBoot is still at its default here, so the 2 comes from runOnBoot2 alone.
    EXPECT_EQ(c[0], "SLOAD=2");
    EXPECT_EQ(c[1], "SL=1");
    // POL carries the device word; the file word for the same polarity would be 2560.
    EXPECT_EQ(c[7], "POL=1280");
    EXPECT_EQ(c[11], "EDEC=2");
    EXPECT_EQ(setupLists::MicrostepItems().size(), 499u);
    EXPECT_EQ(setupLists::CurrentItems().back(), "3000");
}

nwSetup::SetupValues Sample() {
    nwSetup::SetupValues v;
    v.polarity = Make({0, 5, 8}, 2);
    v.posicheckEnable = 1;
    v.ratio = "2.5";
    v.maxAttempt = "3";
    v.tolRange = "10";
    v.errorRange = "2000";
    v.microstep = "256";
    v.runCurrent = "1500";
    v.idleCurrent = "700";
    v.idleTime = "20";
    v.direct = "1";
    v.runOnBoot = 1;
    v.ipAddr = "192.168.1.60";
    v.runOnBoot2 = 0;
    v.enaDec = 1;
    v.doBoot = "3";
    v.eoBoot = "1";
    v.watchdog = "250";
    v.rz = 1;
    v.ierr = 0;
    v.lca = "100";
    v.hca = "900";
    return v;
}

TEST(NwParameterFile, TwentyTwoLinesRoundTrip) {
    const std::string bytes = nwSetup::FormatParameterFile(Sample());
    EXPECT_EQ(bytes,
              "18946\r\n 1 \r\n2.5\r\n3\r\n10\r\n2000\r\n256\r\n1500\r\n700\r\n20\r\n1\r\n 1 \r\n"
              "192.168.1.60\r\n 0 \r\n 1 \r\n3\r\n1\r\n250\r\n 1 \r\n 0 \r\n100\r\n900\r\n");
    const auto parsed = nwSetup::ParseParameterFile(bytes, nwSetup::SetupValues{});
    ASSERT_TRUE(parsed.values);
    EXPECT_EQ(*parsed.values, Sample());
}

TEST(NwParameterFile, ABadLineIsNamedAndNothingIsTaken) {
    const std::string good = nwSetup::FormatParameterFile(Sample());
    struct Case {
        int line;  // 1-based, the line replaced
        std::string text;
    };
    // The literals with control characters are split on purpose: joined, \012 would be read as one
    // octal escape and \x7f6 as one hex escape. The explicit length 4 keeps the zero byte, where a
    // plain literal would end.
    const Case cases[] = {
        {1, "abc"}, {2, " 3 "}, {7, "1"}, {8, "150"}, {9, ""}, {10, "101"}, {11, "2"}, {15, " 3 "}, {20, "x"},
        // A control character inside a number.
        {3, "5\t12"}, {21, std::string("5\0" "12", 4)}, {1, "25\x7f" "6"},
    };
    for (const Case& c : cases) {
        const auto r =
            nwSetup::ParseParameterFile(testsupport::WithLine(good, c.line, c.text), nwSetup::SetupValues{});
        EXPECT_FALSE(r.values) << c.line;
        EXPECT_EQ(r.badLine, c.line) << c.text;
    }
    // Lines that end at CR alone or LF alone read the same.
    const std::string crOnly = testsupport::WithoutLf(good);
    EXPECT_EQ(nwSetup::ParseParameterFile(crOnly, nwSetup::SetupValues{}).values, Sample());
    std::string lfOnly = good;
    // Each pass removes the CR of the first pair left, so the loop ends once no CR LF remains.
    for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;)
        lfOnly.erase(at, 1);
    EXPECT_EQ(nwSetup::ParseParameterFile(lfOnly, nwSetup::SetupValues{}).values, Sample());
}

// A file that ends early with every line valid (an older program's) sets the lines it holds and
// leaves the rest as they were; a bad line in it is still named.
TEST(NwParameterFile, AShortFileSetsTheLinesItHolds) {
    const nwSetup::SetupValues sample = Sample();
    const auto all = testsupport::Lines(nwSetup::FormatParameterFile(sample));
    const nwSetup::SetupValues before;
    for (std::size_t held : {0u, 12u, 21u}) {
        auto lines = all;
        lines.resize(held);
        const auto r = nwSetup::ParseParameterFile(testsupport::JoinLines(lines), before);
        ASSERT_TRUE(r.values) << held;
        // Line 12 is Auto Run 0, line 13 the address, line 21 LCA, line 22 HCA.
        EXPECT_EQ(r.values->runOnBoot, held >= 12 ? sample.runOnBoot : before.runOnBoot) << held;
        EXPECT_EQ(r.values->ipAddr, held >= 13 ? sample.ipAddr : before.ipAddr) << held;
        EXPECT_EQ(r.values->lca, held >= 21 ? sample.lca : before.lca) << held;
        EXPECT_EQ(r.values->hca, before.hca) << held;
    }
    auto bad = all;
    bad.resize(12);
    bad[9] = "101";
    const auto r = nwSetup::ParseParameterFile(testsupport::JoinLines(bad), before);
    EXPECT_FALSE(r.values);
    EXPECT_EQ(r.badLine, 10);
}

}  // namespace
