// The Compile and View buttons shared by the text-listing consoles, on a host made of bare controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "common/controls/ProgramText.h"
#include "common/windows/ProgramTools.h"
#include "common/windows/ViewCompiledForm.h"
#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace cd = compileDecompile;

namespace {

class ProgramTools : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stands in for starting the compiler. The job file is read at the moment of the start,
        // which proves it was written before the program would run. Output is written only if the
        // test supplied some.
        cd::setProgramStarter([this](const std::string& path) {
            ++starts;
            compilerJob = platform::readFile(folder.exeFile(cd::kCompilerJobFile)).value_or("<none>");
            if (!compileOut.empty())
                put(cd::kCompileOut, compileOut);
            // The result says whether the program started, so a start under another program name
            // counts as failed.
            return path.ends_with("progcompiler");
        });
        label.setText("Lines:");
    }
    // The starter holds a pointer to this fixture, so it must be taken out before the fixture is
    // gone.
    void TearDown() override { cd::setProgramStarter({}); }

    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes));
    }
    // The host only borrows the controls and the pause flag by pointer; a test sees changes to
    // them directly in the fixture's members.
    programTools::Host host() { return {"ZRN-GB", &source, &label, &paused, nullptr}; }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    QPlainTextEdit source;
    QLabel label;
    bool paused = false;
    int starts = 0;
    std::string compilerJob;
    std::string compileOut;  // what the stand-in compiler writes
};

TEST(LinesCaption, PutsTheNumberBlankBeforeANonNegativeCount) {
    // The number has a sign position of its own, blank unless negative, after the separating
    // blank: 57 gives two blanks, -1 gives one blank and the minus.
    const std::pair<int, const char*> cases[] = {{57, "Lines:  57"}, {0, "Lines:  0"}, {-1, "Lines: -1"}};
    for (const auto& [count, caption] : cases)
        EXPECT_EQ(programTools::LinesCaption(count), caption) << count;
}

TEST_F(ProgramTools, CompileWritesTheHostsModelAndShowsTheLineCount) {
    programText::SetBoxText(source, "X1000\r\nEND");
    // Four line ends, but the empty line that closes the listing is not counted, so the label
    // shows 3.
    compileOut = "&01$000000\r\n&02$000000\r\n&03$000000\r\n\r\n";
    ui->expectMessage("Done!");
    programTools::CompileAll(host());
    EXPECT_EQ(compilerJob, "MOD:ZRN-GB\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    // The source was set without a line end after END; the file handed to the compiler has one.
    EXPECT_EQ(platform::readFile(folder.exeFile(cd::kProgramFile)).value_or(""), "X1000\r\nEND\r\n");
    EXPECT_EQ(label.text().toStdString(), "Lines:  3");
    EXPECT_FALSE(paused);
}

TEST_F(ProgramTools, AFailedCompileKeepsTheLabelAndSelectsTheLine) {
    programText::SetBoxText(source, "X1\r\nBAD\r\n");
    compileOut = "Failed Compile!\r\nUnknown command\r\nLine: 2\r\n";
    ui->expectMessage("Failed Compile!\r\nUnknown command\r\nLine: 2\r\n");
    programTools::CompileAll(host());
    EXPECT_EQ(label.text().toStdString(), "Lines:");
    EXPECT_EQ(source.textCursor().selectedText().toStdString(), "\u2029BAD");
}

TEST_F(ProgramTools, NothingToCompile) {
    ui->expectMessage("Nothing to compile!");
    programTools::CompileAll(host());
    // The empty source is caught before the compiler is started, not by its result.
    EXPECT_EQ(starts, 0);
}

TEST_F(ProgramTools, ViewShowsTheListingWithPollingPausedAndSavesItLineForLine) {
    const std::string listing = "&01$000005\r\n&02$000000\r\n\r\n";
    put(cd::kCompileOut, listing);
    const std::string saved = folder.path() + "/prog.cpg";
    bool pausedInside = false;
    std::string shown;
    ui->answerSave(saved).expectMessage("Save Done!");
    // The handler runs while the window is open, so it must be set before ViewCompiled is called.
    // It is the only place where the pause can be seen, since the flag is back to false when the
    // call returns.
    ui->onModal([&](QDialog& w) {
        auto& view = dynamic_cast<programTools::ViewCompiledForm&>(w);
        pausedInside = paused;
        shown = programText::BoxText(*view.ProgText);
        view.Save->click();
    });
    programTools::ViewCompiled(host());
    EXPECT_TRUE(pausedInside);
    EXPECT_FALSE(paused);
    EXPECT_EQ(shown, listing);
    EXPECT_EQ(platform::readFile(saved).value_or("<none>"), listing);
    ASSERT_EQ(ui->saveDialogs().size(), 1u);
    EXPECT_EQ(ui->saveDialogs()[0].title, "Save Compiled Program As");
    EXPECT_EQ(ui->saveDialogs()[0].filter, "Compiled Program Files (*.cpg)|*.cpg");
}

TEST_F(ProgramTools, ViewBeforeAnyCompileShowsNothingAndResumesPolling) {
    programTools::ViewCompiled(host());
    // Without a compile result no window opens, and the pause flag must not stay set on this early
    // way out.
    EXPECT_TRUE(ui->modalWindows().empty());
    EXPECT_FALSE(paused);
}

TEST_F(ProgramTools, SavingTheViewUnderAnEmptyNameWritesNothing) {
    programTools::ViewCompiledForm view;
    view.txt = "&01$000000\r\n";
    view.Form_Load();
    ui->answerSave("").expectMessage("No Program Name!");
    view.Save_Click();
    // A cancelled dialog gives no message, unlike the empty name before it.
    ui->cancelSave();
    view.Save_Click();  // silent
}

TEST_F(ProgramTools, CountCompiledLinesCountsALastLineWithoutItsEnd) {
    put(cd::kCompileOut, "&01$000000\r\n&02$000000");
    // The count is the number of lines less one for the closing line, whatever that holds. Here
    // the closing line is the second instruction, cut off without its line end, so two lines give
    // 1.
    EXPECT_EQ(programTools::CountCompiledLines(), 1);
}

}  // namespace
