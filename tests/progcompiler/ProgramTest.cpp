// The built program in a folder of its own: job in, exactly the result files out, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "ProgramRun.h"
#include "tests/support/Printable.h"

namespace {

using progtest::crlf;
using progtest::ProgramRun;

const std::string kNoJob = "Could not find configuration file";

// Without a job the program cannot know which result is awaited, so the failure goes into both
// files.
TEST(ProgramTest, MissingJobFileFailsBothResults) {
    ProgramRun p;
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"), crlf({"Failed Compile!", kNoJob}));
    EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", kNoJob}));
    EXPECT_FALSE(p.exists("CompileOut_LineCount.txt"));
}

// A job that names a model and a file but has no OPE line is treated like a missing job: both
// results carry the failure.
TEST(ProgramTest, JobWithoutOperationFailsInsteadOfWaiting) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "FIL:Program.prg"});
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"), crlf({"Failed Compile!", "No operation in configuration file"}));
    EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", "No operation in configuration file"}));
}

struct SourceCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores
    // and wants each name once.
    const char* name;
    std::vector<std::string> job;
    bool writeSource;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed parameter with it instead
// of a dump of its bytes.
void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << printable::Quoted(printable::Joined(c.job)) << (c.writeSource ? " with source" : "");
}

class MissingSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(MissingSource, FailsWithTwoLinesAndRemovesTheLineCount) {
    ProgramRun p;
    p.writeJob(GetParam().job);
    // With a real source in the folder, the failure can only come from the FIL name: an empty name
    // or *.prg must not pick up Program.prg.
    if (GetParam().writeSource)
        p.write("Program.prg", crlf({"HSPD=1000"}));
    p.write("CompileOut_LineCount.txt", crlf({"17"}));  // an earlier run's count
    // Longer than the failure text, so that the exact comparison below would show any remainder of
    // the old contents.
    p.write("CompileOut.txt", std::string(500, 'x'));
    ASSERT_TRUE(p.run());
    // A path that names something else than a file says what it names.
    const std::string failure =
        std::string(GetParam().name) == "AFolder"
            ? "File " + p.path(".") + " is a folder, not a regular file: it was not read."
            : "Could not find .prg file!";
    EXPECT_EQ(p.read("CompileOut.txt"), crlf({"Failed Compile!", failure}));
    EXPECT_FALSE(p.exists("CompileOut_LineCount.txt"));
    EXPECT_FALSE(p.exists("DecompileOut.prg"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingSource,
    ::testing::Values(SourceCase{"NotThere", {"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"}, false},
                      SourceCase{"EmptyName", {"MOD:ZRN-HV", "OPE:COMPILE", "FIL:"}, true},
                      SourceCase{"Wildcard", {"MOD:ZRN-HV", "OPE:COMPILE", "FIL:*.prg"}, true},
                      SourceCase{"AFolder", {"MOD:ZRN-HV", "OPE:COMPILE", "FIL:."}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecompileInputCase {
    const char* name;
    std::string job;  // the OPE line
    std::string fil;
    // Empty means that no input file is written at all, not that an empty one is.
    std::string input;
};
void PrintTo(const DecompileInputCase& c, std::ostream* os) {
    *os << printable::Quoted(c.job) << " " << printable::Quoted(c.input);
}

class NothingToDecompile : public ::testing::TestWithParam<DecompileInputCase> {};

TEST_P(NothingToDecompile, WritesTheFailureText) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", GetParam().job, GetParam().fil});
    if (!GetParam().input.empty())
        p.write("UploadOut.txt", GetParam().input);
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", "Nothing to decompile!"}));
    EXPECT_FALSE(p.exists("CompileOut.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToDecompile,
    ::testing::Values(DecompileInputCase{"NoInputFile", "OPE:DECOMPILE", "FIL:UploadOut.txt", ""},
                      DecompileInputCase{"OneLine", "OPE:DECOMPILE", "FIL:UploadOut.txt", "&84$1000\r\n"},
                      DecompileInputCase{"NoCrAtAll", "OPE:DECOMPILE", "FIL:UploadOut.txt", "&84$1000"},
                      // Anything but exactly COMPILE decompiles.
                      DecompileInputCase{"LowerCaseCompile", "OPE:compile", "FIL:UploadOut.txt", "XX\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines of which none is a program line (a device's error replies, a failed upload) are no program.
TEST(ProgramTest, DecompileOfNoProgramLineFails) {
    // The first undecodable line decides the message, and later ones are not listed. The third
    // input differs: CV1 and VR2 are valid operand lines, but no line follows that makes a
    // statement of them, so no line is to blame and the general message appears.
    const std::pair<std::string, std::string> cases[] = {
        {crlf({"?SA0", "?SA1", "?SA2", ""}), "Line 1 could not be decoded: \"?SA0\""},
        {crlf({"UPLOAD FAILED!", "No Reply to Command: SA0"}), "Line 1 could not be decoded: \"UPLOAD FAILED!\""},
        {crlf({"CV1", "VR2", ""}), "No program line to decompile!"},
    };
    for (const auto& [input, message] : cases) {
        ProgramRun p;
        p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", input);
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", message}));
    }
}

// More lines than the largest compiled program (3,000,001 lines and the empty last line).
TEST(ProgramTest, DecompileOfMoreLinesThanACompileWritesReportsTheOverflow) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
    std::string input;
    // Each line "CV1\r\n" has five bytes, about 15 MB in all; reserving them at once spares the
    // repeated regrowth.
    input.reserve(3000003 * 5);
    for (int i = 0; i < 3000003; ++i)
        input += "CV1\r\n";
    p.write("UploadOut.txt", input);
    // Twice the usual time limit, because of the size of the input.
    ASSERT_TRUE(p.run(60000));
    EXPECT_EQ(p.read("DecompileOut.prg"),
              crlf({"FAILED DECOMPILE", "", "Line overflow! Compiled lines has exceeded: 3000000"}));
}

// A result file that cannot be written: said on standard error and in the exit status.
TEST(ProgramTest, UnwritableResultEndsWithStatusOne) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"});
    p.write("Program.prg", crlf({"PRG 0", "END"}));
    // A folder under the result's name makes the write fail for every user. Removed write
    // permission would not stop a test that runs as root.
    std::filesystem::create_directory(p.path("CompileOut.txt"));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.exitStatus(), 1);
    EXPECT_NE(p.errors().find("Could not write " + p.path("CompileOut.txt")), std::string::npos)
        << p.errors();
    // The same job again in the same folder: once the obstacle is gone, status and error text must
    // be those of a clean run, with nothing carried over from the failed one.
    std::filesystem::remove(p.path("CompileOut.txt"));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.exitStatus(), 0);
    EXPECT_EQ(p.errors().find("Could not write"), std::string::npos) << p.errors();
}

// Without a screen a run that needs no message says nothing on standard error: the window is not
// shown, so the platform has nothing to size. (The environment's own notes on its runtime folder are
// not the program's.)
TEST(ProgramTest, RunWithoutAScreenWritesNothingOnStandardError) {
    const auto ownLines = [](const std::string& errors) {
        std::string own;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);) {
            // rfind with start position 0 matches only at the beginning of the line, so a program
            // message that merely mentions the prefix further on still counts.
            if (line.rfind("QStandardPaths:", 0) != 0)
                own += line + "\n";
        }
        return own;
    };
    ProgramRun p;
    p.write("Program.prg", crlf({"PRG 0", "HSPD=1000", "IF V1 > 2", "ABS", "ENDIF", "END"}));
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"});
    ASSERT_TRUE(p.run());
    ASSERT_EQ(p.read("CompileOut.txt").find("Failed"), std::string::npos);
    EXPECT_EQ(ownLines(p.errors()), "");
    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:CompileOut.txt"});
    ASSERT_TRUE(p.run());
    ASSERT_EQ(p.read("DecompileOut.prg").find("FAILED"), std::string::npos);
    EXPECT_EQ(ownLines(p.errors()), "");
}

TEST(ProgramTest, BadFirmwareVersionFailsTheJob) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-TC-L", "OPE:COMPILE", "FIL:Program.prg", "VER:3x1QZT"});
    p.write("Program.prg", crlf({"HSPD=1000"}));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"),
              crlf({"Failed Compile!", "Invalid firmware version: 3x1QZT", "Line: 0"}));
}

// A compile through the real stages.
class CompiledProgram : public ::testing::Test {};

// Each statement gives one line here: PRG 0 becomes PS0 and END becomes XX. The constant and the
// variable form of a setting have different codes, 84 with the value 1000 and 85 with the
// variable's index 5. The empty last line counts too, so four lines give a count of 5.
TEST_F(CompiledProgram, TextFormEndsWithAnEmptyLineAndCountsIt) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:COMPILE", "FIL:Program.prg"});
    p.write("Program.prg", crlf({"PRG 0", "HSPD=1000", "HSPD=V5", "END"}));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("CompileOut.txt"), crlf({"PS0", "&84$1000", "&85$5", "XX", ""}));
    EXPECT_EQ(p.read("CompileOut_LineCount.txt"), crlf({"5"}));
}

