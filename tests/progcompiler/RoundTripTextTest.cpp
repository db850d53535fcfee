// Compile a program, decompile the compiled file: the program text comes back in the decompiler's form
// (separator before PRG and SUB, no spaces around "=", one space of indent per open block).
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "tests/support/Printable.h"

namespace {

using progtest::crlf;
using progtest::ProgramRun;

const std::string kSeparator = ";" + std::string(25, '*');

// The job settings, source and expected text of one round trip. The last member has a default, so
// a case that calls no subroutine can leave it out.
struct TextCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores. The model cannot serve: it contains hyphens, and KVX-43 appears in several
    // cases with different firmware.
    const char* name;
    std::string model;
    std::string firmware;               // empty: no VER line
    std::vector<std::string> source;    // the lines between "PRG 0" and "END"
    // Needed only where the text changes on the way. "T100" comes back as typed, so that case
    // leaves the list empty, while "HSPD = 100" must be listed as "HSPD=100".
    std::vector<std::string> expected;  // the decompiled lines between "PRG 0" and "END"; empty: the source
    // Must match the number after GOSUB in the source: HvFlow has "GOSUB 1" and gives 1, NwFlow
    // has "GOSUB 2" and gives 2.
    int calledSub = -1;                 // when not -1, the empty SUB the source calls follows END
};
// googletest finds this by argument type and uses it to describe the parameter, so a failing case
// shows its model and program in readable form.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.model << " " << printable::Quoted(printable::Joined(c.source));
}

class CompileDecompileText : public ::testing::TestWithParam<TextCase> {};

// Builds the source and the expected text side by side, compiles the source, then feeds the
// compiled file to a second run and compares its output with the expected text. An error in either
// direction shows up as a text difference, except one that both directions share and that cancels
// out.
TEST_P(CompileDecompileText, GivesTheProgramTextBack) {
    const auto& c = GetParam();
    std::vector<std::string> source = {"PRG 0"};
    source.insert(source.end(), c.source.begin(), c.source.end());
    source.push_back("END");
    std::vector<std::string> expected = {kSeparator, "PRG 0"};
    // The expected body holds the indent as literal spaces. In HvFlow "HSPD = 1000" stands inside
    // WHILE and IF, so it is listed as two spaces and "HSPD=1000", while ELSEIF and ELSE go back
    // to the one space of their IF. Comparisons such as "V1 < 10" keep the spaces around their
    // operator.
    const auto& body = c.expected.empty() ? c.source : c.expected;
    expected.insert(expected.end(), body.begin(), body.end());
    expected.insert(expected.end(), {"END", ""});  // END's own line end
    // The called subroutine is added to the source as an empty SUB block. With calledSub 1 the
    // source gains "SUB 1" and "ENDSUB", and the result must show a separator, "SUB 1" and "ENDSUB
    // " with a space at its end, as ENDIF and ENDWHILE also have.
    if (c.calledSub != -1) {
        const std::string sub = "SUB " + std::to_string(c.calledSub);
        source.insert(source.end(), {sub, "ENDSUB"});
        expected.insert(expected.end(), {kSeparator, sub, "ENDSUB "});
    }
    expected.push_back("");  // the file's empty line

    // One ProgramRun serves both runs, so the second finds the CompileOut.txt that the first one
    // wrote.
    ProgramRun p;
    p.write("Program.prg", crlf(source));
    // The operation must stay at index 1 and the file at index 2, because the second job
    // overwrites these two entries in place. The optional VER line is therefore added at the end.
    std::vector<std::string> job = {"MOD:" + c.model, "OPE:COMPILE", "FIL:Program.prg"};
    if (!c.firmware.empty())
        job.push_back("VER:" + c.firmware);
    p.writeJob(job);
    ASSERT_TRUE(p.run());
    const std::string compiled = p.read("CompileOut.txt");
    ASSERT_EQ(compiled.find("Failed"), std::string::npos) << compiled;
    // Only the operation and the input file change. The MOD and VER lines stay as they were, so
    // the codes are read back for the same model and firmware they were written for.
    job[1] = "OPE:DECOMPILE";
    job[2] = "FIL:CompileOut.txt";
    p.writeJob(job);
    ASSERT_TRUE(p.run());
    // Compares the whole file, so indent, trailing spaces and the empty lines at the end count as
    // much as the words.
    EXPECT_EQ(p.read("DecompileOut.prg"), crlf(expected));
}

