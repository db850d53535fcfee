/*
 * Checks how source text is brought into the form the tokenizer reads. CleanSpaces settles the
 * spacing of one line and drops its comment, and Clean does this for a whole source, leaving out
 * empty lines while keeping the source line number of each one that stays. A local helper turns a
 * thrown CompileFailure into a value, so tests can compare success, message and lines in the same
 * way.
 */
#include <gtest/gtest.h>

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/clean.h"

namespace compiler {
namespace {

struct CleanCase {
    const char* source;
    const char* cleaned;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.source;
}

class CleanSpacesTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanSpacesTest, CleansOneLine) {
    EXPECT_EQ(CleanSpaces(GetParam().source), GetParam().cleaned);
}

// Leading and trailing spaces in the expected texts count. A minus between operands is spaced on
// both sides, "V1=V2-3" to "V1 = V2 - 3", but as a sign it joins its number, "V1 = - 5" to "V1 =
// -5". Letter rules depend on case: "JOGX-" becomes "JOGX - " while "jogx-" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Passes, CleanSpacesTest,
    ::testing::Values(
        // comparisons and assignments
        CleanCase{"IF V1>=5", "IF V1 >= 5"}, CleanCase{"IF V1!=V2", "IF V1 != V2"},
        CleanCase{"IF V1<=V2", "IF V1 <= V2"}, CleanCase{"V1=V2>>2", "V1 = V2 >> 2"},
        CleanCase{"V1=V2<<2", "V1 = V2 << 2"}, CleanCase{"V1=V2-3", "V1 = V2 - 3"},
        CleanCase{"V1=V2*3", "V1 = V2 * 3"}, CleanCase{"V1=V2%3", "V1 = V2 % 3"},
        CleanCase{"V1=V2|V3", "V1 = V2 | V3"}, CleanCase{"V1=V2&V3", "V1 = V2 & V3"},
        CleanCase{"V1=V2+V3+V4", "V1 = V2 + V3 + V4"}, CleanCase{"V3=~V4", "V3 = ~V4"},
        CleanCase{"DELAY=100", "DELAY = 100"}, CleanCase{"WHILE V1<5", "WHILE V1 < 5"},
        CleanCase{"LOOPWHILE V1>5", "LOOPWHILE V1 > 5"},
        // spaces and minus signs
        CleanCase{"V1 = - 5", "V1 = -5"}, CleanCase{"  V1   =    7  ", "V1 = 7"}, CleanCase{"A - - B", "A-B"},
        CleanCase{"V1=-5", "V1 = -5"}, CleanCase{"\tV1\t=\t2", "V1 = 2"}, CleanCase{"\t  END", " END"},
        CleanCase{"=5", " =5"}, CleanCase{"~V1", " ~V1"},
        // comments
        CleanCase{"END ; done", "END "}, CleanCase{"END ' done", "END "}, CleanCase{"; only a comment", ""},
        CleanCase{"HSPD=5;x'y", "HSPD = 5"}, CleanCase{"", ""}, CleanCase{"   ", ""},
        // words that end the line get their trailing space
        CleanCase{"ENDIF", "ENDIF "}, CleanCase{"ELSEIF V1=2", "ELSEIF V1 = 2"},
        CleanCase{"ENDWHILE", "ENDWHILE "}, CleanCase{"SYNOFF", "SYNOFF"}, CleanCase{"IFV1>2", "IF V1 > 2"},
        // axis letters and statement forms
        CleanCase{"X100 Y-200", "X100 Y-200"}, CleanCase{"X100Y200", "X100 Y200"},
        CleanCase{"X1000 Y-500 Z V3", "X1000 Y-500 ZV3"}, CleanCase{"HOMEX+", "HOMEX + "},
        CleanCase{"HOMEX", "HOMEX "}, CleanCase{"HOME X+", "HOME X + "}, CleanCase{"JOGX-", "JOGX - "},
        CleanCase{"ZHOMEX+", "ZHOME X+"}, CleanCase{"ZOME Y-", "ZOME Y-"}, CleanCase{"LHOMEY-", "LHOMEY - "},
        CleanCase{"HLHOMEZ+", "HLHOMEZ + "}, CleanCase{"HPHOMEX+:100", "HPHOMEX + :100"},
        CleanCase{"CIRP 100 : 200", "CIRP100:200"}, CleanCase{"ARC XY N 1 : 2 : V3", "ARCXYN1:2:V3"},
        CleanCase{"I 100 : 200 : 300 : 400", "I100:200:300:400"}, CleanCase{"INC", "INC"},
        CleanCase{"ISTART ", "ISTART"}, CleanCase{"T 500", "T 500"},
        // lower case gets none of the letter rules
        CleanCase{"x100y200", "x100y200"}, CleanCase{"jogx-", "jogx-"}, CleanCase{"if v1>5", "if v1 > 5"},
        CleanCase{"endif", "endif"}));