TEST_F(CompiledProgram, BinaryFormHas36HeadersTheRecordsAndTheEndRecord) {
    ProgramRun p;
    p.writeJob({"MOD:KVX-44F", "OPE:COMPILE", "FIL:Program.prg"});
    // 25600001 is 0x0186A001. It needs all four value bytes, so a value cut to 8, 16 or 24 bits
    // would show in the record.
    p.write("Program.prg", crlf({"PRG 0", "HSPD=25600001", "END"}));
    p.write("CompileOut.txt", std::string(2000, 'x'));  // an older, longer file
    ASSERT_TRUE(p.run());
    std::string expected;
    // Appends byte by byte, because the records hold zeros, at which a C string would end. CR LF
    // follows each record, which makes it eight bytes long.
    const auto record = [&](std::initializer_list<int> bytes) {
        for (int b : bytes)
            expected += static_cast<char>(b);
        expected += "\r\n";
    };
    // Counted from 0, the 36 headers are records 0 to 35 and PS0 is record 36, hence 37 for the
    // instruction behind it.
    record({'^', 'P', 0, 37, 0, 0});  // the first instruction after PS0 is record 37
    // Programs 1 to 3 and all 32 subroutines are absent from the source. Their headers are still
    // written, filled with 0xFF, so the first instruction keeps its fixed place.
    for (int n = 1; n < 4; ++n)
        record({'^', 'P', n, 0xFF, 0xFF, 0xFF});
    for (int n = 0; n < 32; ++n)
        record({'^', 'S', n, 0xFF, 0xFF, 0xFF});
    record({'P', 'S', 0, 0, 0, 0});
    // The value goes low byte first: 0x0186A001 is stored as 01 A0 86 01.
    record({'&', 84, 0x01, 0xA0, 0x86, 0x01});
    record({'X', 'X', 0, 0, 0, 0});
    record({'$', '$', '$', '$', '$', '$'});
    EXPECT_EQ(p.read("CompileOut.txt"), expected);
    // 36 headers, PS0, the setting and XX make 39. The end record is in the file but not in the
    // count.
    EXPECT_EQ(p.read("CompileOut_LineCount.txt"), crlf({"39"}));
}