// One program per statement family of each model's table; the flow and structure words, which need no
// table, on the models without codes.
INSTANTIATE_TEST_SUITE_P(
    Models, CompileDecompileText,
    ::testing::Values(
        // A single-axis model writes STOP and ABORT for every axis as 0, the same as STOPX and ABORTX.
        TextCase{"TclStopAbort",
                 "ZRN-TC-L",
                 "",
                 {"STOP", "ABORT", "STOPX", "ABORTX"},
                 {"STOP", "ABORT", "STOP", "ABORT"}},
        TextCase{"TclSettings",
                 "ZRN-TC-L",
                 "",
                 {"HSPD = 100", "HSPD=V3", "V1=HSPD", "HOMEX+", "DEC=5"},
                 {"HSPD=100", "HSPD=V3", "V1=HSPD", "HOMEX+", "DEC=5"}},
        TextCase{"TclTarget", "ZRN-TC-L", "331QZT", {"T100", "TV3"}, {}},
        TextCase{"GbWords", "ZRN-GB", "", {"STOP", "ABORT", "HSPD=100", "HSPD=V1", "V1=HSPD", "HOMEX+"}, {}},
        TextCase{"HvStopAbort", "ZRN-HV", "", {"STOP", "ABORT", "ABORTX"}, {"STOP", "ABORT", "ABORT"}},
        // The sync, latch, S-curve and soft-limit words come back in their X forms.
        TextCase{
            "HvMotionAndSync",
            "ZRN-HV",
            "",
            {"X1000",      "XV5",     "HOMEX+",   "HOMEX-",    "JOGX+",    "JOGX-",     "LTX=3",
             "SYNON",      "SYNOFF",  "SYNCFG=3", "SYNCFG=V1", "SYNPOS=7", "SYNPOS=V2", "SYNTIME=10",
             "SYNTIME=V1", "SSPDM=5", "SSPDM=V2", "SL=1",      "SCV=1",    "SCV=V2",    "ECLEARX",
             "SR2=1",      "DO3=1",   "DO2=V3",   "EO1=1",     "EO2=V4"},
            {"X1000",       "XV5",      "HOMEX+",    "HOMEX-",     "JOGX+",     "JOGX-",      "LTX=3",
             "SYNONX",      "SYNOFFX",  "SYNCFGX=3", "SYNCFGX=V1", "SYNPOSX=7", "SYNPOSX=V2", "SYNTIMEX=10",
             "SYNTIMEX=V1", "SSPDMX=5", "SSPDMX=V2", "SLX=1",      "SCVX=1",    "SCVX=V2",    "ECLEARX",
             "SR2=1",       "DO3=1",    "DO2=V3",    "EO1=1",      "EO2=V4"}},
        TextCase{
            "HvSettings",
            "ZRN-HV",
            "",
            {"DO=5",    "DO=V5",   "EO=1",     "EO=V2",     "PX=-100",  "PX=V5",     "EX=50",    "EX=V2",
             "STORE",   "TAR",     "RW",       "ABS",       "INC",      "TOC=100",   "DRVMS=3",  "DRVIT=2",
             "DRVIC=1", "DRVRC=4", "EDIO=1",   "DN=3",      "DN=V3",    "SSPDX=200", "SSPDX=V1", "ZOMEX+",
             "ZHOMEX-", "LHOMEX+", "HLHOMEX-", "DELAY=100", "DELAY=V3", "TR=5"},
            {"DO=5",    "DO=V5",   "EO=1",     "EO=V2",     "PX=-100",  "PX=V5",     "EX=50",    "EX=V2",
             "STORE",   "TAR",     "RW",       "ABS",       "INC",      "TOC=100",   "DRVMS=3",  "DRVIT=2",
             "DRVIC=1", "DRVRC=4", "EDIO=1",   "DN=3",      "DN=V3",    "SSPDX=200", "SSPDX=V1", "ZOMEX+",
             "ZHOMEX-", "LHOMEX+", "HLHOMEX-", "DELAY=100", "DELAY=V3", "TR=5"}},
        TextCase{"HvReads",
                 "ZRN-HV",
                 "",
                 {"HSPD=V5", "LSPD=100", "ACC=V7",    "DEC=400", "V1=LSPD", "V1=ACC",    "V1=DEC", "V1=PX",
                  "V1=EX",   "V1=DI",    "V1=DO",     "V1=MSTX", "V2=DO3",  "V3=DI2",    "V1=EO",  "V1=EO2",
                  "V1=LTS",  "V1=DN",    "V1=RWSTAT", "V1=PSX",  "V1=DX",   "V1=SYNSTAT"},
                 {"HSPD=V5", "LSPD=100", "ACC=V7",    "DEC=400", "V1=LSPD", "V1=ACC",     "V1=DEC", "V1=PX",
                  "V1=EX",   "V1=DI",    "V1=DO",     "V1=MSTX", "V2=DO3",  "V3=DI2",     "V1=EO",  "V1=EO2",
                  "V1=LTSX", "V1=DN",    "V1=RWSTAT", "V1=PSX",  "V1=DX",   "V1=SYNSTATX"}},
        TextCase{"HvOperations",
                 "ZRN-HV",
                 "",
                 {"V1 = V2 + 3", "V1 = V2 - V3", "V1 = V2 * 4", "V1 = V2 / 5", "V1 = V2 % 6", "V1 = V2 >> 1",
                  "V1 = V2 << 2", "V1 = V2 & 7", "V1 = V2 | 8", "V1 = ~V4", "V1=PX+3", "V1=~DO"},
                 {"V1=V2+3", "V1=V2-V3", "V1=V2*4", "V1=V2/5", "V1=V2%6", "V1=V2>>1", "V1=V2<<2", "V1=V2&7",
                  "V1=V2|8", "V1=~V4", "V1=PX+3", "V1=~DO"}},
        TextCase{"HvFlow",
                 "ZRN-HV",
                 "",
                 {"WHILE V1 < 10", "IF V1 = 5", "HSPD = 1000", "ELSEIF V1 >= 7", "WAITX", "ELSE", "ENDIF",
                  "ENDWHILE", "REPEAT", "V1=1", "LOOPWHILE V1 != 3", "GOSUB 1"},
                 {"WHILE V1 < 10", " IF V1 = 5", "  HSPD=1000", " ELSEIF V1 >= 7", "  WAITX", " ELSE",
                  " ENDIF ", "ENDWHILE ", "REPEAT", " V1=1", "LOOPWHILE V1 != 3", "GOSUB 1"},
                 1},
        TextCase{"FourAxisWords",
                 "KVX-43",
                 "160",
                 {"HSPD=100", "HSPD=V3", "V1=HSPD", "HSPDX=5", "STOP",   "ABORT",    "STOPX", "ABORTY",
                  "HOMEX+",   "HOMEY-",  "LHOMEZ+", "ZHOMEU-", "ZOMEX+", "HLHOMEY+", "DEC=5", "DEC=V1",
                  "DECX=2",   "DECY=V2", "V1=DECU", "DN=5",    "DN=V2",  "V1=DN"},
                 {}},
        TextCase{"FourAxisSeparateHomes",
                 "KVX-43",
                 "100",
                 {"HOMEX+", "HOMEY-", "ZHOMEZ+", "ZOMEU-", "JOYDELX=5", "JOYDELY=V1", "JOYTOLX=3", "JOYNOZ=4",
                  "JOYNIU=V1"},
                 {}},
        // The hand-wheel value forms put a space before a number that is not negative.
        TextCase{"FourAxisHandWheel",
                 "KVX-43",
                 "180",
                 {"MPG=1", "MPG=V2", "MPGMX=5", "MPGMY=V1", "MPGDZ=3", "MPGDU=V2"},
                 {"MPG=1", "MPG=V2", "MPGMX= 5", "MPGMY=V1", "MPGDZ= 3", "MPGDU=V2"}},
        TextCase{"Kvx42Homes",
                 "KVX-42",
                 "220",
                 {"STOP", "ABORTZ", "HOMEX+", "HOMEY-", "LHOMEZ+", "DECU=5", "V1=DECZ"},
                 {}},
        // A read whose code is also a statement's (the latch position and TOC) stays an operand.
        TextCase{"Kvx42SharedCode",
                 "KVX-42",
                 "",
                 {"TOC=5", "V1=LTPX", "IF V2 = LTPX", "ENDIF"},
                 {"TOC=5", "V1=LTPX", "IF V2 = LTPX", "ENDIF "}},
        TextCase{"Kvx44fWords",
                 "KVX-44F",
                 "",
                 {"STOP", "ABORTU", "HOMEX+", "HOMEY-", "LHOMEZ+", "DEC=5", "PWM1=5", "PWM2=V3"},
                 {}},
        TextCase{"Kvx44sRecords", "KVX-44S", "", {"STOP", "ABORT", "HSPD=25600001", "V1=HSPD"}, {}},
        TextCase{"Kvx41Words", "KVX-41", "", {"STOP", "ABORTY", "HOMEX+", "HSPDX=5"}, {}},
        TextCase{"TwoAxisWords", "KVX-22", "", {"STOP", "ABORT", "STOPY", "HOMEX+", "DEC=5"}, {}},
        TextCase{"Kvx21Words", "KVX-21", "", {"STOPX", "ABORT", "HSPD=V3"}, {}},
        TextCase{"XrlE1Words", "XRL-E1", "", {"STOP", "ABORT", "HOMEX+", "DEC=5", "T100", "HSPD=5"}, {}},
        TextCase{"XrlX2Words",
                 "XRL-X2",
                 "",
                 {"STOP", "ABORTX", "T100", "CPAR1=5"},
                 {"STOP", "ABORT", "T100", "CPAR1=5"}},
        TextCase{
            "Xrl21Words", "XRL-21", "", {"ECLEARX", "TOC=5", "STORE", "DN=3", "DN=V2", "V1=DN", "SR1=2"}, {}},
        TextCase{"Kvx90Analog",
                 "KVX-90",
                 "",
                 {"V1=AI3", "V1=AO2", "AO1=500", "AO2=V3", "STORE", "DN=V2", "SR1=2"},
                 {}},
        TextCase{"TcsDelayLine", "ZRN-TC-S", "", {"DL=5", "DL=V2", "V1=DL"}, {}},
        TextCase{"Xrl51Flow",
                 "XRL-51",
                 "",
                 {"V1=5", "IF V1 > 2", "DELAY=5", "ENDIF", "WAITX"},
                 {"V1=5", "IF V1 > 2", " DELAY=5", "ENDIF ", "WAITX"}},
        TextCase{"XrlC3Flow",
                 "XRL-C3",
                 "",
                 {"V2=V1+3", "REPEAT", "TR=3", "LOOPWHILE V2 < 4"},
                 {"V2=V1+3", "REPEAT", " TR=3", "LOOPWHILE V2 < 4"}},
        TextCase{"XrlC1Flow",
                 "XRL-C1",
                 "",
                 {"WHILE V1 = 0", "WAITX", "ENDWHILE"},
                 {"WHILE V1 = 0", " WAITX", "ENDWHILE "}},
        TextCase{"NwFlow", "ZRN-NW", "", {"V1 = 7", "GOSUB 2"}, {"V1=7", "GOSUB 2"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Subroutines and further programs follow the first program's END, each after its separator.
TEST(CompileDecompileText, SubroutinesAndProgramsFollowTheirSeparators) {
    // Covers what the parameterized cases leave out: a subroutine with a body, and a second
    // program after it.
    ProgramRun p;
    p.write("Program.prg",
            crlf({"PRG 0", "GOSUB 1", "END", "SUB 1", "V2 = 5", "ENDSUB", "PRG 1", "STOP", "END"}));
    p.writeJob({"MOD:ZRN-TC-L", "OPE:COMPILE", "FIL:Program.prg"});
    ASSERT_TRUE(p.run());
    p.writeJob({"MOD:ZRN-TC-L", "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run());
    // Each END is followed by an empty line of its own but ENDSUB is not, so the separator before
    // PRG 1 comes straight after "ENDSUB ". The last END shows two empty entries: its own and the
    // file's. The body of a SUB is indented by one space, that of a PRG is not.
    EXPECT_EQ(p.read("DecompileOut.prg"),
              crlf({kSeparator, "PRG 0", "GOSUB 1", "END", "", kSeparator, "SUB 1", " V2=5", "ENDSUB ",
                    kSeparator, "PRG 1", "STOP", "END", "", ""}));
}

}  // namespace
