/*
 * Checks the language rules at two levels: CheckProg judges one statement and returns a text,
 * while Check goes over a whole program and throws CompileFailure with a message and a source
 * line. Source text passes through Clean and Token before either of them, so an expected result
 * depends on the spacing that cleaning gives as well as on the rule itself. The tables pair a
 * source with its exact outcome, and the last test looks at the table Check returns, in which home
 * positions have been rewritten.
 */
#include <gtest/gtest.h>

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/check.h"
#include "progcompiler/lib/clean.h"
#include "progcompiler/lib/token.h"
#include "tests/support/Printable.h"

namespace compiler {
namespace {

// Clean throws CompileFailure for an empty source, so a caller that does not catch it cannot use
// this with "".
TokenTable tokenized(const std::string& source) {
    return Token(Clean(source));
}

// CheckProg on the one statement of a source line, as cleaning and the tokenizer deliver it.
std::string checkLine(const std::string& source, const std::string& model = "ZRN-HV") {
    const TokenTable tokens = tokenized(source);
    // A source that cleans to nothing has no row to read. The text returned here is one that no
    // case expects, so a mistyped case fails instead of reading past the table.
    if (tokens.size() != 1)
        return "no single line";
    TokenLine t;
    tokens.read(0, t);
    return CheckProg(t, model);
}

// One source line and the exact text CheckProg must return for it, where "OK" means accepted. The
// messages are compared in full, so a changed space or "!" fails the case.
struct LineCase {
    const char* source;
    const char* result;
};

// gtest finds this overload through the argument's namespace and uses it to show the parameter;
// without it a failing case would be printed as the raw bytes of two pointers.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.source;
}

class CheckProgTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CheckProgTest, JudgesOneLine) {
    EXPECT_EQ(checkLine(GetParam().source), GetParam().result);
}

