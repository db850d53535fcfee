// The decoder: compiled lines back into program lines, with the ZRN-HV table and small test tables.
#include <gtest/gtest.h>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/decompile.h"
#include "progcompiler/lib/opcodes.h"
#include "tests/progcompiler/LineText.h"
#include "tests/support/Printable.h"

namespace {

using compiler::OpcodeTable;
using compiler::Slot;
using compiler::testing::linesOf;

// The separator and the PRG or SUB header after it form one element of the decoded list, so an
// element can hold more than one line of text. The expected lists below rely on this.
const std::string kSub = ";" + std::string(25, '*') + "\r\n";

// Selects the table from the model name, as compiler::testing::targetFor does, so the expected
// texts follow the real codes.
OpcodeTable hvTable() {
    compiler::CompilerState s;
    s.jobModel = "ZRN-HV";
    return compiler::selectOpcodeTable(s);
}

// A four-axis test table: the codes of the slots a test uses.
OpcodeTable testTable() {
    OpcodeTable t;
    // Slots not listed here keep the state of a new OpcodeTable. Code 84 stands in two slots,
    // MoveX_var and HSPD_value; the axis helpers read it as the X axis with a variable. Code 0 is
    // a valid code, used here for ABORT.
    const std::pair<Slot, int> codes[] = {
        {Slot::HPHOME, 50},      {Slot::HOME, 51},        {Slot::SYNPOS_value, 52}, {Slot::MPGM_value, 53},
        {Slot::MPGM_var, 54},    {Slot::JOG_plus, 55},    {Slot::SL_value, 56},     {Slot::SYNSTAT_read, 57},
        {Slot::Arg1_value, 60},  {Slot::Arg2_value, 61},  {Slot::Arg3_value, 62},   {Slot::Arg4_value, 63},
        {Slot::Arg1_var, 64},    {Slot::Arg2_var, 65},    {Slot::Arg3_var, 66},     {Slot::Arg4_var, 67},
        {Slot::ARC, 70},         {Slot::CIR, 71},         {Slot::MoveX_value, 80},  {Slot::MoveY_value, 81},
        {Slot::MoveZ_value, 82}, {Slot::MoveU_value, 83}, {Slot::MoveX_var, 84},    {Slot::MoveY_var, 85},
        {Slot::MOVE, 107},       {Slot::ABORT, 0},        {Slot::HSPD_value, 84},   {Slot::SR_value, 90},
    };
    for (const auto& [slot, code] : codes)
        t.set(slot, code);
    return t;
}

struct DecodeCase {
    // Becomes part of the test's name, so it must be unique within its instantiation and made of
    // letters, digits and underscores.
    const char* name;
    std::string model;
    std::vector<std::string> lines;
    // When ok is false, these are the lines decoded before the one that failed: &84$1 followed by
    // AM still gives HSPD=1.
    std::vector<std::string> program;
    bool ok = true;
    bool testTable = false;  // the four-axis test table for a model that has a table of its own
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.model << " " << printable::Quoted(printable::Joined(c.lines));
}

// One fixture serves two instantiations, Hv and FourAxis, so a name may appear in both.
class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheProgramLines) {
    const auto& c = GetParam();
    compiler::CompilerState s;
    s.jobModel = c.model;
    // The four-axis test table stands in for the models whose tables are partial.
    const bool testModel = c.testTable || c.model == "KVX-43" || c.model == "KVX-41" || c.model == "KVX-21";
    const OpcodeTable ops = testModel ? testTable() : compiler::selectOpcodeTable(s);
    // The real model name is passed even with the test table. The table gives the codes, while the
    // model decides the form of the text, so the same code can give SYNPOSX=-1000 on one model and
    // SYNPOSX=-256000 on another.
    const compiler::DecompiledProgram decoded = compiler::decompileProgram(c.lines, c.model, ops);
    EXPECT_EQ(decoded.ok, c.ok);
    // Compared for failing cases too, which fixes how much of the program is kept when decoding
    // stops.
    EXPECT_EQ(linesOf(decoded.lines), c.program);
}

