/*
 * Compiles short programs for the model ZRN-HV and checks what IF, WHILE and REPEAT blocks turn
 * into, above all the jump distances, which count compiled lines and not source lines. Both suites
 * take the same path: program() builds the source text, compileText() compiles it and the result
 * is compared with the case. FlowTest wants a successful compile and the complete list of lines.
 * FlowMessageTest wants a failure with a given message and source line.
 */
#include <gtest/gtest.h>

#include "tests/progcompiler/CompileFixture.h"
#include "tests/progcompiler/LineText.h"
#include "tests/support/Printable.h"

namespace compiler {
namespace {

using testing::Compiled;
using testing::compileText;
using testing::linesOf;
using Lines = std::vector<std::string>;

// Ends each entry with CR LF, the last one too, so an entry's place in the list, counted from 1,
// is its line number in the source. The expected lines of the message cases rely on this, so an
// entry must not hold a line break of its own.
std::string program(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// The expected lines are the whole result, with the PS, SS and XX lines around the statements,
// because a jump distance can only be checked by counting from its own place in the list.
struct FlowCase {
    const char* name;
    std::string source;
    Lines lines;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// FlowCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowTest, JumpsLandOnTheirTargets) {
    Compiled s = compileText(GetParam().source, "ZRN-HV");
    // Stops here on a failed compile, so that the log shows the message and its source line and
    // not a long difference between two lists.
    ASSERT_TRUE(s.ok()) << s.message << " at " << s.line;
    EXPECT_EQ(linesOf(s.program.lines), GetParam().lines);
}

// A distance is added to the index of the jump's own line, with PS0 at 0. In WorkedExample JW2$2
// at 6 leads to the loop body at 8, and JR14 at 7 leads to XX at 21, behind the JM line. In the
// inner IF, JR3 at 15 reaches the ELSE body at 18, and JO3 at 17 reaches 20, one line behind EI0.
// Backward jumps are negative: in NestedRepeat JU2$-6 at 8 returns to the inner RP0 at 2, and
// JU2$-10 at 11 to the outer one at 1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FlowTest,
    ::testing::Values(
        FlowCase{
            "WorkedExample",
            program({"PRG 0", "V1 = 0", "WHILE V1 < 10", "V1 = V1 + 1", "IF V1 = 5", "HSPD = 1000", "ELSE",
                     "HSPD = 2000", "ENDIF", "ENDWHILE", "END"}),
            {"PS0", "CV0", "VR1", "AM",    "VR1", "CV10",     "JW2$2", "JR14",     "CV1", "VR1",   "VR1",
             "OX1", "VR1", "CV5", "JI3$2", "JR3", "&84$1000", "JO3",   "&84$2000", "EI0", "JM-14", "XX"}},
        FlowCase{"RepeatLoopwhile",
                 program({"PRG 0", "REPEAT", "V1 = V1 + 1", "LOOPWHILE V1 < 10", "END"}),
                 {"PS0", "RP0", "CV1", "VR1", "VR1", "OX1", "VR1", "CV10", "JU2$-7", "XX"}},
        FlowCase{
            "NestedRepeat",
            program({"PRG 0", "REPEAT", "REPEAT", "V1 = 1", "LOOPWHILE V1 < 2", "LOOPWHILE V1 < 3", "END"}),
            {"PS0", "RP0", "RP0", "CV1", "VR1", "AM", "VR1", "CV2", "JU2$-6", "VR1", "CV3", "JU2$-10", "XX"}},
        FlowCase{"RepeatInIf",
                 program({"PRG 0", "IF V1 = 1", "REPEAT", "LOOPWHILE V1 < 2", "ENDIF", "END"}),
                 {"PS0", "VR1", "CV1", "JI3$2", "JR6", "RP0", "VR1", "CV2", "JU2$-3", "EI0", "XX"}},
        FlowCase{"EmptyIf",
                 program({"PRG 0", "IF V1 = 1", "ENDIF", "END"}),
                 {"PS0", "VR1", "CV1", "JI3$2", "JR2", "EI0", "XX"}},
        FlowCase{"ElseifChain",
                 program({"PRG 0", "IF V1 = 1", "HSPD = 1", "ELSEIF V1 = 2", "HSPD = 2", "ELSEIF V1 >= 3",
                          "HSPD = 3", "ELSE", "HSPD = 4", "ENDIF", "END"}),
                 {"PS0",   "VR1", "CV1", "JI3$2", "JR3",   "&84$1", "JR15",  "VR1", "CV2",   "JE3$2", "JR3",
                  "&84$2", "JR9", "VR1", "CV3",   "JE4$2", "JR3",   "&84$3", "JO3", "&84$4", "EI0",   "XX"}},
        FlowCase{"IfInWhile",
                 program({"PRG 0", "WHILE V1 < 10", "IF V2 != PX", "V3 = 1", "ENDIF", "ENDWHILE", "END"}),
                 {"PS0", "VR1", "CV10", "JW2$2", "JR10", "VR2", "&176$0", "JI6$2", "JR5", "CV1", "VR3", "AM",
                  "EI0", "JM-10", "XX"}},
        FlowCase{"IfInIfEndsAtTheOuterElse",
                 program({"PRG 0", "IF V1 > 1", "IF V2 < 2", "ELSE", "ENDIF", "ELSE", "ENDIF", "END"}),
                 {"PS0", "VR1", "CV1", "JI1$2", "JR8", "VR2", "CV2", "JI2$2", "JR2", "JO2", "EI0", "JO2",
                  "EI0", "XX"}},
        // Lines the old counting got wrong: four lines of a bitwise not, an arc of four arguments.
        FlowCase{"BitwiseNotInIf",
                 program({"PRG 0", "IF V1 = 1", "V3 = ~V4", "ENDIF", "END"}),
                 {"PS0", "VR1", "CV1", "JI3$2", "JR6", "CV0", "VR4", "VR3", "OX10", "EI0", "XX"}},
        FlowCase{"BitwiseNotInWhile",
                 program({"PRG 0", "WHILE V1 < 3", "V3 = ~V4", "ENDWHILE", "END"}),
                 {"PS0", "VR1", "CV3", "JW2$2", "JR6", "CV0", "VR4", "VR3", "OX10", "JM-6", "XX"}},
        FlowCase{"HomeWithoutCombinedHomeInElse",
                 program({"PRG 0", "IF V1 = 1", "ELSE", "HPHOMEX + 100", "TR = 5", "ENDIF", "END"}),
                 {"PS0", "VR1", "CV1", "JI3$2", "JR2", "JO4", "&100$0", "TR5", "EI0", "XX"}},
        // A block still open at the last token line: the jump reaches to the end.
        FlowCase{"WhileOpenAtTheEnd",
                 program({"PRG 0", "END", "SUB 1", "WHILE V1 < 2", "V1 = 1"}),
                 {"PS0", "XX", "SS1", "VR1", "CV2", "JW2$2", "JR5", "CV1", "VR1", "AM"}},
        FlowCase{"IfOpenAtTheEnd",
                 program({"PRG 0", "END", "SUB 1", "IF V1 < 2", "V1 = 1"}),
                 {"PS0", "XX", "SS1", "VR1", "CV2", "JI2$2", "JR4", "CV1", "VR1", "AM"}}));

// These cases have no name, so the source text itself identifies a case in the log.
struct MessageCase {
    std::string source;
    const char* message;
    std::int32_t line;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << printable::Quoted(c.source) << " " << c.message << " at " << c.line;
}

class FlowMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FlowMessageTest, ReportsTheFlowStatementsLine) {
    Compiled s = compileText(GetParam().source, "ZRN-HV");
    // checked() must hold although ok() must not. This pins the failure to the step after the one
    // checked() reports on, so a source refused earlier cannot pass by chance.
    ASSERT_TRUE(s.checked()) << s.message;
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message, GetParam().message);
    EXPECT_EQ(s.line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Structure, FlowMessageTest,
    ::testing::Values(
        MessageCase{program({"PRG 0", "IF V1 = 1", "HSPD = 1", "END"}), "Missing ENDIF", 2},
        MessageCase{program({"PRG 0", "IF V1 = 1", "ELSE", "END"}), "Missing ENDIF", 3},
        MessageCase{program({"PRG 0", "IF V1 = 1", "ELSEIF V1 = 2", "END"}), "Missing ENDIF", 3},
        MessageCase{program({"PRG 0", "ELSEIF V1 = XYZ", "END"}), "Missing ENDIF", 2},
        MessageCase{program({"PRG 0", "' nothing", "WHILE V1 < 1", "END"}), "Missing ENDWHILE", 3},
        MessageCase{program({"PRG 0", "END", "PRG 1", "ENDWHILE", "END"}), "Missing ENDWHILE", 4},
        MessageCase{program({"PRG 0", "WHILE V1 < 1", "END", "SUB 1", "ENDWHILE", "ENDSUB"}),
                    "Missing ENDWHILE", 2},
        MessageCase{program({"PRG 0", "END", "PRG 1", "LOOPWHILE V1 < 2", "END"}), "Unexpected PRG!", 4},
        MessageCase{program({"PRG 0", "END", "LOOPWHILE V1 < 2"}), "Unexpected END", 3},
        MessageCase{program({"PRG 0", "END", "SUB 1", "LOOPWHILE V1 < 2", "ENDSUB"}), "Unexpected SUB!", 4},
        MessageCase{program({"PRG 0", "END", "SUB 1", "ENDSUB", "LOOPWHILE V1 < 2"}), "Unexpected ENDSUB!",
                    5},
        MessageCase{program({"PRG 0", "END", "PRG 1", "LOOPWHILE V1 ! 2", "END"}), "Unexpected PRG!", 4},
        // a branch, an end or a loop test without the statement that opens its block
        MessageCase{program({"PRG 0", "V1 = 1", "LOOPWHILE V1 < 2", "END"}), "Unexpected PRG!", 3},
        MessageCase{program({"V1 = 1", "LOOPWHILE V1 < 2", "END"}), "Unexpected PRG!", 2},
        MessageCase{program({"PRG 0", "REPEAT", "LOOPWHILE V1 < 2", "LOOPWHILE V1 < 3", "END"}),
                    "Unexpected PRG!", 4},
        MessageCase{program({"PRG 0", "V1 = 1", "ENDWHILE", "END"}), "Missing ENDWHILE", 3},
        MessageCase{program({"ENDWHILE", "END"}), "Missing ENDWHILE", 1},
        MessageCase{program({"PRG 0", "WHILE V1 < 2", "ENDWHILE", "ENDWHILE", "END"}), "Missing ENDWHILE", 4},
        MessageCase{program({"PRG 0", "ELSE", "ENDIF", "END"}), "Missing ENDIF", 2},
        MessageCase{program({"PRG 0", "ENDIF", "END"}), "Missing ENDIF", 2},
        MessageCase{program({"PRG 0", "IF V1 = 1", "ENDIF", "ENDIF", "END"}), "Missing ENDIF", 4},
        MessageCase{program({"PRG 0", "IF V1 = 1", "END", "SUB 1", "ENDIF", "ENDSUB"}), "Missing ENDIF", 2},
        MessageCase{program({"PRG 0", "END", "SUB 1", "ELSEIF V1 = 2", "ENDIF", "ENDSUB"}), "Missing ENDIF",
                    4},
        MessageCase{program({"PRG 0", "REPEAT", "LOOPWHILE V1 ! 2", "END"}), "Assignment Error!", 3},
        MessageCase{program({"PRG 0", "IF V1 ! 2", "ENDIF", "END"}), "Assignment Error!", 2},
        MessageCase{program({"PRG 0", "IF XYZ = 2", "END"}), "Assignment Error!", 2},
        MessageCase{program({"PRG 0", "WHILE V1 < EO5", "ENDWHILE", "END"}), "Assignment Error!", 2},
        // a failure inside the block comes after the flow statement's own
        MessageCase{program({"PRG 0", "WHILE V1 < 1", "Y100", "END"}), "Missing ENDWHILE", 2},
        MessageCase{program({"PRG 0", "WHILE V1 < 1", "Y100", "ENDWHILE", "END"}), "Unknown Command!", 3}));

}  // namespace
}  // namespace compiler
