/*
 * Checks the lines that single statements compile to, the start addresses of programs and
 * subroutines, and the message and source line of statements that fail. Most tests are tables of
 * cases: a statement is wrapped into a small program, compiled by compileText(), and its lines are
 * compared after compiledBody() has taken off the first and last one. The ZRN-HV cases use the
 * table selected for that model. The multi-axis cases hand in a small table of their own, so their
 * codes depend on this code alone.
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
using testing::wrapped;
using Lines = std::vector<std::string>;

// One statement and its compiled form. A line such as &84$1000 is an opcode and its operand, so a
// case checks both the slot chosen and the value packed into it.
struct StatementCase {
    const char* statement;
    Lines lines;  // between PS0 and XX
};

void PrintTo(const StatementCase& c, std::ostream* os) {
    *os << c.statement;
}

// Checks the frame that wrapped() puts around a statement and returns what lies between. A failed
// compile or a wrong frame is recorded here, and the caller's comparison still runs.
Lines compiledBody(const testing::Compiled& s) {
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(s.ok()) << s.message << " at " << s.line;
    const Lines lines = linesOf(s.program.lines);
    // With no lines front() and back() would be undefined, and with a single line the range below
    // would start behind its end. The empty result differs from the expected lines of each case,
    // so the test still fails.
    if (lines.size() < 2)
        return {};
    EXPECT_EQ(lines.front(), "PS0");
    EXPECT_EQ(lines.back(), "XX");
    // Exactly two lines, the bare frame, give an empty body.
    return Lines(lines.begin() + 1, lines.end() - 1);
}

class HvStatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(HvStatementTest, CompilesToTheDeviceLines) {
    EXPECT_EQ(compiledBody(compileText(wrapped(GetParam().statement), "ZRN-HV")), GetParam().lines);
}

// A constant and a variable use different codes: HSPD=1000 gives &84$1000 and HSPD=V5 gives &85$5.
// Where an output number is needed too, the operand is value * 256 + number, so DO3=1 gives 1 *
// 256 + 3 = 259 and DO2=V3 gives 3 * 256 + 2 = 770. Numbers are normalised, 007 to 7 and 2.5 to 2.
// An operation lists its right operand first, then the left one, the target and the operator, as
// in V1=V2-V3. A bitwise not has the same four lines, with the constant 0 as right operand.
INSTANTIATE_TEST_SUITE_P(
    ZrnHv, HvStatementTest,
    ::testing::Values(
        // homing and jog
        StatementCase{"HOMEX+", {"&95$0"}}, StatementCase{"HOMEX-", {"&99$0"}},
        StatementCase{"HLHOMEX+", {"&100$0"}}, StatementCase{"LHOMEX-", {"&124$0"}},
        StatementCase{"ZHOMEX+", {"&204$0"}}, StatementCase{"ZOME X-", {"&200$0"}},
        StatementCase{"HPHOMEX+:100", {"&100$0"}}, StatementCase{"LPHOMEX - 5", {"&101$0"}},
        StatementCase{"JOGX+", {"&119$0"}}, StatementCase{"JOGX-", {"&123$0"}},
        // stop and abort
        StatementCase{"STOP", {"&172$0"}}, StatementCase{"STOPX", {"&172$0"}},
        StatementCase{"ABORT", {"&0$0"}}, StatementCase{"ABORTX", {"&0$0"}},
        // outputs by bit and as whole words
        StatementCase{"DO=5", {"&41$5"}}, StatementCase{"DO=V5", {"&50$5"}},
        StatementCase{"DO3=1", {"&42$259"}}, StatementCase{"DO2=V3", {"&51$770"}},
        StatementCase{"EO=1", {"&60$1"}}, StatementCase{"EO1=1", {"&63$257"}},
        StatementCase{"EO2=V4", {"&64$1026"}},
        // thread start, latch, positions and targets
        StatementCase{"SR2=1", {"&14$258"}}, StatementCase{"LT=1", {"&140$1"}},
        StatementCase{"LTX=3", {"&140$3"}}, StatementCase{"PX=007", {"&177$7"}},
        StatementCase{"PX=V5", {"&178$5"}}, StatementCase{"PX=-100", {"&177$-100"}},
        StatementCase{"EX=50", {"&72$50"}}, StatementCase{"X1000", {"&179$1000"}},
        StatementCase{"XV5", {"&180$5"}}, StatementCase{"X-20", {"&179$-20"}},
        // single words, delay, TR
        StatementCase{"ECLEARX", {"&15$0"}}, StatementCase{"ECLEARZ", {"&15$2"}},
        StatementCase{"STORE", {"&4$0"}}, StatementCase{"TAR", {"&11$0"}}, StatementCase{"RW", {"&253$0"}},
        StatementCase{"INC", {"&247$0"}}, StatementCase{"ABS", {"&246$0"}},
        StatementCase{"DELAY=500", {"DD500"}}, StatementCase{"DELAY=V7", {"DV7"}},
        StatementCase{"TR=5", {"TR5"}}, StatementCase{"WAITX", {"WX0"}}, StatementCase{"WAITU", {"WU0"}},
        // sync output, S-curve, driver settings
        StatementCase{"SYNON", {"&230$0"}}, StatementCase{"SYNOFF", {"&231$0"}},
        StatementCase{"SYNCFG=3", {"&233$3"}}, StatementCase{"SYNCFGY=V1", {"&234$1"}},
        StatementCase{"SYNPOS=V2", {"&237$2"}}, StatementCase{"SYNTIME=10", {"&251$10"}},
        StatementCase{"SCV=1", {"&166$1"}}, StatementCase{"SCV=V2", {"&167$2"}},
        StatementCase{"DRVMS=3", {"&5$3"}}, StatementCase{"DRVIT=2", {"&6$2"}},
        StatementCase{"EDIO=1", {"&10$1"}}, StatementCase{"DN=3", {"&20$3"}},
        // parameter writes
        StatementCase{"HSPD=1000", {"&84$1000"}}, StatementCase{"HSPD=V5", {"&85$5"}},
        StatementCase{"HSPD=0050", {"&84$50"}}, StatementCase{"LSPD=2.5", {"&128$2"}},
        StatementCase{"ACC=V1", {"&3$1"}}, StatementCase{"DEC=300", {"&35$300"}},
        StatementCase{"SSPD=200", {"&168$200"}}, StatementCase{"SSPDX=200", {"&168$200"}},
        StatementCase{"SSPDM=V2", {"&248$2"}}, StatementCase{"SL=1", {"&9$1"}},
        StatementCase{"TOC=100", {"&17$100"}},
        // assignments and register reads into variables
        StatementCase{"V1=5", {"CV5", "VR1", "AM"}}, StatementCase{"V1=V2-V3", {"VR3", "VR2", "VR1", "OX2"}},
        StatementCase{"V1=V2 ~ V3", {"VR3", "VR2", "VR1", "OX10"}},
        StatementCase{"V1=PX", {"&176$0", "VR1", "AM"}}, StatementCase{"V2=DO3", {"&33$3", "VR2", "AM"}},
        StatementCase{"V3=DI", {"&23$0", "VR3", "AM"}}, StatementCase{"V3=DI2", {"&24$2", "VR3", "AM"}},
        StatementCase{"V1=EO", {"&59$0", "VR1", "AM"}}, StatementCase{"V1=MSTX", {"&145$0", "VR1", "AM"}},
        StatementCase{"V1=LTS", {"&144$0", "VR1", "AM"}}, StatementCase{"V1=HSPD", {"&83$0", "VR1", "AM"}},
        StatementCase{"V1=DN", {"&22$0", "VR1", "AM"}},
        StatementCase{"V1=PX+3", {"CV3", "&176$0", "VR1", "OX1"}},
        StatementCase{"V1=V2>>2", {"CV2", "VR2", "VR1", "OX6"}},
        // bitwise not
        StatementCase{"V3=~V4", {"CV0", "VR4", "VR3", "OX10"}},
        StatementCase{"V1=~DO", {"CV0", "&32$0", "VR1", "OX10"}},
        StatementCase{"V1=~5", {"CV0", "CV5", "VR1", "OX10"}},
        // calls
        StatementCase{"GOSUB 7", {"GS7"}}));

// The address of a marker line is 37 plus its index among the compiled lines. PS0 has index 0 and
// SS3 index 6, so they start at 37 and 43.
TEST(Generate, StartAddressesOfProgramsAndSubroutines) {
    Compiled s = compileText("PRG 0\r\nV1=1\r\nGOSUB 3\r\nEND\r\nSUB 3\r\nV2=2\r\nENDSUB\r\n", "ZRN-HV");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(linesOf(s.program.lines),
              (Lines{"PS0", "CV1", "VR1", "AM", "GS3", "XX", "SS3", "CV2", "VR2", "AM", "SE"}));
    EXPECT_EQ(s.program.lines.size(), 11u);
    EXPECT_EQ(s.program.prgStart[0], 37);
    EXPECT_EQ(s.program.subStart[3], 43);
    // Subroutine 0 is a valid number that this source does not define, so its entry must hold -1
    // and not 0.
    EXPECT_EQ(s.program.subStart[0], -1);
    // Programs and subroutines the source does not have start nowhere.
    EXPECT_EQ(s.program.prgStart[2], -1);
    EXPECT_EQ(s.program.subStart[7], -1);
}

// The text form carries the program and subroutine numbers in its marker lines.
TEST(Generate, ProgramFourAndSubroutineThirtyTwoInTheTextForm) {
    // Uses the highest numbers that compile for this model; PRG 5 and SUB 33 are among the failure
    // cases. SS32 has index 3, which gives the address 37 + 3 = 40.
    Compiled s = compileText("PRG 4\r\nGOSUB 32\r\nEND\r\nSUB 32\r\nENDSUB\r\n", "ZRN-HV");
    ASSERT_TRUE(s.ok()) << s.message;
    EXPECT_EQ(linesOf(s.program.lines), (Lines{"PS4", "GS32", "XX", "SS32", "SE"}));
    EXPECT_EQ(s.program.prgStart[4], 37);
    EXPECT_EQ(s.program.subStart[32], 40);
}

// Calls Compile() directly with an empty token table. No PS or XX line may be added on its own,
// since the frame comes from the PRG and END lines of a source.
TEST(Generate, NoTokenLinesGiveNoCompiledLines) {
    const CompiledProgram program = Compile(TokenTable(), testing::targetFor("ZRN-HV"));
    EXPECT_TRUE(program.lines.empty());
}

// The number is read as a value, so the leading zero must not reach the marker line.
TEST(Generate, PrgTwoDigitsIsTheSameProgram) {
    EXPECT_EQ(linesOf(compileText("PRG 02\r\nEND\r\n", "ZRN-HV").program.lines), (Lines{"PS2", "XX"}));
}

// Failures of the generator, with the statement's own source line.
struct FailureCase {
    const char* source;
    const char* message;
    std::int32_t line;
    // Last in the struct and with a default, so that a case can leave it out; only the cases for
    // another model name one.
    const char* model = "ZRN-HV";
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.model << " " << printable::Quoted(c.source) << " " << c.message;
}

class GenerateFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The source must pass the step that checked() reports on and fail afterwards. The line must be
// that of the statement in the source, with blank lines and comment lines counted.
TEST_P(GenerateFailureTest, StopsAtTheStatement) {
    Compiled s = compileText(GetParam().source, GetParam().model);
    EXPECT_TRUE(s.checked()) << s.message;
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message, GetParam().message);
    EXPECT_EQ(s.line, GetParam().line);
}

// Several cases stand on a limit: 65536 and -1 are outside the range for DO3, while PRG 4 and SUB
// 32, which compile on ZRN-HV, are refused on the KVX models named here. Spaces decide how a
// statement is split, so V1=V2^V3 is an Assignment Error! but V1=V2 ^ V3 is an Unknown Operation!.
// The same statement can fail differently by model: TPE=5 gives Error! on ZRN-HV and Unknown
// Command! on KVX-43, where its slot is empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, GenerateFailureTest,
    ::testing::Values(FailureCase{"PRG 0\r\n' note\r\nV1=V2^V3\r\nEND\r\n", "Assignment Error!", 3},
                      FailureCase{"PRG 0\r\nV1=EO5\r\nEND\r\n", "Assignment Error!", 2},
                      FailureCase{"PRG 0\r\nV1=V2 ^ V3\r\nEND\r\n", "Unknown Operation!", 2},
                      FailureCase{"PRG 0\r\nV1=V2 ^ ~V3\r\nEND\r\n", "Operation Argument Error!", 2},
                      FailureCase{"PRG 0\r\nV1=DN+1\r\nEND\r\n", "Operation Argument Error!", 2},
                      FailureCase{"PRG 0\r\nV1 = ~V2 + 3\r\nEND\r\n", "Operation Argument Error!", 2},
                      FailureCase{"PRG 0\r\n\r\nY100\r\nEND\r\n", "Unknown Command!", 3},
                      FailureCase{"PRG 0\r\nV1=SO\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nSTOP=5\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nDLX=5\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nTOC=V1\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nARCN1:2:3\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nTPE=5\r\nEND\r\n", "Error!", 2},
                      FailureCase{"PRG 5\r\nEND\r\n", "Error PRG Number!", 1},
                      FailureCase{"PRG 0\r\nEND\r\nSUB 33\r\nENDSUB\r\n", "Error SUB Number!", 3},
                      // the binary form has header records for programs 0 to 3 and subroutines 0 to 31
                      FailureCase{"PRG 4\r\nEND\r\n", "Error PRG Number!", 1, "KVX-44F"},
                      FailureCase{"PRG 0\r\nEND\r\nSUB 32\r\nENDSUB\r\n", "Error SUB Number!", 3, "KVX-44S"},
                      // tokens after the fifth, a second axis on a single-axis model, a statement that
                      // compiles to nothing
                      FailureCase{"PRG 0\r\nV1 = V2 + V3 + V4\r\nEND\r\n", "Unknown Operation!", 2},
                      FailureCase{"PRG 0\r\nV1 = V2 + V3 +\r\nEND\r\n", "Unknown Operation!", 2},
                      FailureCase{"PRG 0\r\nX100 Y-200\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nXV1 Y5 Z6\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nEO5=1\r\nEND\r\n", "Unknown Command!", 2},
                      FailureCase{"PRG 0\r\nLT=1\r\nEND\r\n", "Unknown Command!", 2, "KVX-43"},
                      FailureCase{"PRG 0\r\nDO3=-1\r\nEND\r\n", "Value Range Error!", 2},
                      FailureCase{"PRG 0\r\nDO3=65536\r\nEND\r\n", "Value Range Error!", 2},
                      FailureCase{"PRG 0\r\nSR1=-5\r\nEND\r\n", "Value Range Error!", 2},
                      // slots the model's table leaves empty
                      FailureCase{"PRG 0\r\nTPE=5\r\nEND\r\n", "Unknown Command!", 2, "KVX-43"},
                      FailureCase{"PRG 0\r\nT500\r\nEND\r\n", "Unknown Command!", 2, "KVX-43"},
                      FailureCase{"PRG 0\r\nECLEARX\r\nEND\r\n", "Unknown Command!", 2, "KVX-42"}));

// A multi-axis model with a table that holds only the codes these cases use.
OpcodeTable multiAxisTable() {
    // Slots that are not set below stay empty, so a new case for another statement needs its slot
    // added here first. Code 0 does not mean empty: ABORT has it and compiles to &0$255.
    OpcodeTable t;
    // The codes are all different, so the number after the ampersand shows which slot the
    // generator picked. They only have to agree with the expected lines of the cases.
    const std::pair<Slot, int> codes[] = {
        {Slot::HOME, 120},        {Slot::HPHOME, 121},     {Slot::HLHOMEX_minus, 101},
        {Slot::JOG_plus, 119},    {Slot::ABORT, 0},        {Slot::STOP, 8},
        {Slot::STOP_var, 9},      {Slot::Arg1_value, 30},  {Slot::Arg1_var, 31},
        {Slot::Arg2_value, 32},   {Slot::Arg2_var, 33},    {Slot::Arg3_value, 34},
        {Slot::Arg3_var, 35},     {Slot::Arg4_value, 36},  {Slot::Arg4_var, 37},
        {Slot::ARC, 38},          {Slot::CIR, 39},         {Slot::MoveX_value, 40},
        {Slot::MoveX_var, 41},    {Slot::MoveY_value, 42}, {Slot::MoveY_var, 43},
        {Slot::MoveZ_value, 44},  {Slot::MoveU_var, 47},   {Slot::MOVE, 107},
        {Slot::SYNPOS_value, 50}, {Slot::SYNPOS_var, 51},  {Slot::JOYENA_value, 52},
        {Slot::JOYENA_zero, 53},  {Slot::JOYENA_var, 54},  {Slot::JOYHS_value, 55},
        {Slot::SSPDM_value, 56},  {Slot::SL_value, 57},    {Slot::MPGM_var, 58},
        {Slot::LT_value, 59},     {Slot::SCV_value, 60},   {Slot::SYNCFG_var, 61},
        {Slot::PX_var, 62},       {Slot::TPE_value, 63},   {Slot::SSPDM_var, 64},
        {Slot::PWM_read, 65},     {Slot::POLX_read, 66},
    };
    for (auto [slot, code] : codes)
        t.set(slot, code);
    return t;
}

// The model is part of the case because it decides the packing: SSPDMZ=V3 gives 3 * 256 + 2 = 770
// on KVX-42 but plain 3 on ZRN-TC-L, which has no axis in the value.
struct MultiAxisCase {
    const char* model;
    // True selects the HOME and HPHOME slots with the packed operand. False selects a slot for
    // each kind and direction, and the position is dropped: HPHOMEX - 1000 becomes the one line
    // &101$0.
    bool combinedHome;
    // May hold several source lines joined by CR LF, for cases where one statement could affect
    // the next or where a jump has to cross a move.
    const char* statement;
    Lines lines;
};

void PrintTo(const MultiAxisCase& c, std::ostream* os) {
    *os << c.model << " " << c.statement;
}

class MultiAxisTest : public ::testing::TestWithParam<MultiAxisCase> {};

// The table and the home flag are passed to compileText() explicitly, so these cases test how
// operands are built and not which table a model gets.
TEST_P(MultiAxisTest, PacksAxesIntoTheValues) {
    const OpcodeTable table = multiAxisTable();
    const MultiAxisCase& c = GetParam();
    EXPECT_EQ(compiledBody(compileText(wrapped(c.statement), c.model, &table, c.combinedHome)), c.lines);
}

// Axes count from X = 0 to U = 3. A combined home is kind * 65536, plus 256 for the plus
// direction, plus the axis: ZHOME Z+ gives 2 * 65536 + 256 + 2 = 131330. A home position is
// position * 4 + axis, so 1000 on Z gives 4002. Settings with an axis hold value * 256 + axis, so
// JOYHSY=10 gives 2561. Moves end with a mask of X 1, Y 2, Z 4 and U 8, so Y and Z give 6. Arcs on
// KVX-42 use the same mask, plus 100 for P: XZ gives 5 or 105.
INSTANTIATE_TEST_SUITE_P(
    Packing, MultiAxisTest,
    ::testing::Values(
        // combined home: kind, direction and axis in one operand
        MultiAxisCase{"KVX-42", true, "HOMEY +", {"&120$257"}},
        MultiAxisCase{"KVX-42", true, "HLHOMEU -", {"&120$262147"}},
        MultiAxisCase{"KVX-42", true, "ZHOME Z+", {"&120$131330"}},
        MultiAxisCase{"KVX-42", true, "HPHOMEZ + 1000", {"&121$4002", "&120$327938"}},
        MultiAxisCase{"KVX-42", true, "LPHOMEX - :-5", {"&121$-20", "&120$393216"}},
        MultiAxisCase{"KVX-42", false, "HPHOMEX - 1000", {"&101$0"}},
        // jog, abort, stop
        MultiAxisCase{"KVX-42", true, "JOGZ -", {"&119$2"}},
        MultiAxisCase{"KVX-42", true, "JOGX +", {"&119$256"}},
        MultiAxisCase{"KVX-42", true, "ABORT", {"&0$255"}}, MultiAxisCase{"KVX-42", true, "STOP", {"&8$255"}},
        MultiAxisCase{"KVX-42", true, "STOPY", {"&8$1"}},
        MultiAxisCase{"KVX-42", true, "STOP = V9", {"&9$9"}},
        // arcs and circles
        MultiAxisCase{"KVX-42", true, "ARCXZN100:200:V3", {"&30$100", "&32$200", "&35$3", "&38$5"}},
        MultiAxisCase{"KVX-42", true, "ARCXZP100:200:V3", {"&30$100", "&32$200", "&35$3", "&38$105"}},
        MultiAxisCase{"KVX-43", true, "ARCXZN100:200:V3", {"&30$100", "&32$200", "&35$3", "&38$0"}},
        MultiAxisCase{"KVX-43", true, "ARCXZP100:200:V3", {"&30$100", "&32$200", "&35$3", "&38$1"}},
        MultiAxisCase{"KVX-42", true, "ARCYUN1:2:3:4", {"&30$1", "&32$2", "&34$3", "&36$4", "&38$10"}},
        MultiAxisCase{"KVX-42", true, "ARCN1:2:3:4:5", {"&30$1", "&32$2", "&34$3", "&38$3"}},
        MultiAxisCase{"KVX-42", true, "CIRN5:6", {"&30$5", "&32$6", "&39$3"}},
        MultiAxisCase{"KVX-42", true, "CIRTP5:6", {"&30$5", "&32$6", "&39$107"}},
        MultiAxisCase{"KVX-42", true, "CIRN5:6:7", {"&30$5", "&32$6", "&36$7", "&39$3"}},
        // without axes the X-Y plane, also after a statement in another plane
        MultiAxisCase{"KVX-42",
                      true,
                      "ARCXZN1:2:3\r\nCIRN5:6",
                      {"&30$1", "&32$2", "&34$3", "&38$5", "&30$5", "&32$6", "&39$3"}},
        MultiAxisCase{"KVX-42", true, "CIRXYN5:V6", {"&30$5", "&33$6", "&39$3"}},
        // multi-axis move: one line per axis and the mask
        MultiAxisCase{"KVX-42", true, "Y100 Z-50", {"&42$100", "&44$-50", "&107$6"}},
        MultiAxisCase{"KVX-42", true, "XV2", {"&41$2", "&107$1"}},
        MultiAxisCase{"KVX-42", true, "X1000 Y-500", {"&40$1000", "&42$-500", "&107$3"}},
        // a jump over a move counts all its lines
        MultiAxisCase{"KVX-42",
                      true,
                      "IF V1 = 1\r\nX1000 Y2000 Z-50\r\nENDIF",
                      {"VR1", "CV1", "JI3$2", "JR6", "&40$1000", "&42$2000", "&44$-50", "&107$7", "EI0"}},
        MultiAxisCase{"KVX-42", true, "I100:V2:300:V4", {"&40$100", "&43$2", "&44$300", "&47$4", "&107$15"}},
        // settings that carry the axis
        MultiAxisCase{"KVX-42", true, "SYNPOS=100000", {"&50$25600000"}},
        MultiAxisCase{"KVX-42", true, "SYNPOSY=V3", {"&51$769"}},
        MultiAxisCase{"KVX-42", true, "SYNCFGY=V0", {"&61$1"}},
        MultiAxisCase{"KVX-42", true, "JOYENA=0", {"&52$0"}},
        MultiAxisCase{"KVX-42", true, "JOYHSY=10", {"&55$2561"}},
        MultiAxisCase{"KVX-42", true, "SSPDMY=3", {"&56$769"}},
        MultiAxisCase{"KVX-42", true, "SLX=1", {"&57$256"}},
        MultiAxisCase{"KVX-22", true, "SLX=1", {"&57$257"}},
        MultiAxisCase{"KVX-42", true, "MPGMZ=V4", {"&58$1026"}},
        MultiAxisCase{"KVX-42", true, "LTY=1", {"&59$257"}},
        MultiAxisCase{"KVX-42", true, "SCVX=5", {"&60$1280"}},
        MultiAxisCase{"KVX-42", true, "SSPDMZ=V3", {"&64$770"}},
        MultiAxisCase{"ZRN-TC-L", true, "SSPDMZ=V3", {"&64$3"}},
        MultiAxisCase{"ZRN-TC-L", true, "SYNCFGY=V0", {"&61$0"}},
        MultiAxisCase{"ZRN-TC-L", true, "JOYHSY=10", {"&55$10"}},
        MultiAxisCase{"KVX-22", true, "TPE=5", {"&63$5"}},
        // variable 0 and register operands on either side of an operation
        MultiAxisCase{"KVX-42", true, "PX=V0", {"&62$0"}},
        MultiAxisCase{"KVX-42", true, "V1=V0", {"VR0", "VR1", "AM"}},
        MultiAxisCase{"KVX-42", true, "V1=PWM1+3", {"CV3", "&65$0", "VR1", "OX1"}},
        MultiAxisCase{"KVX-42", true, "V1=3+PWM2", {"&65$0", "CV3", "VR1", "OX1"}},
        MultiAxisCase{"KVX-42", true, "V1=V0-POLX", {"&66$0", "VR0", "VR1", "OX2"}},
        // the joystick enable: the variable slot on every model, the zero slot for the constant 0
        MultiAxisCase{"ZRN-TC-L", true, "JOYENA=0", {"&53$0"}},
        MultiAxisCase{"ZRN-TC-L", true, "JOYENA=1", {"&52$1"}},
        MultiAxisCase{"ZRN-TC-L", true, "JOYENA=V1", {"&54$1"}},
        MultiAxisCase{"ZRN-TC-L", true, "JOYENA=V0", {"&54$0"}}));

// A run-time failure inside a statement is a failure at its line, not a crash.
TEST(Generate, HomePositionThatIsNoNumberIsAGeneralError) {
    const OpcodeTable table = multiAxisTable();
    // The home flag must be true here, because only the combined form puts the position into a
    // line and so has to turn V5 into a number.
    Compiled s = compileText(wrapped("HPHOMEX + V5"), "KVX-42", &table, true);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message, "General Error!");
    EXPECT_EQ(s.line, 2);
}

// The mask adds X 1, Y 2, Z 4 and U 8 and is returned as decimal text, so YU gives 2 + 8 as "10".
// The letters are read from the statement itself, and the values after N or P may be absent.
TEST(GetAxisSelect, MasksOfTheAxisPairs) {
    EXPECT_EQ(getAxisSelect("CIRXYN5:6"), "3");
    EXPECT_EQ(getAxisSelect("ARCYUN1:2:3"), "10");
    EXPECT_EQ(getAxisSelect("ARCXZN"), "5");
    EXPECT_EQ(getAxisSelect("ARCZUP"), "12");
    // A counts 8 just as U does, and the order of the two letters does not matter: A and X give 8
    // + 1 = 9.
    EXPECT_EQ(getAxisSelect("ARCAXN"), "9");
}

}  // namespace
}  // namespace compiler