TEST_F(CompiledProgram, ModelWithoutTableRejectsTheFirstCodedStatement) {
    ProgramRun p;
    p.writeJob({"MOD:zrn-hv", "OPE:COMPILE", "FIL:Program.prg"});
    p.write("Program.prg", crlf({"PRG 0", "HSPD=1000", "END"}));
    p.write("CompileOut_LineCount.txt", crlf({"17"}));
    ASSERT_TRUE(p.run());
    // No table for the lower-case name: the first statement that needs a code fails.
    EXPECT_EQ(p.read("CompileOut.txt"), crlf({"Failed Compile!", "Unknown Command!", "Line: 2"}));
    EXPECT_FALSE(p.exists("CompileOut_LineCount.txt"));  // the earlier compile's count went with its program
}

}  // namespace

namespace {

using progtest::crlf;
using progtest::ProgramRun;

const std::string kSeparator = ";" + std::string(25, '*');

std::string record8(const std::string& six) {
    return six + "\r\n";
}

// Puts 36 headers in front of the given six-byte records. With recordSize 8 each one gets CR LF;
// with any other value the records follow each other without a separator.
std::string binaryUpload(const std::vector<std::string>& records, int recordSize) {
    std::string out;
    for (int n = 0; n < 36; ++n) {
        out += std::string("^S\xFF\xFF\xFF\xFF", 6) + (recordSize == 8 ? "\r\n" : "");
    }
    for (const auto& r : records)
        out += recordSize == 8 ? record8(r) : r;
    return out;
}

TEST(ProgramDecompile, TextUploadBecomesIndentedProgram) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
    p.write("UploadOut.txt", crlf({"PS0", "&84$1000", "VR1", "CV10", "JW2$2", "JR5", "&179$1000", "WX0",
                                   "JM-6", "XX", "SS1", "CV5", "VR2", "AM", "SE", ""}));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("DecompileOut.prg"),
              crlf({kSeparator, "PRG 0", "HSPD=1000", "WHILE V1 < 10", " X1000", " WAITX", "ENDWHILE ", "END",
                    "", kSeparator, "SUB 1", " V2=5", "ENDSUB ", ""}));
}

