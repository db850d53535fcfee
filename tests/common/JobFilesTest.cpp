// The job runner's file and text work: line reading, Program.prg bytes, result checks, the error
// line, the line count, the line selection and the job file lines.
#include <gtest/gtest.h>

#include "common/core/JobFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "tests/support/TempProgramFolder.h"

namespace cd = compileDecompile;
using Lines = std::vector<std::string>;

namespace {

// ASSERT_TRUE needs a function that returns void. A failed write leaves only this helper, and the
// calling test goes on.
void putJobFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::writeFileAtomic(cd::JobPath(name), bytes));
}

TEST(InputLines, EndAtCarriageReturnWithOrWithoutLineFeed) {
    // A CR ends a line and takes an LF right after it along. A line end at the very end opens no
    // further line, so "A\r\nB\r\n" gives two lines and not three.
    const struct {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\r\n\r\n", {"A", ""}},
        {"A\nB\r\nC", {"A\nB", "C"}},  // an LF not after a CR stays in its line
        {"\r\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cd::InputLines(c.bytes), c.lines) << c.bytes;
}

TEST(ProgramFileBytes, EveryLineEndsWithOneLineEnd) {
    // A lone CR also comes out as CR LF, and a text that already ends with a line end gets no
    // second one.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"VR1=5\r\nEND\r\n", "VR1=5\r\nEND\r\n"},  // no extra empty line
        {"VR1=5\r\nEND", "VR1=5\r\nEND\r\n"},      // the last line gets its line end
        {"A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},      // empty lines stay
        {"A\rB", "A\r\nB\r\n"},
        {"A\r\nB\n", "A\r\n"},  // what follows the last CR is not written
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cd::ProgramFileBytes(c.text), c.bytes) << c.text;
}

TEST(ProgramFileBytes, TextsAboveThirtyTwoThousandCharactersAreWrittenWhole) {
    std::string text;
    // Each line has 7 characters, so the loop stops at 40005, well past 32767. The lines already
    // end in CR LF, so the bytes must equal the text.
    while (text.size() <= 40000)
        text += "X1000\r\n";
    EXPECT_EQ(cd::ProgramFileBytes(text), text);
}

TEST(ReadResultFile, OnlyTheFirstLineDecides) {
    // JobPath leads into this temporary folder, so it has to exist before the first file is put
    // there.
    testsupport::TempProgramFolder folder;
    // "FAILED" or "Failed" in the first line means failure, and then the whole file is the text to
    // show. In the last row the word stands in the second line and does not count. An empty file
    // passes as a success, unlike a missing one.
    const struct {
        std::string bytes;
        bool success;
        std::string shown;
    } cases[] = {
        {"DOWNLOAD SUCCESS!\r\n", true, ""},
        {"DOWNLOAD FAILED!\r\nNo Response!\r\n", false, "DOWNLOAD FAILED!\r\nNo Response!\r\n"},
        {"Failed Compile!\r\nbad\r\nLine: 3\r\n", false, "Failed Compile!\r\nbad\r\nLine: 3\r\n"},
        {"FAILED DECOMPILE\r\nNothing to decompile!\r\n", false,
         "FAILED DECOMPILE\r\nNothing to decompile!\r\n"},
        {"", true, ""},
        {"it failed\r\n", true, ""},  // small letters do not count
        {"&12$000001\r\nFAILED\r\n", true, ""},
    };
    for (const auto& c : cases) {
        putJobFile("Result.txt", c.bytes);
        const cd::ResultCheck r = cd::ReadResultFile(cd::JobPath("Result.txt"));
        EXPECT_EQ(r.success, c.success) << c.bytes;
        EXPECT_EQ(r.failureText, c.shown) << c.bytes;
    }
}

TEST(ReadResultFile, AMissingResultIsAFailure) {
    testsupport::TempProgramFolder folder;
    // No file was put into the fresh folder, so the failure text has to be made up from the full
    // path.
    const cd::ResultCheck r = cd::ReadResultFile(cd::JobPath(cd::kDownloadOut));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.failureText, "File " + folder.exeFile("DownloadOut.txt") + " does not exist!\r\n");
}

TEST(RemoveResultFile, RemovesAnEarlierResultAndIgnoresAMissingOne) {
    testsupport::TempProgramFolder folder;
    putJobFile(cd::kCompileOut, "X\r\n");
    cd::RemoveResultFile(cd::kCompileOut);
    EXPECT_FALSE(platform::fileExists(folder.exeFile("CompileOut.txt")));
    // The file is already gone here, so the second call meets the missing case.
    EXPECT_NO_THROW(cd::RemoveResultFile(cd::kCompileOut));
}

TEST(GetErrorLine, TakesTheNumberOfTheLastLineLine) {
    testsupport::TempProgramFolder folder;
    // Two lines carry a number and the later one wins: 12 and not 4. The next file shows that
    // blanks around the number are ignored.
    putJobFile(cd::kCompileOut, "Failed Compile!\r\nLine: 4\r\nLine: 12\r\n");
    EXPECT_EQ(cd::GetErrorLine(), 12);
    putJobFile(cd::kCompileOut, "Failed Compile!\r\nbad\r\nLine:  40000 \r\n");
    EXPECT_EQ(cd::GetErrorLine(), 40000);  // long programs have lines past 32767
}

TEST(GetErrorLine, NoNumberIsAConversionError) {
    testsupport::TempProgramFolder folder;
    // The three texts have no "Line:" at all, one with nothing after it, and one with something
    // that is not a number.
    for (const std::string bytes : {"Failed Compile!\r\nCould not find configuration file\r\n",
                                    "Failed Compile!\r\nLine: \r\n", "Failed Compile!\r\nLine: x\r\n"}) {
        putJobFile(cd::kCompileOut, bytes);
        try {
            cd::GetErrorLine();
            // Without this a call that returns normally would pass unnoticed. An exception of
            // another type leaves the loop and fails the test.
            ADD_FAILURE() << "no error for " << bytes;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Type mismatch");
        }
    }
}

TEST(CountCompiledLines, IsTheNumberOfLinesMinusOne) {
    testsupport::TempProgramFolder folder;
    // The file has four lines, the last of them empty, so the count is 4 - 1 = 3. By the same sum
    // an empty file gives 0 - 1 = -1.
    putJobFile(cd::kCompileOut, "&01$000000\r\n&02$000000\r\n&03$000000\r\n\r\n");
    EXPECT_EQ(cd::CountCompiledLines(), 3);
    putJobFile(cd::kCompileOut, "");
    EXPECT_EQ(cd::CountCompiledLines(), -1);
    // A missing file is an exception, so callers can tell it from the -1 of an empty one.
    std::remove(folder.exeFile("CompileOut.txt").c_str());
    EXPECT_THROW(cd::CountCompiledLines(), std::runtime_error);
}

TEST(LineSelection, CountsInTheCarriageReturnLineFeedText) {
    const struct {
        std::string text;
        int line;
        std::optional<cd::TextSelection> selection;
    } cases[] = {
        {"AB\r\nCD", 1, cd::TextSelection{0, 2}},
        {"AB\r\nCD", 2, cd::TextSelection{3, 3}},  // the LF, "C" and "D"
        {"AB\r\nCD\r\n", 2, cd::TextSelection{3, 3}},
        {"AB\r\nCD\r\n", 3, cd::TextSelection{7, 1}},  // the empty line after the last line end
        {"AB\r\nCD", 0, std::nullopt},
        {"AB\r\nCD", -1, std::nullopt},
        {"AB\r\nCD", 3, std::nullopt},
        {"", 1, cd::TextSelection{0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cd::LineSelection(c.text, c.line), c.selection) << c.text << " line " << c.line;
}

TEST(LineSelection, ReachesLinesPastThirtyTwoThousandCharacters) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "X1000\r\n";
    EXPECT_EQ(cd::LineSelection(text, 9000), (cd::TextSelection{8999 * 7 - 1, 6}));
}

TEST(LoaderJobLines, EachJobHasItsOwnOrder) {
    // The values go, in this order, to LIN, COM (false is SERIAL, true is USB), DEV, POR, BAU and
    // MOD.
    const cd::LoaderJobValues serial{"1785", false, "03", 2, "38400", "ZRN-HV"};
    EXPECT_EQ(cd::LoaderJobLines(cd::LoaderJob::Clear, serial),
              (Lines{"LIN:1785", "COM:SERIAL", "DEV:03", "POR:2", "BAU:38400", "OPE:CLEAR",
                     "FIL:CompileOut.txt", "MOD:ZRN-HV"}));
    EXPECT_EQ(cd::LoaderJobLines(cd::LoaderJob::Upload, serial),
              (Lines{"LIN:1785", "COM:SERIAL", "DEV:03", "POR:2", "BAU:38400", "OPE:UPLOAD",
                     "FIL:CompileOut.txt", "MOD:ZRN-HV"}));
    // A download has DEV after BAU, while the other two jobs have it before POR. The comparison is
    // by position, so a changed order fails.
    EXPECT_EQ(cd::LoaderJobLines(cd::LoaderJob::Download, serial),
              (Lines{"LIN:1785", "COM:SERIAL", "POR:2", "BAU:38400", "DEV:03", "OPE:DOWNLOAD",
                     "FIL:CompileOut.txt", "MOD:ZRN-HV"}));
    // Over USB the port, rate and address lines are still written, with 0 or nothing after the
    // colon.
    const cd::LoaderJobValues usb{"1785", true, "", 0, "", "ZRN-HV"};
    EXPECT_EQ(cd::LoaderJobLines(cd::LoaderJob::Download, usb),
              (Lines{"LIN:1785", "COM:USB", "POR:0", "BAU:", "DEV:", "OPE:DOWNLOAD", "FIL:CompileOut.txt",
                     "MOD:ZRN-HV"}));
}

TEST(WriteJobFile, WritesEachLineWithItsLineEnd) {
    testsupport::TempProgramFolder folder;
    cd::WriteJobFile(cd::kCompilerJobFile, cd::CompilerJobLines(false, "ZRN-HV"));
    EXPECT_EQ(platform::readFile(folder.exeFile("progcompiler_setup.txt")),
              "MOD:ZRN-HV\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
}

TEST(WriteJobFile, AMissingJobFolderIsARunTimeError) {
    testsupport::TempProgramFolder folder;
    // Nothing creates this subfolder, so the write has no place to go and must throw instead of
    // passing quietly.
    platform::setProgramFolder(folder.path() + "/gone");
    EXPECT_THROW(cd::WriteJobFile(cd::kLoaderJobFile, {"LIN:1"}), std::runtime_error);
}

}  // namespace
