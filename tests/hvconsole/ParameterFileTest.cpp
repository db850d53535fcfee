/*
 * Checks the text formats that the setup windows save and load, mainly the 24-line parameter file.
 * One set of values is kept both as a structure and as file text, so writing and reading are each
 * compared with a fixed result. Damaged copies of that text must yield no values and name the bad
 * line, counted from 1, where 0 means the file loaded. The line-end and control-character rules
 * are then run over all three file formats.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "hvconsole/BasicSetupFile.h"
#include "hvconsole/MoveTable.h"
#include "hvconsole/ParameterFile.h"
#include "tests/support/FileLines.h"

namespace {

// The text fields all differ from one another, so a swap of two shows up in the comparisons. The
// 0/1 switches repeat values, and a swap of two equal ones would not.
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

// Must stay in step with sample(). The 0/1 switches are written with a blank on each side, while
// the first number and the text fields stand bare; the device id keeps its leading zero.
const char kSampleFile[] =
    "290\r\n38400\r\n07\r\n 1 \r\n 0 \r\n2.5\r\n3\r\n10\r\n200\r\n50\r\n1500\r\n500\r\n20\r\n"
    " 1 \r\n 1 \r\n 0 \r\n 1 \r\n5\r\n1\r\n1000\r\n12\r\n34\r\n 0 \r\n 1 \r\n";

}  // namespace

TEST(ParameterFile, WritesTheTwentyFourLinesInFileOrder) {
    EXPECT_EQ(parameterFile::FormatParameterFile(sample()), kSampleFile);
}

TEST(ParameterFile, ReadsBackWhatItWrote) {
    const auto result = parameterFile::ParseParameterFile(kSampleFile);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(*result.values, sample());
}

TEST(ParameterFile, AcceptsBareCarriageReturnsAndBlanksAroundNumbers) {
    std::string bare = testsupport::WithoutLf(kSampleFile);
    // Overwrites the three characters of 290, the first line, with a padded form.
    bare.replace(0, 3, " 290 ");
    const auto result = parameterFile::ParseParameterFile(bare);
    ASSERT_TRUE(result.values);
    EXPECT_EQ(*result.values, sample());
}

// Some texts are no number at all (x290, one, 5x), others are numbers refused for their value or
// form, such as baud 4800, the one-digit id 7 or the switch value 2. Each case spoils a single
// line, so badLine must be exactly that one.
TEST(ParameterFile, ReportsTheFirstBadLine) {
    struct Case {
        int line;
        std::string text;
    } cases[] = {
        {1, "x290"}, {2, "4800"}, {3, "7"},  {4, " 2 "}, {4, "one"}, {6, "2,5"},
        {10, "1"},   {11, "150"}, {13, "0"}, {20, "5x"}, {24, ""},   {24, "-1"},
    };
    for (const auto& c : cases) {
        const auto result = parameterFile::ParseParameterFile(testsupport::WithLine(kSampleFile, c.line, c.text));
        EXPECT_FALSE(result.values) << c.line << " " << c.text;
        EXPECT_EQ(result.badLine, c.line) << c.text;
    }
}

TEST(ParameterFile, ShortFileIsBadAtItsFirstMissingLine) {
    const std::string text(kSampleFile);
    const auto cut = text.substr(0, text.find("1500\r\n"));  // lines 1 to 10
    EXPECT_EQ(parameterFile::ParseParameterFile(cut).badLine, 11);
    EXPECT_EQ(parameterFile::ParseParameterFile("").badLine, 1);
}

// The three file formats of the setup windows: LF or CR ends load as CR LF ones do, and a control
// character inside a line makes that line bad (it is never dropped to join "5", TAB, "12" into 512).
TEST(SetupFiles, AnyLineEndLoadsAndAControlCharacterMakesItsLineBad) {
    std::string ezp = "1600\r\n33\r\n16.5\r\nCCW\r\nOFF\r\nON\r\n";
    std::string dio;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        ezp += " 0 \r\n0\r\n0\r\n0\r\n0\r\n";
        dio += " 0 \r\n0\r\n0\r\n0\r\n0\r\n";
    }
    const struct {
        const char* name;
        std::string file;
        int numberLine;                                  // a line that holds a number
        std::function<int(const std::string&)> badLine;  // 0: loads
    } formats[] = {
        {".par", kSampleFile, 20, [](const std::string& b) { return parameterFile::ParseParameterFile(b).badLine; }},
        {".ezp", ezp, 8, [](const std::string& b) { return basicSetupFile::Parse(b).badLine; }},
        {".dio", dio, 2, [](const std::string& b) { return moveTable::ParseFile(b).badLine; }},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        // The undamaged text must load first, or the later bad lines would prove nothing.
        ASSERT_EQ(f.badLine(f.file), 0);
        std::string lf = testsupport::JoinLines(testsupport::Lines(f.file));
        // After the erase, the position is that of the LF, so the search goes on from there and
        // ends when no CR LF is left.
        for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
            lf.erase(at, 1);
        EXPECT_EQ(f.badLine(lf), 0) << "LF ends";
        EXPECT_EQ(f.badLine(testsupport::WithoutLf(f.file)), 0) << "CR ends";
        // The literals are split so that the digits after an escape are not read as part of it:
        // \012 would be one octal character, and \x7f2 one hex escape. The length 4 is needed
        // because a plain C string would end at the NUL.
        for (const std::string& held : {std::string("5\0"
                                                    "12",
                                                    4),
                                        std::string("5\t12"),
                                        std::string("51\x7f"
                                                    "2")})
            EXPECT_EQ(f.badLine(testsupport::WithLine(f.file, f.numberLine, held)), f.numberLine);
    }
}

TEST(SetupText, ControlCharactersAreDropped) {
    // The length 9 counts the NUL in the middle; without it the string would stop after B.
    EXPECT_EQ(commandText::RemoveControlCharacters(std::string("A\r\nB\0C\x7f\tD", 9)), "ABCD");
}