// Wording differs between statement families and must stay so: a missing "=" is "Error =!" for
// DO3, "Missing =" for HSPD and "= Error!" for V1. In the output group a two-digit number such as
// DO12 gives "Error!", while a single digit out of range such as DO9 gives "Error:Bit Error!". AO
// is looser than DO: "AO1+5" and "AO1=5 7" pass where "DO3+1" and "DO3=1 2" fail. Tightening one
// family to match another breaks these cases.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckProgTest,
    ::testing::Values(
        // outputs
        LineCase{"DO3=1", "OK"}, LineCase{"EO=V5", "OK"}, LineCase{"DO12=1", "Error!"},
        LineCase{"DO9=1", "Error:Bit Error!"}, LineCase{"DO3=1 2", "Error:Token Error!"},
        LineCase{"DO3+1", "Error =!"}, LineCase{"DO3 1 2", "Error =!"},
        LineCase{"DO3=X", "Error not number or Var!"}, LineCase{"DO3=V200", "Var Range Error!"},
        LineCase{"PWM1=5", "OK"}, LineCase{"PWM12=5", "Error!"}, LineCase{"PWM3=5", "Error:Bit Error!"},
        LineCase{"PWM1=5 7", "Error:Token Error!"}, LineCase{"AO1=5", "OK"}, LineCase{"AO1+5", "OK"},
        LineCase{"AO1=5 7", "OK"}, LineCase{"AO3=5", "Error:Bit Error!"}, LineCase{"AO12=5", "Error!"},
        LineCase{"POL=5", "OK"}, LineCase{"POLXY=5", "OK"}, LineCase{"POLA=5", "Error:Bit Error!"},
        LineCase{"POLX=5 7", "Error:Token Error!"}, LineCase{"POLX 5 7", "Error =!"},
        LineCase{"PX=100", "OK"}, LineCase{"EU=V3", "OK"}, LineCase{"PX=1 2", "Error Token!"},
        LineCase{"PX 1 2", "Error =!"},
        // flow
        LineCase{"IF V1>5", "OK"}, LineCase{"IF V1>", "Error!"}, LineCase{"WHILE A ? B", "OK"},
        // "=>" is cleaned into "=" and ">": five tokens
        LineCase{"IF V1=>2", "Error!"}, LineCase{"LOOPWHILE V1<V2", "OK"},
        // a negative first operand: upper case spaces it from the word, lower case joins it ("IF-5"),
        // which leaves the flow statement short of a token
        LineCase{"IF -5 < V1", "OK"}, LineCase{"WHILE -5<V1", "OK"}, LineCase{"if -5 < v1", "Error!"},
        LineCase{"If -5 < V1", "Error!"}, LineCase{"while -5 < v1", "Error!"},
        LineCase{"elseif -5 < v1", "Error!"}, LineCase{"loopwhile -5 < v1", "Error!"},
        LineCase{"if -5:1:2:3", "OK"},  // still one token with three colons
        // value, number and no-argument words
        LineCase{"HSPD=1000", "OK"}, LineCase{"DELAY=V7", "OK"}, LineCase{"HSPD 1000", "Missing ="},
        LineCase{"HSPD=1000 5", "Token Error!"}, LineCase{"HSPD=PX", "Error not number or Var!"},
        LineCase{"STOP=5", "OK"}, LineCase{"TR=5", "OK"}, LineCase{"SR0=1", "OK"},
        LineCase{"SR=1", "Unknown Error!"}, LineCase{"SR2=V1", "Error not number!"},
        LineCase{"SR4=1", "Unknown Error!"}, LineCase{"SR10=1", "Unknown Error!"},
        LineCase{"SRX=1", "Unknown Error!"}, LineCase{"SR3=1", "OK"}, LineCase{"TR 5", "Missing ="},
        LineCase{"TR=5 6", "Token Error!"}, LineCase{"TR=V1", "Error not number!"}, LineCase{"EDIO=1", "OK"},
        LineCase{"INC", "OK"}, LineCase{"STOPX", "OK"}, LineCase{"STOP", "OK"},
        LineCase{"ABS 5", "Token Error!"}, LineCase{"INC 5", "Error with :"}, LineCase{"SYNON", "OK"},
        // homing and jog
        LineCase{"HOMEX+", "OK"}, LineCase{"HOME X+", "Token Error!"}, LineCase{"ZHOME X+", "OK"},
        LineCase{"LHOMEY-", "OK"}, LineCase{"ZHOME X*", "Error!"}, LineCase{"HPHOMEX+:100", "OK"},
        LineCase{"HPHOMEX+", "Token Error!"}, LineCase{"LPHOMEX * 5", "Error!"}, LineCase{"JOGX+", "OK"},
        LineCase{"JOGX", "Token Error!"}, LineCase{"JOGX *", "Error!"}, LineCase{"jogx-", "Unknown Error!"},
        // arcs and circles
        LineCase{"ARCP100:V2:90", "OK"}, LineCase{"ARCP100:200", "Token Error!"},
        LineCase{"ARCP100", "Token Error!"}, LineCase{"ARCN1:2:A", "Token Error!"},
        LineCase{"ARCN1:V0:3", "Var Range Error!"}, LineCase{"ARCXYP1:2:3:4", "OK"},
        LineCase{"CIRN5:6", "OK"}, LineCase{"CIRTP5:6", "OK"}, LineCase{"CIRN5:6:7", "OK"},
        LineCase{"CIRN5:V101", "Var Range Error!"}, LineCase{"CIRN5", "Token Error!"},
        LineCase{"cirn5:6 7", "Token Error!"},
        // targets and moves
        LineCase{"X100", "OK"}, LineCase{"XV5", "OK"}, LineCase{"T500", "OK"},
        LineCase{"X100 Y200 Z300 U400", "OK"}, LineCase{"X100 Y200 Z300 U400 X5", "Error!"},
        LineCase{"XA", "Error!"}, LineCase{"X100 YB", "Error!"}, LineCase{"XV0", "Var Range Error!"},
        LineCase{"X100 YV101", "Var Range Error!"},
        // structure words
        LineCase{"GOSUB 3", "OK"}, LineCase{"GOSUB", "Error GOSUB!"},
        LineCase{"GOSUB X", "Error SUB Number!"}, LineCase{"PRG 0", "OK"}, LineCase{"PRG", "Error PRG!"},
        LineCase{"PRG A", "Error PRG Number!"}, LineCase{"SUB 1", "OK"}, LineCase{"SUB 1 2", "Error SUB!"},
        LineCase{"SUB A", "Error SUB Number!"}, LineCase{"ENDSUB", "OK"},
        LineCase{"ENDSUB 1", "Error ENDSUB!"}, LineCase{"ELSE", "OK"}, LineCase{"ELSE 1", "Error!"},
        LineCase{"ENDIF", "OK"}, LineCase{"END 1", "Error!"},
        // assignments
        LineCase{"V1=V2+V3+V4", "OK"}, LineCase{"V1=5", "OK"}, LineCase{"V200=1", "Var Range Error!"},
        LineCase{"V1 5", "= Error!"}, LineCase{"V1=2 3", "Error!"}, LineCase{"V=5", "Unknown Error!"},
        LineCase{"V1A2=5", "Unknown Error!"},
        // hand wheel, colon move, nothing
        LineCase{"MPG=5", "OK"}, LineCase{"MPG=5 6", "= Error!"}, LineCase{"I100:200:300:400", "OK"},
        LineCase{"I100:200:300", "Error with :"}, LineCase{"I100:V200:300:4", "Var Range Error!"},
        LineCase{"FOO", "Unknown Error!"}));