// Builds the value of a combined home: kind in the upper bytes, direction in the second byte (1 is
// plus) and axis in the lowest, counted from 0. Kind 2, sign 0, axis 3 gives 131075, which decodes
// to ZHOMEU-. The value 65793 used as a literal below is kind 1, sign 1, axis 1, so LHOMEY+.
std::string packedHome(int kind, int sign, int axis) {
    return std::to_string(kind * 65536 + sign * 256 + axis);
}

// AM looks back two lines, for the target and the source; OX looks back three, so CV7, VR2, VR1,
// OX3 is V1=V2*7. Bit statements pack two numbers: 259 is 1 * 256 + 3, so DO3=1, and 515 is 2 *
// 256 + 3, so DO3=V2 under the variable's code. The digit after JI, JE, JW or JU picks the
// comparison, and an unknown one shows as a question mark without failing. The JR lines give no
// text of their own.
INSTANTIATE_TEST_SUITE_P(
    Hv, Decode,
    ::testing::Values(
        DecodeCase{"Assignment", "ZRN-HV", {"CV1000", "VR1", "AM"}, {"V1=1000"}},
        DecodeCase{"AssignmentFromRegister",
                   "ZRN-HV",
                   {"&83$0", "VR1", "AM", "&176$0", "VR2", "AM"},
                   {"V1=HSPD", "V2=PX"}},
        DecodeCase{"Operation", "ZRN-HV", {"CV7", "VR2", "VR1", "OX3"}, {"V1=V2*7"}},
        DecodeCase{"Negation", "ZRN-HV", {"CV0", "VR4", "VR1", "OX10"}, {"V1=~V4"}},
        DecodeCase{"UnknownOperation", "ZRN-HV", {"CV7", "VR2", "VR1", "OX11"}, {"V1=V2?7"}},
        // An operand line that decodes to nothing shows "?".
        DecodeCase{"UndecodableOperand", "ZRN-HV", {"JR3", "VR1", "AM"}, {"V1=?"}},
        DecodeCase{
            "While", "ZRN-HV", {"VR1", "CV10", "JW1$2", "JR14", "JM-14"}, {"WHILE V1 > 10", "ENDWHILE "}},
        DecodeCase{
            "BadCondition", "ZRN-HV", {"VR1", "CV10", "JI7$2", "JR2", "EI0"}, {"IF V1 ? 10", "ENDIF "}},
        DecodeCase{
            "IfElse",
            "ZRN-HV",
            {"VR1", "CV5", "JI3$2", "JR5", "DD100", "JR3", "VR1", "CV6", "JE6$2", "JR2", "JO2", "DV3", "EI0"},
            {"IF V1 = 5", "DELAY=100", "ELSEIF V1 != 6", "ELSE", "DELAY=V3", "ENDIF "}},
        DecodeCase{"Repeat",
                   "ZRN-HV",
                   {"RP0", "WX0", "VR2", "CV3", "JU5$-4"},
                   {"REPEAT", "WAITX", "LOOPWHILE V2 <= 3"}},
        DecodeCase{"Structure",
                   "ZRN-HV",
                   {"PS0", "GS2", "XX", "SS2", "TR0", "TR5", "SE"},
                   {kSub + "PRG 0", "GOSUB 2", "END\r\n", kSub + "SUB 2", "TR=0", "TR=5", "ENDSUB "}},
        DecodeCase{"Settings",
                   "ZRN-HV",
                   {"&84$1000", "&85$5", "&2$-3", "&242$7", "&17$1", "&20$12"},
                   {"HSPD=1000", "HSPD=V5", "ACC=-3", "SSPDX=V7", "TOC=1", "DN=12"}},
        DecodeCase{"SingleAxisForms",
                   "ZRN-HV",
                   {"&179$1000", "&180$5", "&140$2", "&249$5", "&236$-256000", "&230$0", "&166$3"},
                   {"X1000", "XV5", "LTX=2", "SSPDMX=5", "SYNPOSX=-256000", "SYNONX", "SCVX=3"}},
        DecodeCase{"Bits",
                   "ZRN-HV",
                   {"&42$259", "&51$515", "&63$257", "&14$513"},
                   {"DO3=1", "DO3=V2", "EO1=1", "SR1=2"}},
        DecodeCase{"Words",
                   "ZRN-HV",
                   {"&95$0", "&99$0", "&125$0", "&200$0", "&119$0", "&123$0", "&246$0", "&11$0"},
                   {"HOMEX+", "HOMEX-", "LHOMEX+", "ZOMEX-", "JOGX+", "JOGX-", "ABS", "TAR"}},
        // A single-axis model writes the bare words with 0, a multi-axis one with 255.
        DecodeCase{"StopAndAbort",
                   "ZRN-HV",
                   {"&172$255", "&172$0", "&172$1", "&0$255", "&0$0", "&0$4"},
                   {"STOP", "STOP", "STOPY", "ABORT", "ABORT", "ABORT?"}},
        DecodeCase{
            "StopAndAbortFourAxis", "KVX-43", {"&0$0", "&0$255", "&0$3"}, {"ABORTX", "ABORT", "ABORTU"}},
        // The first slot in the order that the model leaves empty.
        // A code the model's table lacks ends the decoding at its line.
        DecodeCase{"EmptyOpcode", "ZRN-HV", {"&$5", "&199$1"}, {"DL=5"}, false},
        // A value text left empty: written as it is by the simple rule.
        DecodeCase{"EmptyValue", "ZRN-HV", {"&84$"}, {"HSPD="}},
        // One code in two slots: the earlier slot in the order decodes it.
        DecodeCase{
            "SharedCodeTakesTheEarlierSlot", "KVX-44F", {"&21$1281", "&22$769"}, {"PWM1=5", "PWM1=V3"}},
        // A read line whose code is also a statement's: the operand of the next operator gives no
        // statement; standing alone it is the statement.
        DecodeCase{"OperandThatIsAlsoAStatement", "KVX-42", {"&94$0", "VR1", "AM"}, {"V1=LTPX"}},
        DecodeCase{"StatementBeforeAnAssignment",
                   "KVX-42",
                   {"&94$5", "VR2", "VR1", "AM", "VR3", "&94$0", "JI1$2", "JR2", "EI0"},
                   {"TOC=5", "V1=V2", "IF V3 > LTPX", "ENDIF "}},
        DecodeCase{"LookBackBeforeTheFirstLine", "ZRN-HV", {"&84$1", "AM"}, {"HSPD=1"}, false},
        DecodeCase{"InstructionWithoutDollar", "ZRN-HV", {"&84$1", "&84"}, {"HSPD=1"}, false},
        DecodeCase{"OperandWithoutDollar", "ZRN-HV", {"&83", "VR1", "AM"}, {}, false},
        DecodeCase{"ValueNotANumber", "ZRN-HV", {"&42$x"}, {}, false},
        DecodeCase{"TeachPrograms",
                   "KVX-44T",
                   {"&84$1", "XX", "&84$2", "XX"},
                   {"TEACH PROGRAM 0", "HSPD=1", "END\r\n;*****************************\r\nTEACH PROGRAM 1",
                    "HSPD=2", "END\r\n;*****************************\r\nTEACH PROGRAM 2"}},
        // The combined home of the table KVX-44T shares with KVX-44F.
        DecodeCase{"TeachProgramCombinedHome",
                   "KVX-44T",
                   {"&8$255", "&241$65793", "&241$257"},
                   {"TEACH PROGRAM 0", "STOP", "LHOMEY+", "HOMEY+"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Several values carry an axis in the low byte: 1281 is 5 * 256 + 1, so axis Y and 5. SL counts
// its axes from 1, so 513 is X. Moves and arcs use one bit per axis: 3 is X and Y, 5 is X and Z,
// and 100 more turns an arc from N to P. A move looks back one line per axis bit, so mask 7 after
// a single argument fails. A home position is divided by four, so 40 becomes 10.
INSTANTIATE_TEST_SUITE_P(
    FourAxis, Decode,
    ::testing::Values(
        DecodeCase{"CombinedHome",
                   "KVX-43",
                   {"&51$" + packedHome(0, 1, 0), "&51$" + packedHome(2, 0, 3)},
                   {"HOMEX+", "ZHOMEU-"}},
        DecodeCase{"HomeToPosition", "KVX-43", {"&50$40", "&51$" + packedHome(5, 1, 0)}, {"HPHOMEX+:10"}},
        // Position -1000 on axis Z: -3998 divided by four, rounded down.
        DecodeCase{"HomeToNegativePosition",
                   "KVX-43",
                   {"&50$-3998", "&51$" + packedHome(6, 0, 2)},
                   {"LPHOMEZ-:-1000"}},
        DecodeCase{"HomeKindOutOfRange", "KVX-43", {"&51$" + packedHome(9, 1, 1)}, {"?Y+"}},
        // nothing decodes: no program
        DecodeCase{"CombinedHomeOnlyOnFourAxis", "KVX-41", {"&51$" + packedHome(0, 1, 0)}, {}, false},
        DecodeCase{"SyncPosition", "KVX-43", {"&52$-256000"}, {"SYNPOSX=-1000"}},
        // The axis bits are rounded away, not cut off: -1000 on Y, and halves to even.
        DecodeCase{"SyncPositionRounded",
                   "KVX-43",
                   {"&52$-255999", "&52$640", "&52$896"},
                   {"SYNPOSY=-1000", "SYNPOS?=2", "SYNPOS?=4"}},
        DecodeCase{
            "HandWheel", "KVX-43", {"&53$1281", "&54$1281", "&53$1"}, {"MPGMY= 5", "MPGMY=V5", "MPGMY= 0"}},
        DecodeCase{"Jog", "KVX-43", {"&55$258", "&55$2"}, {"JOGZ+", "JOGZ-"}},
        DecodeCase{
            "SoftLimitTwoAxis", "KVX-21", {"&56$513", "&56$514", "&56$515"}, {"SLX=2", "SLY=2", "SL?=2"}},
        DecodeCase{"SyncStatus", "KVX-43", {"&57$2", "VR1", "AM"}, {"V1=SYNSTATZ"}},
        DecodeCase{"SyncStatusElsewhere", "KVX-41", {"&57$2", "VR1", "AM"}, {"V1=SYNSTATX"}},
        DecodeCase{"Arc", "KVX-43", {"&60$100", "&61$200", "&66$3", "&70$5"}, {"ARCXZN100:200:V3"}},
        DecodeCase{"ArcPositive", "KVX-43", {"&60$100", "&61$200", "&66$3", "&70$105"}, {"ARCXZP100:200:V3"}},
        DecodeCase{
            "ArcFourArguments", "KVX-43", {"&60$1", "&61$2", "&62$3", "&63$4", "&70$3"}, {"ARCXYN1:2:3:4"}},
        DecodeCase{"Circle",
                   "KVX-43",
                   {"&60$5", "&61$6", "&71$3", "&60$5", "&61$6", "&71$1012"},
                   {"CIRXYN5:6", "CIRZUP5:6"}},
        DecodeCase{"CircleT", "KVX-43", {"&60$5", "&61$6", "&63$7", "&71$107"}, {"CIRTP5:6:7"}},
        DecodeCase{"CircleTNegative", "KVX-43", {"&60$5", "&61$6", "&63$7", "&71$7"}, {"CIRTN5:6:7"}},
        DecodeCase{"CircleEmptyValue", "KVX-43", {"&60$5", "&61$6", "&71$"}, {}, false},
        DecodeCase{"ArcValueOneIsTheXBit", "KVX-43", {"&60$1", "&61$2", "&62$3", "&70$1"}, {"ARCXN1:2:3"}},
        DecodeCase{"ArcOfNoAxes", "KVX-43", {"&60$1", "&61$2", "&62$3", "&70$0"}, {"ARCN1:2:3"}},
        DecodeCase{"Move", "KVX-43", {"&80$1000", "&85$3", "&107$3"}, {"X1000 YV3"}},
        // KVX-44T is in no model group: the forms of the single-axis models, but for the combined home
        // of the table it shares with KVX-44F.
        DecodeCase{"TeachModelForms",
                   "KVX-44T",
                   {"&55$258", "&52$-256000", "&51$65793"},
                   {"TEACH PROGRAM 0", "JOGX+", "SYNPOSX=-256000", "LHOMEY+"},
                   true,
                   true},
        DecodeCase{"MoveWithoutAxes", "KVX-43", {"&80$1000", "&107$0"}, {}, false},
        DecodeCase{"ErrorRepliesOnly", "ZRN-HV", {"?SA0", "?SA1", "?SA2", ""}, {}, false},
        DecodeCase{"MoveLookBack", "KVX-43", {"&80$1000", "&107$7"}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The teach program number is a 16-bit counter: the program after number 32,766 overflows it.
TEST(DecodeTeachPrograms, CounterOverflowFailsTheStage) {
    // Builds a program of nothing but XX lines. Each one ends a teach program and opens the next
    // within the same element, so the output has one element more than there are XX lines.
    const auto decodeEnds = [](int ends) {
        compiler::CompilerState s;
        s.jobModel = "KVX-44T";
        compiler::LineStore compiled;
        for (int k = 0; k < ends; ++k)
            compiled.push_back("XX");
        return compiler::decompileProgram(compiled, s.jobModel, compiler::selectOpcodeTable(s));
    };
    // The largest count that still decodes: the opening element and 32766 more, the last of them
    // starting program 32766.
    const compiler::DecompiledProgram last = decodeEnds(32766);
    EXPECT_TRUE(last.ok);
    EXPECT_TRUE(linesOf(last.lines).back().ends_with("TEACH PROGRAM 32766"));
    const compiler::DecompiledProgram over = decodeEnds(32767);
    EXPECT_FALSE(over.ok);
    // The elements for programs 0 to 32766 stay in the result; the XX that fails adds none.
    EXPECT_EQ(over.lines.size(), 32767u);
}

// Covers the lookups behind the decoder directly. The codes are compared as text, so 01 and a 1
// with a leading space match nothing, and an unknown code gives a question mark rather than a
// failure.
TEST(OperandTexts, Codes) {
    EXPECT_EQ(compiler::operationText("10"), "~");
    EXPECT_EQ(compiler::operationText("11"), "?");
    EXPECT_EQ(compiler::operationText("01"), "?");
    EXPECT_EQ(compiler::conditionText("0"), "?");
    EXPECT_EQ(compiler::conditionText("4"), ">=");
    EXPECT_EQ(compiler::conditionText(" 1"), "?");
    // Axis numbers start at 0, so 3 is the fourth axis; numbers outside the range are answered
    // with a question mark.
    EXPECT_EQ(compiler::axisLetter(3), "U");
    EXPECT_EQ(compiler::axisLetter(-1), "?");
    const OpcodeTable hv = hvTable();
    EXPECT_EQ(compiler::decodeOperand("VR12", hv, "ZRN-HV"), "V12");
    EXPECT_EQ(compiler::decodeOperand("CV-5", hv, "ZRN-HV"), "-5");
    // Missing digits are not an error: the prefix is replaced and the empty rest is kept.
    EXPECT_EQ(compiler::decodeOperand("VR", hv, "ZRN-HV"), "V");
    EXPECT_EQ(compiler::decodeOperand("&16$7", hv, "ZRN-HV"), "SLS?");
    EXPECT_EQ(compiler::decodeOperand("&33$4", hv, "ZRN-HV"), "DO4");
    // Code 179 belongs to the X move, a statement; it has no meaning as something to read, so it
    // is not an operand.
    EXPECT_EQ(compiler::decodeOperand("&179$5", hv, "ZRN-HV"), "?");
    const OpcodeTable t = testTable();
    EXPECT_EQ(compiler::decodeAxisArgument("&81$250", t), "250");
    // Whether the argument is a number or a variable follows from the slot of the code: 81 is the
    // constant form of Y, 84 the variable form of X.
    EXPECT_EQ(compiler::decodeAxisArgument("&84$3", t), "V3");
    EXPECT_EQ(compiler::axisOfInstruction("&81$250", t), "Y");
    EXPECT_EQ(compiler::axisOfInstruction("&84$3", t), "X");
    // A line that is not an instruction names no axis.
    EXPECT_EQ(compiler::axisOfInstruction("VR3", t), "?");
}

// Lines before and after indentation. An element counts as one line even when it contains line
// breaks.
struct IndentCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> indented;
};
void PrintTo(const IndentCase& c, std::ostream* os) {
    *os << printable::Quoted(printable::Joined(c.lines));
}

class Indent : public ::testing::TestWithParam<IndentCase> {};

TEST_P(Indent, OneSpacePerOpenBlock) {
    // A copy is needed because AddSpacesToProg changes the list in place and the parameter is
    // const.
    compiler::LineStore lines = GetParam().lines;
    compiler::AddSpacesToProg(lines);
    EXPECT_EQ(linesOf(lines), GetParam().indented);
}

// A closing word drops one level before it is written, and ELSE or ELSEIF stands one level above
// the lines around it. SUB opens a level, PRG does not. The depth may fall below zero and is not
// reset: after two stray ENDIF lines it is -2, so two IF lines only bring it back to 0 and TAR
// stays at the margin. Spaces go in front of the whole element, so a SUB header behind its
// separator is not moved itself, yet still deepens what follows. Spaces already there are kept:
// two and one level make three.
INSTANTIATE_TEST_SUITE_P(
    Cases, Indent,
    ::testing::Values(
        IndentCase{"Empty", {}, {}},
        IndentCase{"WhileInsideIf",
                   {"IF V1 > 2", "WHILE V2 < 3", "DELAY=1", "ENDWHILE ", "ENDIF ", "ABS"},
                   {"IF V1 > 2", " WHILE V2 < 3", "  DELAY=1", " ENDWHILE ", "ENDIF ", "ABS"}},
        IndentCase{"Branches",
                   {"IF V1 = 1", "ABS", "ELSEIF V1 = 2", "INC", "ELSE", "TAR", "ENDIF "},
                   {"IF V1 = 1", " ABS", "ELSEIF V1 = 2", " INC", "ELSE", " TAR", "ENDIF "}},
        IndentCase{
            "Repeat", {"REPEAT", "WAITX", "LOOPWHILE V1 < 3"}, {"REPEAT", " WAITX", "LOOPWHILE V1 < 3"}},
        IndentCase{"Sub",
                   {kSub + "SUB 1", "ABS", "ENDSUB ", kSub + "PRG 0", "INC", "END\r\n"},
                   {kSub + "SUB 1", " ABS", "ENDSUB ", kSub + "PRG 0", "INC", "END\r\n"}},
        IndentCase{"NegativeDepth",
                   {"ENDIF ", "ENDIF ", "ABS", "IF V1 = 1", "INC", "IF V2 = 1", "TAR"},
                   {"ENDIF ", "ENDIF ", "ABS", "IF V1 = 1", "INC", "IF V2 = 1", "TAR"}},
        IndentCase{"NestedSubElement",
                   {"IF V1 = 1", kSub + "SUB 2", "ABS"},
                   {"IF V1 = 1", " " + kSub + "SUB 2", "  ABS"}},
        IndentCase{"SpacesStay", {"IF V1 = 1", "  ABS", "ENDIF "}, {"IF V1 = 1", "   ABS", "ENDIF "}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
