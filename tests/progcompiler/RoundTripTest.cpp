// Compile, decompile the result, compile the decompiled text again: the same compiled program.
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "tests/support/Printable.h"

namespace {

using progtest::crlf;
using progtest::ProgramRun;

struct RoundTrip {
    // The test's name in the GoogleTest output, so it must be unique among the cases.
    const char* name;
    std::string model;
    std::vector<std::string> program;
};
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.model << " " << printable::Quoted(printable::Joined(c.program));
}

class CompileDecompileCompile : public ::testing::TestWithParam<RoundTrip> {
  protected:
    // One compile of source in p's folder; the compiled program's bytes.
    static std::string compile(const ProgramRun& p, const std::string& model, const std::string& source) {
        p.writeJob({"MOD:" + model, "OPE:COMPILE", "FIL:" + source});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return one.
        EXPECT_TRUE(p.run());
        return p.read("CompileOut.txt");
    }
};

TEST_P(CompileDecompileCompile, GivesTheSameProgram) {
    const auto& c = GetParam();
    ProgramRun p;
    p.write("Program.prg", crlf(c.program));
    // Has to be kept in memory, because the last compile overwrites CompileOut.txt.
    const std::string first = compile(p, c.model, "Program.prg");
    ASSERT_EQ(first.find("Failed"), std::string::npos) << first;
    p.writeJob({"MOD:" + c.model, "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run());
    const std::string decompiled = p.read("DecompileOut.prg");
    ASSERT_EQ(decompiled.find("FAILED"), std::string::npos) << decompiled;
    EXPECT_EQ(compile(p, c.model, "DecompileOut.prg"), first) << decompiled;
}

// Many settings appear both with a constant and with a variable, because the two compile to
// different codes and have to be told apart on the way back. The nested and chained blocks test
// that jump lines turn into the same IF, WHILE and REPEAT structure again. The last case takes the
// same path through binary records instead of text lines.
INSTANTIATE_TEST_SUITE_P(
    Programs, CompileDecompileCompile,
    ::testing::Values(
        RoundTrip{"FlowExample",
                  "ZRN-HV",
                  {"PRG 0", "V1 = 0", "WHILE V1 < 10", "V1 = V1 + 1", "IF V1 = 5", "HSPD = 1000", "ELSE",
                   "HSPD = 2000", "ENDIF", "ENDWHILE", "END"}},
        RoundTrip{
            "RepeatLoopWhile", "ZRN-HV", {"PRG 0", "REPEAT", "V1 = V1 + 1", "LOOPWHILE V1 < 10", "END"}},
        RoundTrip{"IfElseIf",
                  "ZRN-HV",
                  {"PRG 0", "IF V1 > 1", "ABS", "ELSEIF V1 <= 2", "INC", "ELSEIF V1 != 3", "TAR", "ELSE",
                   "STORE", "ENDIF", "END"}},
        RoundTrip{"Subroutines",
                  "ZRN-HV",
                  {"PRG 0", "GOSUB 1", "GOSUB 2", "END", "SUB 1", "V2 = 5", "ENDSUB", "SUB 2", "V3 = V2 * 7",
                   "ENDSUB"}},
        RoundTrip{"Operations",
                  "ZRN-HV",
                  {"PRG 0", "V1 = V2 + 3", "V1 = V2 - V3", "V1 = V2 * 4", "V1 = V2 / 5", "V1 = V2 % 6",
                   "V1 = V2 >> 1", "V1 = V2 << 2", "V1 = V2 & 7", "V1 = V2 | 8", "V1 = ~V4", "END"}},
        RoundTrip{"SettingsAndReads",
                  "ZRN-HV",
                  {"PRG 0", "HSPD=1000", "HSPD=V5", "LSPD=100", "LSPD=V6", "ACC=300", "ACC=V7", "DEC=400",
                   "DEC=V8", "V1 = HSPD", "V1 = LSPD", "V1 = ACC", "V1 = DEC", "V1 = PX", "V1 = EX",
                   "V1 = DI", "V1 = DO", "V1 = MSTX", "END"}},
        RoundTrip{"Motion",
                  "ZRN-HV",
                  {"PRG 0", "X1000", "XV5", "WAITX", "HOMEX+", "HOMEX-", "JOGX+", "JOGX-", "ZOMEX+",
                   "ZHOMEX-", "LHOMEX+", "HLHOMEX-", "STOP", "ABORT", "ABS", "INC", "END"}},
        RoundTrip{"Delays", "ZRN-HV", {"PRG 0", "DELAY=100", "DELAY=V3", "TR=5", "END"}},
        RoundTrip{"EveryFamily",
                  "ZRN-HV",
                  {"PRG 0",     "DO=5",      "DO=V5",    "DO3=1",      "DO2=V3",     "EO=1",    "EO1=1",
                   "EO2=V4",    "SR2=1",     "LTX=3",    "PX=-100",    "PX=V5",      "EX=50",   "EX=V2",
                   "ECLEARX",   "STORE",     "TAR",      "RW",         "SYNON",      "SYNOFF",  "SYNCFG=3",
                   "SYNCFG=V1", "SYNPOS=V2", "SYNPOS=7", "SYNTIME=10", "SYNTIME=V1", "SCV=1",   "SCV=V2",
                   "DRVMS=3",   "DRVIT=2",   "DRVIC=1",  "DRVRC=4",    "EDIO=1",     "DN=3",    "DN=V3",
                   "SSPDX=200", "SSPDX=V1",  "SSPDM=V2", "SSPDM=5",    "SL=1",       "TOC=100", "HLHOMEX+",
                   "LHOMEX-",   "ZHOMEX+",   "ZOMEX-",   "V2=DO3",     "V3=DI2",     "V3=DI",   "V1=EO",
                   "V1=EO2",    "V1=LTS",    "V1=LTE",   "V1=LTP",     "V1=DN",      "V1=PX+3", "V1=~DO",
                   "V1=RWSTAT", "V1=PSX",    "V1=DX",    "V1=SYNSTAT", "IF DI1 = 1", "ABS",     "ENDIF",
                   "END"}},
        RoundTrip{"ProgramFourSubroutine32",
                  "ZRN-HV",
                  {"PRG 0", "GOSUB 32", "END", "PRG 4", "V1 = 1", "END", "SUB 32", "V2 = 2", "ENDSUB"}},
        RoundTrip{
            "BinaryKvx44F", "KVX-44F", {"PRG 0", "HSPD=25600001", "HSPD=V5", "V1 = HSPD", "ABORT", "END"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A program may call a subroutine it does not hold (the compiler accepts it, the device reports the
// call when it runs): the decompiled text shows the call with a comment line that names it, and compiles
// to the same program again.
TEST_F(CompileDecompileCompile, CallOfASubroutineTheProgramDoesNotHold) {
    // SUB 3 is there and SUB 7 is not, so only calls of 7 may get the extra line. One of them
    // stands inside the IF and one outside, which shows that the added comment takes the
    // indentation of its call. The test names its models itself: a TEST_F has no parameter, and
    // GetParam() must not be used in it.
    const std::vector<std::string> program = {"PRG 0",   "V1 = 1", "IF V1 = 1", "GOSUB 7", "ENDIF", "GOSUB 3",
                                              "GOSUB 7", "END",    "SUB 3",     "V2 = 2",  "ENDSUB"};
    const std::string sub = ";" + std::string(25, '*');
    // clang-format off
    const std::vector<std::string> decompiled = {sub,
                                                 "PRG 0",
                                                 "V1=1",
                                                 "IF V1 = 1",
                                                 " GOSUB 7",
                                                 " ; GOSUB 7 calls SUB 7, which this program does not hold",
                                                 "ENDIF ",
                                                 "GOSUB 3",
                                                 "GOSUB 7",
                                                 "; GOSUB 7 calls SUB 7, which this program does not hold",
                                                 "END",
                                                 "",
                                                 sub,
                                                 "SUB 3",
                                                 " V2=2",
                                                 "ENDSUB ",
                                                 ""};
    // clang-format on
    for (const std::string model : {"ZRN-HV", "KVX-44F"}) {  // text lines and records
        // A new folder for each model, so no result of the first can pass for one of the second.
        ProgramRun p;
        p.write("Program.prg", crlf(program));
        const std::string first = compile(p, model, "Program.prg");
        ASSERT_EQ(first.find("Failed"), std::string::npos) << model << first;
        p.writeJob({"MOD:" + model, "OPE:DECOMPILE", "FIL:CompileOut.txt"});
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), crlf(decompiled)) << model;
        // The added comment lines produce no compiled lines, so the bytes still agree.
        EXPECT_EQ(compile(p, model, "DecompileOut.prg"), first) << model;
    }
}

// The largest program the compiler writes (every compiled line index in use) decompiles, and one
// compiled line more is a failed compile.
TEST_F(CompileDecompileCompile, LargestCompiledProgramDecompiles) {
    // PS0, 999,999 assignments of three lines, two one-line statements, XX: 3,000,001 lines.
    std::string source = "PRG 0\r\n";
    // About 6 MB are needed, 999,999 lines of six bytes, so the string does not regrow in the
    // loop.
    source.reserve(8 * 1000000);
    for (int i = 0; i < 999999; ++i)
        source += "V1=5\r\n";
    // END stays out of source, so that the second half of the test can put one more statement
    // before it.
    source += "HSPD=1\r\nHSPD=2\r\n";
    ProgramRun p;
    p.write("Program.prg", source + "END\r\n");
    const std::string compiled = compile(p, "ZRN-HV", "Program.prg");
    ASSERT_EQ(compiled.find("Failed"), std::string::npos) << compiled.substr(0, 200);
    // 1 + 3 * 999,999 + 2 + 1 = 3,000,001 lines, and the empty last line is counted as well.
    EXPECT_EQ(p.read("CompileOut_LineCount.txt"), crlf({"3000002"}));
    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run(60000));
    const std::string decompiled = p.read("DecompileOut.prg");
    // Looks only at the start of the text, where a failure would stand, instead of searching
    // megabytes. The message is cut for the same reason.
    ASSERT_EQ(decompiled.rfind("FAILED", 0), std::string::npos) << decompiled.substr(0, 200);
    EXPECT_NE(decompiled.find("HSPD=1\r\nHSPD=2\r\nEND\r\n", decompiled.size() - 40), std::string::npos);

    // Counted from 0, XX had index 3,000,000, the last one allowed. HSPD=3 now takes that index
    // and the overflow falls on END. Its source line is 1 + 999,999 + 3 + 1 = 1,000,004, the
    // number in the message.
    p.write("Program.prg", source + "HSPD=3\r\nEND\r\n");
    EXPECT_EQ(
        compile(p, "ZRN-HV", "Program.prg"),
        crlf({"Failed Compile!", "Line overflow! Compiled lines has exceeded: 3000000", "Line: 1000004"}));
}

}  // namespace
