// Compile jobs through the built program: the failure lines and the line a console selects.
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "tests/support/Printable.h"

namespace {

using progtest::crlf;
using progtest::ProgramRun;

// Runs one job in a ProgramRun of its own and returns the result file. The run is expected to
// succeed even when the source does not compile, because that failure is reported in the file's
// text.
std::string compileJob(const std::string& source, const std::string& model = "ZRN-HV") {
    ProgramRun p;
    p.writeJob({"MOD:" + model, "OPE:COMPILE", "FIL:Program.prg"});
    p.write("Program.prg", source);
    EXPECT_TRUE(p.run());
    return p.read("CompileOut.txt");
}

// An empty source has its own message; a source that holds nothing but comments gets a different
// one in the next test.
TEST(CompileProgram, EmptySourceIsNothingToCompile) {
    EXPECT_EQ(compileJob(""), crlf({"Failed Compile!", "Nothing to compile!", "Line: 0"}));
}

TEST(CompileProgram, CommentsOnlyMissEnd) {
    EXPECT_EQ(compileJob(crlf({"' nothing here", "; nor here"})),
              crlf({"Failed Compile!", "Missing END!", "Line: 0"}));
}

struct FailureCase {
    std::vector<std::string> source;
    const char* message;
    const char* line;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << printable::Quoted(printable::Joined(c.source));
}

class CompileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CompileFailure, NamesTheSourceLine) {
    // The comparison covers the complete file, so any output besides these three lines fails the
    // test.
    EXPECT_EQ(compileJob(crlf(GetParam().source)),
              crlf({"Failed Compile!", GetParam().message, GetParam().line}));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CompileFailure,
    ::testing::Values(
        // syntax check
        FailureCase{{"PRG 0", "' first", "", "V1=V200+1", "END"}, "Var Range Error!", "Line: 4"},
        FailureCase{{"PRG 0", "IF V1 > V101", "ENDIF", "END"}, "Var Range Error!", "Line: 2"},
        FailureCase{{"PRG 0", "HSPD=12AB", "END"}, "Error not number or Var!", "Line: 2"},
        FailureCase{{"PRG 0", "END", "SUB 1", "SUB 2", "ENDSUB"}, "Extra SUB!", "Line: 4"},
        // generator
        FailureCase{{"PRG 0", "V1=V2^V3", "END"}, "Assignment Error!", "Line: 2"},
        FailureCase{{"PRG 0", "V1=V2 ^ V3", "END"}, "Unknown Operation!", "Line: 2"},
        FailureCase{{"PRG 0", "V1=DN+1", "END"}, "Operation Argument Error!", "Line: 2"},
        FailureCase{{"PRG 0", "", "Y100", "END"}, "Unknown Command!", "Line: 3"},
        FailureCase{{"PRG 0", "TPE=5", "END"}, "Error!", "Line: 2"},
        FailureCase{{"PRG 0", "DO3=-1", "END"}, "Value Range Error!", "Line: 2"},
        FailureCase{{"PRG 5", "END"}, "Error PRG Number!", "Line: 1"},
        FailureCase{{"PRG 0", "END", "SUB 33", "ENDSUB"}, "Error SUB Number!", "Line: 3"},
        // nothing of a statement is left out silently
        FailureCase{{"PRG 0", "V1 = V2 + V3 + V4", "END"}, "Unknown Operation!", "Line: 2"},
        FailureCase{{"PRG 0", "X100 Y-200", "END"}, "Unknown Command!", "Line: 2"},
        FailureCase{{"PRG 0", "SR4=1", "END"}, "Unknown Error!", "Line: 2"},
        // flow
        FailureCase{{"PRG 0", "WHILE V1 < 2", "END"}, "Missing ENDWHILE", "Line: 2"},
        FailureCase{{"PRG 0", "IF V1 < 2", "END"}, "Missing ENDIF", "Line: 2"},
        FailureCase{{"PRG 0", "END", "PRG 1", "LOOPWHILE V1 < 2", "END"}, "Unexpected PRG!", "Line: 4"},
        FailureCase{{"PRG 0", "ENDWHILE", "END"}, "Missing ENDWHILE", "Line: 2"},
        FailureCase{{"PRG 0", "ELSE", "END"}, "Missing ENDIF", "Line: 2"},
        FailureCase{{"PRG 0", "HSPD=1", "ENDIF", "END"}, "Missing ENDIF", "Line: 3"},
        FailureCase{{"PRG 0", "LOOPWHILE V1 < 2", "END"}, "Unexpected PRG!", "Line: 2"}));

// The target T has its codes on ZRN-TC-L only with firmware 331 and the suffix QZT.
TEST(CompileProgram, TargetTFollowsTheFirmware) {
    // The VER line carries the firmware number and the suffix as one text, so 331QZT stands for
    // both.
    const auto compileT = [](const std::string& version) {
        ProgramRun p;
        p.writeJob({"MOD:ZRN-TC-L", "OPE:COMPILE", "FIL:Program.prg", "VER:" + version});
        p.write("Program.prg", crlf({"PRG 0", "T500", "TV0", "END"}));
        EXPECT_TRUE(p.run());
        return p.read("CompileOut.txt");
    };
    // The constant and the variable form have separate codes: T500 uses 251 and TV0 uses 252.
    EXPECT_EQ(compileT("331QZT"), crlf({"PS0", "&251$500", "&252$0", "XX", ""}));
    // The number alone is not enough: the table then has no code for T, and the first T statement
    // stops the compile.
    EXPECT_EQ(compileT("331"), crlf({"Failed Compile!", "Unknown Command!", "Line: 2"}));
}

TEST(CompileProgram, SuccessWritesTheLinesAndTheirCount) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"});
    p.write("Program.prg", crlf({"PRG 0", "IF V1 = 1", "V3 = ~V4", "ENDIF", "END"}));
    ASSERT_TRUE(p.run());
    // An operation lists its right operand, left operand, target and operator. The negation has a
    // single operand, so CV0 fills the place of the right one before VR4, VR3 and OX10.
    EXPECT_EQ(p.read("CompileOut.txt"),
              crlf({"PS0", "VR1", "CV1", "JI3$2", "JR6", "CV0", "VR4", "VR3", "OX10", "EI0", "XX", ""}));
    // The empty last line is counted: eleven compiled lines and the blank one make 12.
    EXPECT_EQ(p.read("CompileOut_LineCount.txt"), crlf({"12"}));
}

}  // namespace