TEST(ProgramDecompile, UploadWhoseLengthIsNoMultipleOfEight) {
    // The inputs have 8 + 6 + 4 = 18, then 19 and 17 bytes. None divides by eight, so a reader
    // working in blocks of eight must not lose the rest.
    const std::pair<std::string, std::string> cases[] = {
        {"&84$10\r\n&3$2\r\nXX\r\n", crlf({"HSPD=10", "ACC=V2", "END", "", ""})},   // 20 bytes, read in blocks
        {"&84$10\r\n&3$20\r\nXX\r\n", crlf({"HSPD=10", "ACC=V20", "END", "", ""})},  // 21 bytes
        // No CR after the last line: the END is no line of the input, so the program is cut short.
        {"&84$10\r\n&3$20\r\nXX",
         crlf({"FAILED DECOMPILE", "Incomplete program: it stops after line 2 \"&3$20\" without its END."})},
    };
    for (const auto& [input, expected] : cases) {
        ProgramRun p;
        p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", input);
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), expected) << input;
    }
}

TEST(ProgramDecompile, BinaryUploads) {
    struct Case {
        std::string model;
        int recordSize;
        std::string expected;
    };
    // The explicit length keeps the zero bytes, at which the literal would otherwise end. E8 03 00
    // 00, low byte first, is 0x3E8 = 1000.
    const std::string hspd("&\x54\xE8\x03\x00\x00", 6);  // &84$1000
    // The first two models use eight-byte records, the third six-byte records without CR LF. The
    // third also gets a heading for each teach program, even for program 1, which has no
    // statements here.
    for (const auto& c : {Case{"KVX-44F", 8, crlf({"HSPD=1000", "END", "", ""})},
                          Case{"KVX-44S", 8, crlf({"HSPD=1000", "END", "", ""})},
                          Case{"KVX-44T", 6,
                               crlf({"TEACH PROGRAM 0", "HSPD=1000", "END", ";*****************************",
                                     "TEACH PROGRAM 1", ""})}}) {
        ProgramRun p;
        p.writeJob({"MOD:" + c.model, "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", binaryUpload({hspd, std::string("XX\0\0\0\0", 6), "$$$$$$"}, c.recordSize));
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), c.expected) << c.model;
    }
}

TEST(ProgramDecompile, UndecodableLineFailsTheDecompile) {
    ProgramRun p;
    p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
    // AM builds an assignment from the operand lines before it, such as CV5 and VR2. Here a
    // complete setting comes before it, so it has nothing to work with. The good first line is not
    // kept: the result is the failure text alone.
    p.write("UploadOut.txt", crlf({"&84$1000", "AM", "&84$1000", ""}));
    ASSERT_TRUE(p.run());
    EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", "Line 2 could not be decoded: \"AM\""}));
}

}  // namespace

// Lines that give no statement, and programs cut short, fail the decompile and name the line.
TEST(ProgramDecompile, LineThatDecodesToNothingFailsWithItsNumberAndText) {
    const std::string longJunk(200, 'Q');
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {"first", {"zzzz", "PS0", "&84$1000", "XX", ""}, "Line 1 could not be decoded: \"zzzz\""},
        {"middle", {"PS0", "&84$1000", "zzzz", "QQ12", "XX", ""}, "Line 3 could not be decoded: \"zzzz\""},
        {"last", {"PS0", "&84$1000", "XX", "QQ12", ""}, "Line 4 could not be decoded: \"QQ12\""},
        {"all", {"zzzz", "QQ12", "XX12"}, "Line 1 could not be decoded: \"zzzz\""},
        {"device refusal", {"PS0", "?SA1", "XX", ""}, "Line 2 could not be decoded: \"?SA1\""},
        {"code the table lacks", {"PS0", "&9999$5", "XX", ""}, "Line 2 could not be decoded: \"&9999$5\""},
        {"no dollar", {"PS0", "&84", "XX", ""}, "Line 2 could not be decoded: \"&84\""},
        {"look-back before the first line", {"AM", "PS0", "XX", ""}, "Line 1 could not be decoded: \"AM\""},
        {"long line quoted in part",
         {"PS0", "XX", longJunk},
         "Line 3 could not be decoded: \"" + longJunk.substr(0, 64) + "\""},
        {"control characters removed", {"PS0", std::string("Q\x01Q", 3), "XX", ""},
         "Line 2 could not be decoded: \"QQ\""},
        {"store end mark after line 1", {"PS0", "", "&84$1000", "XX", ""},
         "Incomplete program: it stops after line 1 \"PS0\" without its END."},
        {"last line lost", {"PS0", "&84$1000"},
         "Incomplete program: it stops after line 2 \"&84$1000\" without its END."},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", crlf(c.lines));
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), crlf({"FAILED DECOMPILE", c.message})) << c.name;
    }
}