TEST(RemoveWhiteSpace, KeepsTheFirstCharacterEvenWhenItIsASpace) {
    EXPECT_EQ(RemoveWhiteSpace(" A B C"), " ABC");
    EXPECT_EQ(RemoveWhiteSpace(""), "");
}

// What the Clean stage gave: its lines, or the failure's message.
struct Cleaned {
    // Set only after Clean has returned; on a failure it stays false and program stays empty.
    bool ok = false;
    std::string message = "NONE";
    CleanedProgram program;
};

// The cleaned lines as "k n TEXT": number k from 1, source line n, the statement text.
std::vector<std::string> numbered(const Cleaned& cleaned) {
    const CleanedProgram& p = cleaned.program;
    std::vector<std::string> lines;
    // lines and lineNumbers run in parallel: entry k of one belongs to entry k of the other.
    for (std::size_t k = 0; k < p.lines.size(); ++k)
        lines.push_back(std::to_string(k + 1) + " " + std::to_string(p.lineNumbers[k]) + " " +
                        std::string(p.lines[k]));
    return lines;
}

Cleaned cleaned(const std::string& source) {
    Cleaned result;
    try {
        result.program = Clean(source);
        result.ok = true;
    } catch (const CompileFailure& e) {
        // Only CompileFailure becomes a result; another kind of exception goes on to gtest and
        // fails the test.
        result.message = e.what();
    }
    return result;
}

TEST(Clean, EmptySourceIsNothingToCompile) {
    Cleaned state = cleaned("");
    EXPECT_FALSE(state.ok);
    EXPECT_EQ(state.message, "Nothing to compile!");
}

TEST(Clean, OneSpaceIsNoFailureAndGivesNoLines) {
    // Just a source without any characters is refused. A blank one passes with an empty program,
    // and a missing END is left for Check to report.
    Cleaned state = cleaned(" ");
    EXPECT_TRUE(state.ok);
    EXPECT_TRUE(state.program.lines.empty());
    EXPECT_TRUE(state.program.lineNumbers.empty());
}

TEST(Clean, NumbersLinesAcrossCommentsAndBlankLines) {
    Cleaned state = cleaned("' one\r\n; two\r\n\r\n   \r\nv1=v2-3\r\nPRG 0\r\nend");
    ASSERT_TRUE(state.ok);
    EXPECT_EQ(state.program.lines.size(), 3u);
    EXPECT_EQ(numbered(state), (std::vector<std::string>{"1 5 V1 = V2 - 3", "2 6 PRG 0", "3 7 END"}));
}

TEST(Clean, LoneLineFeedEndsALine) {
    Cleaned state = cleaned("PRG 0\nEND\n");
    // The line feed after END closes that line and does not start a third one.
    EXPECT_EQ(numbered(state), (std::vector<std::string>{"1 1 PRG 0", "2 2 END"}));
}

TEST(Clean, TheThreeMillionthCleanedLineOverflows) {
    std::string source;
    for (int i = 0; i < 2999999; ++i)
        source += "E\r";
    Cleaned ok = cleaned(source);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.program.lines.size(), 2999999u);
    Cleaned over = cleaned(source + "E");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.message, "Line overflow! Compiled lines has exceeded: 3000000");
}

TEST(Clean, OverlongLineIsAGeneralError) {
    // A single line of 40001 characters must come back as a CompileFailure with this message, not
    // as a shortened line.
    Cleaned state = cleaned("I" + std::string(40000, '1'));
    EXPECT_FALSE(state.ok);
    EXPECT_EQ(state.message, "General Error!");
}

}  // namespace
}  // namespace compiler
