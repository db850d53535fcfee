// The setup windows' file buttons: the same steps under each window's wording of its failures.
#include <gtest/gtest.h>

#include "common/controls/ParameterFileButtons.h"
#include "common/controls/SetupFiles.h"
#include "platform/TextFile.h"
#include "tests/support/FileLines.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

namespace {

// Without values, badLine holds the number of the offending line, counted from 1; on success it is
// 0.
struct Parsed {
    std::optional<std::string> values;
    int badLine = 0;
};
// Takes a file whose every line is "1"; names the first line that is not.
Parsed parseOnes(const std::string& bytes) {
    int line = 1;
    for (std::size_t at = 0; at < bytes.size(); ++line) {
        const std::size_t end = bytes.find("\r\n", at);
        // For a last line without CR LF, end is npos and substr stops at the end of the text, so
        // such a line is compared like the others.
        if (bytes.substr(at, end - at) != "1")
            return {std::nullopt, line};
        // The npos case needs its own branch: npos + 2 would wrap round to 1 and the loop would go
        // back over the text.
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    // Empty input skips the loop and counts as valid here, so an empty file has to be refused
    // before the parser is called.
    return {bytes, 0};
}

std::string saidBadLine(const std::string& name, int line) {
    return "line " + std::to_string(line) + " in " + name;
}

class SetupFiles : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    testsupport::TempFolder dir{"setupfiles"};
    testsupport::ScriptedUiScope ui;
};

TEST_F(SetupFiles, ABadLineIsWordedAsTheWindowAsksAndNothingIsTaken) {
    ASSERT_TRUE(platform::writeFileAtomic(path("p.par"), "1\r\n1\r\nx\r\n"));
    // The same bad file is opened under the default wording and under the window's own.
    const struct {
        setupFiles::Messages messages;
        std::string said;
    } cases[] = {
        {{}, "Error in line 3 of " + path("p.par") + "!"},
        {{saidBadLine}, "line 3 in " + path("p.par")},
    };
    for (const auto& c : cases) {
        ui->answerOpen(path("p.par")).expectMessage(c.said);
        EXPECT_FALSE(setupFiles::OpenChosenFile({"Open", "*.par", "*.par"}, parseOnes, c.messages).values);
        ui->verify();
    }
    ui->answerOpen(path("p.par"))
        .expectMessage("Line 3 of " + path("p.par") + " holds no valid setting; nothing was loaded.");
    // Here opening only reads the bytes; the caller parses them and passes the line number on to
    // be reported.
    const auto file = parameterFileButtons::OpenParameters({"Open", "*.par", "*.par"});
    ASSERT_TRUE(file);
    parameterFileButtons::ReportBadLine(file->name, parseOnes(file->bytes).badLine);
}

// An empty file and one above the bound are refused before any parse, the name as the window words it;
// a file of the bound itself is read.
TEST_F(SetupFiles, AnEmptyOrOversizedFileIsRefusedUnparsed) {
    int parses = 0;
    // Counts its calls, so the test can prove that no refused file reached the parser.
    auto parse = [&parses](const std::string& bytes) {
        ++parses;
        return parseOnes(bytes);
    };
    for (const auto& refused : testsupport::RefusedParameterFiles(dir.path())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        EXPECT_FALSE(setupFiles::OpenChosenFile({"Open", "*.par", "*.par"}, parse).values);
        ui->verify();
    }
    EXPECT_EQ(parses, 0);
    setupFiles::Messages named;
    named.fileName = [](const std::string& name) { return "<" + name + ">"; };
    // This test does not write empty.par itself; it comes from the RefusedParameterFiles call
    // above, which must therefore run first. The brackets change only the name in the message, not
    // the path opened.
    ui->answerOpen(path("empty.par"))
        .expectMessage("File <" + path("empty.par") + "> is empty: it holds no parameters. Nothing was loaded.");
    EXPECT_FALSE(setupFiles::ReadChosenFile({"Open", "*.par", "*.par"}, named));
    ui->verify();
    // Exactly the bound in size, so it must be accepted; one byte less in the limit check would
    // refuse it.
    const std::string full(setupFiles::kMaxFileBytes, '1');
    ASSERT_TRUE(platform::writeFileAtomic(path("full.par"), full));
    ui->answerOpen(path("full.par"));
    const auto file = setupFiles::ReadChosenFile({"Open", "*.par", "*.par"});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes.size(), full.size());
}

TEST_F(SetupFiles, AFailedWriteIsSilentUnlessTheWordingReportsIt) {
    // The folder does not exist, so both saves to this path fail; only the second has a message
    // queued.
    const std::string unwritable = path("no-such-folder/p.par");
    ui->answerSave(unwritable);
    setupFiles::SaveChosenFile({"Save", "*.par", ""}, "No Name!", "1\r\n");
    ui->verify();
    ui->answerSave(unwritable).expectMessage("The parameter file " + unwritable + " could not be written.");
    parameterFileButtons::SaveParameters({"Save", "*.par", ""}, "1\r\n");
    ui->verify();
    ui->answerSave(path("p.par")).expectMessage("Save Parameters to file done!");
    parameterFileButtons::SaveParameters({"Save", "*.par", ""}, "1\r\n1\r\n");
    // A file that cannot be read becomes an empty text, which fails the comparison.
    EXPECT_EQ(platform::readFile(path("p.par")).value_or(""), "1\r\n1\r\n");
}

}  // namespace