// Operand and jump lines, TR=0, a store's blank lines after the program: all of it a whole program.
TEST(ProgramDecompile, WholeProgramsDecodeEveryLine) {
    const std::string kSeparator = ";" + std::string(25, '*');
    // What comes after XX decides the outcome. Lines of six blanks are passed over without a
    // decoding failure, and a subroutine may follow. Its missing SE is accepted, and the text then
    // simply has no ENDSUB, whereas a main program without XX fails as incomplete.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> program;
    } cases[] = {
        {"cleared store lines end it", {"PS0", "TR0", "XX", "      ", "      ", ""},
         {kSeparator, "PRG 0", "TR=0", "END", "", ""}},
        {"ends with a subroutine", {"PS0", "GS1", "XX", "SS1", "CV5", "VR2", "AM", "SE", ""},
         {kSeparator, "PRG 0", "GOSUB 1", "END", "", kSeparator, "SUB 1", " V2=5", "ENDSUB ", ""}},
        // The compiler takes a last subroutine without its ENDSUB.
        {"last subroutine without ENDSUB", {"PS0", "XX", "SS1", "CV5", "VR2", "AM", ""},
         {kSeparator, "PRG 0", "END", "", kSeparator, "SUB 1", " V2=5", ""}},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        p.writeJob({"MOD:ZRN-HV", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", crlf(c.lines));
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), crlf(c.program)) << c.name;
    }
}

// Random bytes are no program: a failure whose message quotes at most 64 characters.
TEST(ProgramDecompile, RandomBytesFail) {
    // A fixed seed, and the standard defines this generator's sequence, so a failure can be
    // repeated with the same bytes.
    std::mt19937 random(7);
    // One model for each input form: text lines, eight-byte records and six-byte records.
    for (const std::string model : {"ZRN-HV", "KVX-44F", "KVX-44T"}) {
        std::string bytes(100000, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        ProgramRun p;
        p.writeJob({"MOD:" + model, "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", bytes);
        ASSERT_TRUE(p.run());
        const std::string out = p.read("DecompileOut.prg");
        EXPECT_EQ(out.rfind("FAILED DECOMPILE\r\n", 0), 0u) << model;
        // Leaves room for the longest quote. The first line takes 18 bytes; a decoding message
        // with a one-digit line number takes 30 up to its quote, 64 quoted characters and 3 to
        // close, 115 in all. The "Incomplete program" wording is longer but still fits.
        EXPECT_LE(out.size(), 160u) << model;
    }
}

// A record program ends with its end record; one that stops before it is cut short.
TEST(ProgramDecompile, BinaryUploadCutShortFails) {
    const std::string hspd("&\x54\xE8\x03\x00\x00", 6);  // &84$1000
    // Only the length matters, 36 records of eight bytes: the decoded text starts after them
    // whatever they hold.
    const std::string headers(36 * 8, '^');
    const std::string end = std::string("XX\0\0\0\0", 6) + "\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"ends with its end record", headers + hspd + "\r\n" + end + "$$$$$$\r\n",
         crlf({"HSPD=1000", "END", "", ""})},
        {"a never written record before the end record",
         headers + hspd + "\r\n" + end + "      \r\n" + hspd + "\r\n$$$$$$\r\n",
         crlf({"FAILED DECOMPILE",
               "Incomplete program: it stops after line 2 \"XX\" without its end record."})},
        {"end record lost", headers + hspd + "\r\n" + end,
         crlf({"FAILED DECOMPILE",
               "Incomplete program: it stops after line 2 \"XX\" without its end record."})},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        p.writeJob({"MOD:KVX-44F", "OPE:DECOMPILE", "FIL:UploadOut.txt"});
        p.write("UploadOut.txt", c.bytes);
        ASSERT_TRUE(p.run());
        EXPECT_EQ(p.read("DecompileOut.prg"), c.expected) << c.name;
    }
}
