// The setup window's 12-line parameter file.
#include <gtest/gtest.h>

#include "gbconsole/SetupParameterFile.h"
#include "tests/support/FileLines.h"

namespace {

// Checks the parameter file's text form by formatting values, parsing the bytes and comparing the
// two. The tests start from this one set of valid values, then alter one line, the line ends or
// the length, and look at the parsed values or at the number of the refused line. A parse gives
// either values or a bad line, so a refused file yields nothing to apply.
gbSetupFile::Values Sample() {
    gbSetupFile::Values v;
    v.polarity = 37;
    v.doBoot = "2";
    v.eoBoot = "1";
    v.runOnBoot = 1;
    v.runOnBoot1 = 2;
    v.deviceNumber = "05";
    v.lca = "40";
    v.hca = "34";
    v.disableLimit = 0;
    v.runCurrent = "1500";
    v.idleCurrent = "300";
    v.idleCounter = "50";
    return v;
}

// The three check box states are written with a space on either side, as in " 1 "; the other lines
// are bare. The device number keeps its two digits, so 5 is "05".
TEST(SetupFile, WritesTwelveLinesAndReadsThemBack) {
    const std::string bytes = gbSetupFile::FormatParameterFile(Sample());
    EXPECT_EQ(bytes, "37\r\n2\r\n1\r\n 1 \r\n 2 \r\n05\r\n40\r\n34\r\n 0 \r\n1500\r\n300\r\n50\r\n");
    const auto parsed = gbSetupFile::ParseParameterFile(bytes);
    ASSERT_TRUE(parsed.values);
    EXPECT_EQ(*parsed.values, Sample());

    // An empty device number is a valid line, unlike "5" or "ab", which the next test has refused.
    gbSetupFile::Values none = Sample();
    none.deviceNumber = "";
    const auto again = gbSetupFile::ParseParameterFile(gbSetupFile::FormatParameterFile(none));
    ASSERT_TRUE(again.values) << "a file saved without a device number opens";
    EXPECT_EQ(again.values->deviceNumber, "");
}

TEST(SetupFile, ABadLineIsNamedAndNothingIsTaken) {
    const std::string good = gbSetupFile::FormatParameterFile(Sample());
    auto withLine = [&](int n, const std::string& text) { return testsupport::WithLine(good, n, text); };
    // The text with a zero byte needs its length of 4 given, or it would end at that byte.
    // "15\x01" and "00" are separate literals because a hex escape takes in every hex digit that
    // follows it.
    struct Case {
        std::string bytes;
        int badLine;
    } cases[] = {
        {withLine(6, "5"), 6},
        {withLine(1, std::string("3\0\t7", 4)), 1},
        {withLine(10,
                  "15\x01"
                  "00"),
         10},
        {withLine(6, "ab"), 6},
        {withLine(1, "x"), 1},
        {withLine(4, " 3 "), 4},
        {withLine(9, "-1"), 9},
        // A box's line that is no whole number.
        {withLine(7, "zz"), 7},
        {withLine(8, "text kept"), 8},
        {withLine(2, "1;HCA=5"), 2},
        {withLine(12, "99999999999"), 12},
        {"", 1},
    };
    for (const Case& c : cases) {
        const auto parsed = gbSetupFile::ParseParameterFile(c.bytes);
        EXPECT_FALSE(parsed.values) << c.badLine;
        EXPECT_EQ(parsed.badLine, c.badLine);
    }
}

TEST(SetupFile, AnyLineEndsAndAnOlderShorterFile) {
    const std::string crlf = gbSetupFile::FormatParameterFile(Sample());
    // Swaps each CR LF for the given end; the extra ++i steps over the line feed of the pair just
    // replaced.
    auto ends = [&](const std::string& end) {
        std::string bytes;
        for (std::size_t i = 0; i < crlf.size(); ++i) {
            if (crlf.compare(i, 2, "\r\n") == 0) {
                bytes += end;
                ++i;
            } else {
                bytes += crlf[i];
            }
        }
        return bytes;
    };
    for (const char* end : {"\n", "\r"}) {
        const auto parsed = gbSetupFile::ParseParameterFile(ends(end));
        ASSERT_TRUE(parsed.values);
        EXPECT_EQ(*parsed.values, Sample());
    }
    const auto older = gbSetupFile::ParseParameterFile(crlf.substr(0, crlf.rfind("50\r\n")));
    ASSERT_TRUE(older.values) << "11 good lines";
    EXPECT_EQ(older.values->lines, 11);
    EXPECT_EQ(older.values->idleCurrent, "300");
    // Dropping the final two bytes takes away only the last line's end, so twelve lines are still
    // found.
    const auto lastWithoutEnd = gbSetupFile::ParseParameterFile(crlf.substr(0, crlf.size() - 2));
    ASSERT_TRUE(lastWithoutEnd.values);
    EXPECT_EQ(lastWithoutEnd.values->lines, 12);
}

}  // namespace
