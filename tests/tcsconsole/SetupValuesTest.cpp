// The ZRN-TC-S setup values: polarity rows and the 12-line parameter file.
#include <gtest/gtest.h>

#include "tcsconsole/SetupValues.h"
#include "tests/support/FileLines.h"

namespace {

using Rows = std::array<bool, tcsSetup::kPolarityRows>;

TEST(TcsPolarity, RowsAndWord) {
    EXPECT_EQ(tcsSetup::PolarityWord({false, false, false, false, false}), 0);
    EXPECT_EQ(tcsSetup::PolarityWord({true, true, true, true, true}), 31);
    EXPECT_EQ(tcsSetup::PolarityWord({false, true, false, false, true}), 18);
    EXPECT_EQ(tcsSetup::PolarityRows(5), (Rows{true, false, true, false, false}));
    EXPECT_EQ(tcsSetup::PolarityRows(32), Rows{});
    EXPECT_EQ(tcsSetup::PolarityRows(37), (Rows{true, false, true, false, false}));
}

tcsSetup::ParameterValues Example() {
    tcsSetup::ParameterValues v;
    v.polarity = 5;
    v.deviceId = "05";
    v.microstep = "16";
    v.runCurrent = "1000";
    v.idleCurrent = "500";
    v.baud = "38400";
    v.autostart = 1;
    v.lca = "0";
    v.hca = "100";
    return v;
}

const char* const kExample = "5\r\n05\r\n16\r\n1000\r\n500\r\n38400\r\n0\r\n0\r\n1\r\n0\r\n0\r\n100\r\n";

TEST(TcsParameterFile, WritesTheTwelveLinesAndReadsThemBack) {
    EXPECT_EQ(tcsSetup::FormatParameterFile(Example()), kExample);
    const auto parsed = tcsSetup::ParseParameterFile(kExample);
    ASSERT_TRUE(parsed.values);
    EXPECT_EQ(*parsed.values, Example());

    tcsSetup::ParameterValues empty;  // lists showing nothing, a greyed box
    empty.rt = 2;
    EXPECT_EQ(tcsSetup::ParseParameterFile(tcsSetup::FormatParameterFile(empty)).values, empty);
}

TEST(TcsParameterFile, TheFirstBadLineIsNamedAndNothingIsTaken) {
    auto withLine = [](int n, const std::string& text) { return testsupport::WithLine(kExample, n, text); };
    const std::pair<int, std::string> cases[] = {
        {1, "x"},   {2, "100"}, {3, "8"},  {4, "150"},  {5, "1600"},
        {6, "14400"}, {7, "3"}, {10, "-1"},
        // A control character inside a number makes its line bad.
        {1, "5\t12"}, {1, std::string("5\0" "12", 4)}, {7, "1\x7f"}, {12, "1\x01" "00"},
    };
    for (const auto& [line, text] : cases) {
        const auto parsed = tcsSetup::ParseParameterFile(withLine(line, text));
        EXPECT_FALSE(parsed.values) << line;
        EXPECT_EQ(parsed.badLine, line) << text;
    }
    EXPECT_TRUE(tcsSetup::ParseParameterFile(withLine(1, " 37 ")).values);  // blanks around a number
}

// A shorter file whose lines are all valid (an older program's) gives the lines it holds; a bad line
// in it is still named.
TEST(TcsParameterFile, AShortFileGivesTheLinesItHolds) {
    const auto three = tcsSetup::ParseParameterFile("5\r\n05\r\n16\r\n");
    ASSERT_TRUE(three.values);
    EXPECT_EQ(three.lines, 3);
    EXPECT_EQ(three.values->polarity, 5);
    EXPECT_EQ(three.values->microstep, "16");
    EXPECT_EQ(tcsSetup::ParseParameterFile(kExample).lines, 12);
    EXPECT_EQ(tcsSetup::ParseParameterFile("").lines, 0);
    // Lines ended by LF or CR alone read the same.
    for (const char* ends : {"\n", "\r"}) {
        std::string file = kExample;
        for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at))
            file.replace(at, 2, ends);
        const auto parsed = tcsSetup::ParseParameterFile(file);
        ASSERT_TRUE(parsed.values);
        EXPECT_EQ(parsed.lines, 12);
        EXPECT_EQ(*parsed.values, Example());
    }
    const auto bad = tcsSetup::ParseParameterFile("5\r\n05\r\n8\r\n");
    EXPECT_FALSE(bad.values);
    EXPECT_EQ(bad.badLine, 3);
}

}  // namespace
