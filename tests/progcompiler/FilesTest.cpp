// The job file and the compiled-program reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRun.h"
#include "platform/TextFile.h"
#include "progcompiler/lib/codec.h"
#include "progcompiler/lib/files.h"
#include "tests/progcompiler/LineText.h"
#include "tests/support/Printable.h"

namespace {

namespace fs = std::filesystem;
using compiler::testing::linesOf;
using progtest::crlf;

// Each test gets its own temporary folder, and state.folder points the readers at it, so a test
// first writes its files with write() and then reads them through the same state.
class FilesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "pcfiles-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside templ's own buffer, so the folder's real name is
        // known only after this call.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        state.folder = templ;
    }
    void TearDown() override { fs::remove_all(state.folder); }
    void write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(state.folder + "/" + name, bytes));
    }
    compiler::CompilerState state;
};

// The separator may be a colon or an equals sign, and 331QZT splits into the number 331 and the
// suffix QZT. The blank line, MDO and XY leave the error empty, and MDO does not replace the
// model.
TEST_F(FilesFixture, JobLinesInAnyOrderAndForm) {
    write("progcompiler_setup.txt", crlf({"VER:331QZT", "", "FIL=Program.prg", "MOD:KVX-43", "MDO:ZRN-HV",
                                          "OPE:DECOMPILE", "OPE:COMPILE", "XY"}));
    const auto job = compiler::ReadCompilerJob(state);
    EXPECT_TRUE(job.found);
    EXPECT_EQ(job.error, "");
    EXPECT_EQ(state.jobModel, "KVX-43");
    EXPECT_EQ(state.jobOperation, 1);
    EXPECT_EQ(state.jobFile, "Program.prg");
    EXPECT_EQ(state.firmwareNumber, 331);
    EXPECT_EQ(state.firmwareSuffix, "QZT");
}

// A bare MOD and an absent FIL leave their fields empty. The mixed-case Compile gives operation 2,
// not the 1 of the job above.
TEST_F(FilesFixture, JobDefaultsAndShortValues) {
    write("progcompiler_setup.txt", crlf({"VER:218", "MOD", "OPE:Compile"}));
    ASSERT_TRUE(compiler::ReadCompilerJob(state).found);
    EXPECT_EQ(state.firmwareNumber, 218);
    EXPECT_EQ(state.firmwareSuffix, "");
    EXPECT_EQ(state.jobModel, "");
    EXPECT_EQ(state.jobOperation, 2);
    EXPECT_EQ(state.jobFile, "");
}

TEST_F(FilesFixture, MissingJob) {
    EXPECT_FALSE(compiler::ReadCompilerJob(state).found);
}

struct LoadCase {
    const char* name;
    std::string model;
    std::string bytes;
    std::vector<std::string> lines;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.model << " " << printable::Quoted(c.bytes);
}

// FilesFixture is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would add a second Test base.
class LoadCompiled : public FilesFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCompiled, ReadsTheLines) {
    state.jobModel = GetParam().model;
    state.jobFile = "UploadOut.txt";
    write("UploadOut.txt", GetParam().bytes);
    const compiler::LoadedProgram loaded = compiler::loadCompiledFile(state);
    ASSERT_FALSE(loaded.overflow);
    EXPECT_EQ(linesOf(loaded.lines), GetParam().lines);
}

// Builds a binary upload: the header records, then one six-byte record for each text. With
// crlfAfter a CR LF follows each, making eight bytes.
std::string records(const std::vector<std::string>& texts, bool crlfAfter, int headers = 36) {
    std::string out;
    // The length 8 is given because the header holds a zero byte, where a plain C string would
    // end.
    for (int n = 0; n < headers; ++n)
        out += crlfAfter ? std::string("^S\x00\xFF\xFF\xFF\r\n", 8) : "^S\xFF\xFF\xFF\xFF";
    for (const auto& t : texts) {
        if (t == "$$$$$$") {
            out += t;  // the end record
        } else {
            out.append(reinterpret_cast<const char*>(compiler::encodeRecord(t)->data()), 6);
        }
        if (crlfAfter)
            out += "\r\n";
    }
    return out;
}

// A line counts once its CR arrives: CR LF CR LF gives an empty last line, CR LF LF does not. In
// the binary cases JC1$-2 comes back as 16777214, which is 2^24 - 2, while &84$-1 keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LoadCompiled,
    ::testing::Values(
        LoadCase{"ThreeLinesOf24Bytes",
                 "ZRN-HV",
                 "&1$100\r\n&2$200\r\n&3$300\r\n",
                 {"&1$100", "&2$200", "&3$300"}},
        // One byte more: read whole, so the lines stay (the text after the last CR is no line).
        LoadCase{"LengthNotAMultipleOf8",
                 "ZRN-HV",
                 "&1$100\r\n&2$200\r\n&3$300\r\nX",
                 {"&1$100", "&2$200", "&3$300"}},
        LoadCase{"UploadWithEmptyLastLine", "ZRN-HV", "&84$1000\r\nXX\r\n\r\n", {"&84$1000", "XX", ""}},
        LoadCase{"LfOnlyAfterLastCr", "ZRN-TC-L", "A\r\nB\r\n\n", {"A", "B"}},
        LoadCase{
            "Binary44F", "KVX-44F", records({"&84$1000", "XX", "$$$$$$", "&1$1"}, true), {"&84$1000", "XX"}},
        LoadCase{"Binary44SWithoutEndRecord",
                 "KVX-44S",
                 records({"&84$-1", "JC1$-2"}, true) + "\r",
                 {"&84$-1", "JC1$16777214"}},
        LoadCase{"Binary44TSixByteRecords",
                 "KVX-44T",
                 records({"PS0", "WX0", "SE", "$$$$$$"}, false),
                 {"PS0", "WX0", "SE"}},
        LoadCase{"BinaryHeadersOnly", "KVX-44F", records({"$$$$$$"}, true), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
