/*
 * Checks that Token splits a cleaned line at each space into five slots and keeps its source line
 * number. A slot without a token holds a single space, and the count covers only real tokens. Each
 * case is written as one text, which cleanedLine turns into the program that Token takes; the test
 * then reads the single resulting line back.
 */
#include <gtest/gtest.h>

#include "progcompiler/lib/token.h"

namespace compiler {
namespace {

struct TokenCase {
    const char* cleaned;
    std::int32_t line;
    std::vector<std::string> tokens;
    const char* count;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.cleaned;
}

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

// Cleaned line "k n TEXT" as the Clean stage keeps it: TEXT with source line n.
CleanedProgram cleanedLine(const std::string& cleaned) {
    // For "3 7 V1 = V2 - 3" the spaces found are at 1 and 3, so the line number is "7" and the
    // text starts at position 4; the leading "3" is dropped. Only one space is taken off before
    // the text, so "5 8  END" keeps a leading space and its first slot is blank.
    const std::size_t numberEnd = cleaned.find(' ');
    const std::size_t lineEnd = cleaned.find(' ', numberEnd + 1);
    CleanedProgram program;
    program.lines.push_back(cleaned.substr(lineEnd + 1));
    program.lineNumbers.push_back(std::stoi(cleaned.substr(numberEnd + 1, lineEnd - numberEnd - 1)));
    return program;
}

TEST_P(TokenTest, SplitsOneCleanedLine) {
    const TokenTable tokenTable = Token(cleanedLine(GetParam().cleaned));
    ASSERT_EQ(tokenTable.size(), 1u);
    EXPECT_EQ(tokenTable.lineNumber(0), GetParam().line);
    TokenLine line;
    tokenTable.read(0, line);
    std::vector<std::string> tokens = {line.t1, line.t2, line.t3, line.t4, line.t5};
    EXPECT_EQ(tokens, GetParam().tokens);
    EXPECT_EQ(std::to_string(line.count), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TokenTest,
    ::testing::Values(TokenCase{"3 7 V1 = V2 - 3", 7, {"V1", "=", "V2", "-", "3"}, "5"},
                      TokenCase{"1 2 END ", 2, {"END", " ", " ", " ", " "}, "1"},
                      TokenCase{"4 9 IF V1 >= 5", 9, {"IF", "V1", ">=", "5", " "}, "4"},
                      TokenCase{"2 3 CIRP100:200", 3, {"CIRP100:200", " ", " ", " ", " "}, "1"},
                      TokenCase{"5 8  END", 8, {" ", "END", " ", " ", " "}, "1"},
                      // a sixth token is dropped
                      TokenCase{"6 10 V1 = V2 + V3 + V4", 10, {"V1", "=", "V2", "+", "V3"}, "5"},
                      // two spaces in a row leave a missing token in the middle
                      TokenCase{"7 11 HSPD  = 5", 11, {"HSPD", " ", "=", "5", " "}, "3"}));

TEST(Token, NoCleanedLinesGiveNoTokenLines) {
    EXPECT_TRUE(Token(CleanedProgram()).empty());
}

}  // namespace
}  // namespace compiler
