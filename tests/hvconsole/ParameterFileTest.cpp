#include <gtest/gtest.h>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "hvconsole/ParameterFile.h"
#include "tests/support/FileLines.h"

namespace {

parameterFile::Values sample() {
    parameterFile::Values v;
    v.polarity = 290;
    v.baud = "38400";
    v.deviceId = "07";
    v.dioEnable = 1;
    v.posicheckEnable = 0;
    v.posicheckRatio = "2.5";
    v.posicheckMaxAttempt = "3";
    v.posicheckTolRange = "10";
    v.posicheckErrorRange = "200";
    v.microstep = "50";
    v.runCurrent = "1500";
    v.idleCurrent = "500";
    v.idleTime = "20";
    v.runOnBoot = 1;
    v.rt = 1;
    v.runOnBoot2 = 0;
    v.enaDec = 1;
    v.doBoot = "5";
    v.eoBoot = "1";
    v.watchdog = "1000";
    v.hca = "12";
    v.lca = "34";
    v.ierr = 0;
    v.rz = 1;
    return v;
}

const char kSampleFile[] =
    "290\r\n38400\r\n07\r\n 1 \r\n 0 \r\n2.5\r\n3\r\n10\r\n200\r\n50\r\n1500\r\n500\r\n20\r\n"
    " 1 \r\n 1 \r\n 0 \r\n 1 \r\n5\r\n1\r\n1000\r\n12\r\n34\r\n 0 \r\n 1 \r\n";

}  // namespace

TEST(ParameterFile, WritesTheTwentyFourLinesInFileOrder) {
    EXPECT_EQ(parameterFile::Format(sample()), kSampleFile);
}

TEST(ParameterFile, ReadsBackWhatItWrote) {
    const auto result = parameterFile::Parse(kSampleFile);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(*result.values, sample());
}

TEST(ParameterFile, AcceptsBareCarriageReturnsAndBlanksAroundNumbers) {
    std::string bare = testsupport::WithoutLf(kSampleFile);
    bare.replace(0, 3, " 290 ");
    const auto result = parameterFile::Parse(bare);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(*result.values, sample());
}

TEST(ParameterFile, ReportsTheFirstBadLine) {
    struct Case {
        int line;
        std::string text;
    } cases[] = {
        {1, "x290"}, {2, "4800"}, {3, "7"},  {4, " 2 "}, {4, "one"}, {6, "2,5"},
        {10, "1"},   {11, "150"}, {13, "0"}, {20, "5x"}, {24, ""},   {24, "-1"},
    };
    for (const auto& c : cases) {
        const auto result = parameterFile::Parse(testsupport::WithLine(kSampleFile, c.line, c.text));
        EXPECT_FALSE(result.values) << c.line << " " << c.text;
        EXPECT_EQ(result.badLine, c.line) << c.text;
    }
}

TEST(ParameterFile, ShortFileIsBadAtItsFirstMissingLine) {
    const std::string text(kSampleFile);
    const auto cut = text.substr(0, text.find("1500\r\n"));  // lines 1 to 10
    EXPECT_EQ(parameterFile::Parse(cut).badLine, 11);
    EXPECT_EQ(parameterFile::Parse("").badLine, 1);
}

TEST(ParameterFile, ControlCharactersInTextLinesAreDropped) {
    std::string text(kSampleFile);
    text.replace(text.find("1000"), 4,
                 std::string("10\t0\0"
                             "0",
                             6));
    const auto result = parameterFile::Parse(text);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(result.values->watchdog, "1000");
}

TEST(SetupText, ControlCharactersAreDropped) {
    EXPECT_EQ(commandText::RemoveControlCharacters(std::string("A\r\nB\0C\x7f\tD", 9)), "ABCD");
}