// Variables are checked wherever they stand, and numbers must convert.
INSTANTIATE_TEST_SUITE_P(
    Operands, CheckProgTest,
    ::testing::Values(LineCase{"V1=V200", "Var Range Error!"}, LineCase{"V1=V2+V200", "Var Range Error!"},
                      LineCase{"V1=V200-V2", "Var Range Error!"}, LineCase{"V1=~V200", "Var Range Error!"},
                      LineCase{"V1=V0", "Var Range Error!"}, LineCase{"IF V200>5", "Var Range Error!"},
                      LineCase{"WHILE 5<V101", "Var Range Error!"},
                      LineCase{"ELSEIF V0=1", "Var Range Error!"},
                      LineCase{"LOOPWHILE V1!=V300", "Var Range Error!"},
                      LineCase{"MPG=V101", "Var Range Error!"}, LineCase{"V40000=1", "Var Range Error!"},
                      LineCase{"V1=V2^V3", "OK"}, LineCase{"HSPD=12AB", "Error not number or Var!"},
                      LineCase{"HSPD=1E99", "Error not number or Var!"},
                      LineCase{"TR=12AB", "Error not number!"}, LineCase{"SUB 12AB", "Error SUB Number!"},
                      LineCase{"PRG 1E99", "Error PRG Number!"}, LineCase{"GOSUB 12AB", "Error SUB Number!"},
                      LineCase{"X12AB", "Error!"}, LineCase{"CIRN1E99:5", "Token Error!"},
                      LineCase{"IF V1>12AB", "Error not number or Var!"},
                      LineCase{"V1=V2+1E99", "Error not number or Var!"}, LineCase{"HSPD=2.5", "OK"}));

TEST(CheckProg, VariableRangeFollowsTheModel) {
    // The same variable is judged by the model: V0 passes for ZRN-GB and KVX-43 but fails in the
    // tables above, which use ZRN-HV. V50 passes for XRL-51 and fails for ZRN-GB.
    EXPECT_EQ(checkLine("V0=1", "ZRN-GB"), "OK");
    EXPECT_EQ(checkLine("V0=1", "KVX-43"), "OK");
    EXPECT_EQ(checkLine("V100=1", "KVX-43"), "Var Range Error!");
    EXPECT_EQ(checkLine("V50=1", "XRL-51"), "OK");
    EXPECT_EQ(checkLine("V50=1", "ZRN-GB"), "Var Range Error!");
    // For these three names even V1 is out of range, though ZRN-HV accepts it. The last one
    // differs from ZRN-HV in case alone, so the model name has to be passed in upper case.
    EXPECT_EQ(checkLine("V1=1", "KVX-44T"), "Var Range Error!");
    EXPECT_EQ(checkLine("V1=1", "XRL-NW"), "Var Range Error!");
    EXPECT_EQ(checkLine("V1=1", "zrn-hv"), "Var Range Error!");
}

struct ProgramCase {
    const char* source;
    const char* message;
    std::int32_t line;
};

// These sources span several lines, so they go through printable::Quoted instead of being written
// raw like a LineCase.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << printable::Quoted(c.source) << " " << c.message << " at " << c.line;
}

class CheckStageTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(CheckStageTest, ReportsTheFirstProblem) {
    // The starting values are what a passing program is expected to report, so the same three
    // comparisons serve passing and failing cases.
    std::string message = "NONE";
    std::int32_t line = 0;
    bool checked = false;
    try {
        (void)Check(tokenized(GetParam().source), "ZRN-HV");
        // Reached only when Check returns. The flag separates a real pass from a failure that left
        // message and line at their starting values.
        checked = true;
    } catch (const CompileFailure& e) {
        // Cleaning and tokenizing run inside the same try, so a failure of theirs would land here
        // too and show as an unexpected message.
        message = e.what();
        line = e.line();
    }
    EXPECT_EQ(checked, std::string(GetParam().message) == "NONE");
    EXPECT_EQ(message, GetParam().message);
    EXPECT_EQ(line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CheckStageTest,
    ::testing::Values(ProgramCase{"PRG 0\r\nV1=1\r\nEND\r\nSUB 1\r\nENDSUB\r\n", "NONE", 0},
                      ProgramCase{"' comments only\r\n; and more\r\n", "Missing END!", 0},
                      ProgramCase{"PRG 0\r\nV1=1\r\n", "Missing END!", 0},
                      ProgramCase{"PRG 0\r\n\r\n' note\r\nV200=1\r\nEND\r\n", "Var Range Error!", 4},
                      ProgramCase{"PRG 0\r\nEND\r\nSUB 1\r\nSUB 2\r\nENDSUB\r\n", "Extra SUB!", 4},
                      ProgramCase{"PRG 0\r\nEND\r\nSUB 1\r\nENDSUB\r\nENDSUB\r\n", "Extra ENDSUB!", 5},
                      ProgramCase{"PRG 0\r\nEND\r\nSUB 3\r\n", "NONE", 0},
                      ProgramCase{"PRG 1\r\nEND\r\nPRG 1\r\nEND\r\n", "Duplicate PRG!", 3},
                      ProgramCase{"PRG 0\r\nEND\r\nSUB 1\r\nENDSUB\r\nSUB 01\r\nENDSUB\r\n", "Duplicate SUB!",
                                  5},
                      // the pair whose first member comes first is reported
                      ProgramCase{"PRG 1\r\nEND\r\nSUB 2\r\nENDSUB\r\nSUB 2\r\nENDSUB\r\nPRG 1\r\nEND\r\n",
                                  "Duplicate PRG!", 7},
                      ProgramCase{"SUB 2\r\nPRG 1\r\nPRG 1\r\nSUB 2\r\nEND\r\n", "Duplicate SUB!", 4},
                      ProgramCase{"PRG 0\r\nSUB 12AB\r\nEND\r\n", "Error SUB Number!", 2},
                      ProgramCase{"PRG 0\r\nX100 YV999\r\nEND\r\n", "Var Range Error!", 2},
                      ProgramCase{"PRG 0\r\nHPHOMEX+:12AB\r\nEND\r\n", "Error not number or Var!", 2},
                      // a token2 of three characters or more is read as a direction joined to its
                      // position: "1" is no direction
                      ProgramCase{"PRG 0\r\nHPHOMEX 100\r\nEND\r\n", "Error!", 2}));

TEST(CheckStage, ReadsTheHomePosition) {
    TokenTable tokens = tokenized("PRG 0\r\nHPHOMEX+:100\r\nLPHOMEY - :200\r\nEND\r\n");
    TokenLine written;
    // Rows count from 0, so row 1 is the statement after PRG 0. Reading it before the check shows
    // that the tokenizer still delivers the colon with the position, and that removing it is the
    // work of Check.
    tokens.read(1, written);
    ASSERT_EQ(written.t3, ":100");
    // The table is given away here, so anything needed from its earlier state has to be read
    // before this line; later reads go to the returned table.
    const TokenTable checked = Check(std::move(tokens), "ZRN-HV");
    TokenLine first, second;
    checked.read(1, first);
    checked.read(2, second);
    EXPECT_EQ(first.t2, "+");
    EXPECT_EQ(first.t3, "100");
    // Dropping the colon must not change the number of tokens: the word, the direction and the
    // position remain three.
    EXPECT_EQ(first.count, 3);
    // Written with spaces in the source, this line must end up in the same form as the joined one
    // above.
    EXPECT_EQ(second.t2, "-");
    EXPECT_EQ(second.t3, "200");
}

}  // namespace
}  // namespace compiler
