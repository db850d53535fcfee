// New, Open and Save of program text, and the compiled-program view's list and listing save.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>

#include "common/windows/CompiledView.h"
#include "common/controls/ProgramText.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

using programText::BoxText;
using programText::SetBoxText;

namespace {

// The order is filter, open title, save title. The part of the filter after the bar is also the
// name the Open dialog starts with.
const programText::DialogTexts kTexts{"ZRN Program Files (*.prg)|*.prg", "Open ZRN Program",
                                      "Save ZRN Program As"};

class ProgramFiles : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    void put(const std::string& name, const std::string& bytes) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on without its file.
        ASSERT_TRUE(platform::writeFileAtomic(path(name), bytes));
    }
    std::string read(const std::string& name) const {
        // The marker tells a missing file from an empty one, which matters where a save must
        // create nothing or must write zero bytes.
        return platform::readFile(path(name)).value_or("<none>");
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    QPlainTextEdit box;
};

TEST_F(ProgramFiles, OpenLoadsEachLineWithItsLineEnd) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"VR1=5\r\nEND\r\n", "VR1=5\r\nEND\r\n"},
        {"VR1=5\r\nEND", "VR1=5\r\nEND\r\n"},  // the last line gets its line end
        {"", ""},
    };
    for (const auto& c : cases) {
        // The old text makes the empty file a real case: the box must end up empty, not merely
        // stay so. Text set this way counts as unedited, so no question comes up before the
        // dialog.
        SetBoxText(box, "OLD\r\n");
        put("a.prg", c.bytes);
        ui->answerOpen(path("a.prg"));
        programText::OpenProgram(box, kTexts, "Title");
        EXPECT_EQ(BoxText(box), c.text) << c.bytes;
    }
    // One dialog for each case, and the answers are used in the order they were queued.
    ASSERT_EQ(ui->openDialogs().size(), 3u);
    EXPECT_EQ(ui->openDialogs()[0].title, "Open ZRN Program");
    EXPECT_EQ(ui->openDialogs()[0].filter, "ZRN Program Files (*.prg)|*.prg");
    EXPECT_EQ(ui->openDialogs()[0].initialName, "*.prg");
}

TEST_F(ProgramFiles, OpenOfNoFileSaysSoAndCancelIsSilent) {
    SetBoxText(box, "MINE\r\n");
    // Only a plain name that leads to no file earns a message. The three answers after it, a
    // cancelled dialog, an empty name and a name with a wildcard, end without one, and the text
    // stays in each case.
    ui->answerOpen(path("gone.prg")).expectMessage("File " + path("gone.prg") + " does not exist!");
    programText::OpenProgram(box, kTexts, "Title");
    ui->cancelOpen().answerOpen("").answerOpen(path("*.prg"));
    for (int i = 0; i < 3; ++i)
        programText::OpenProgram(box, kTexts, "Title");
    EXPECT_EQ(BoxText(box), "MINE\r\n");
}

TEST_F(ProgramFiles, SaveWritesWhatOpenReadsBack) {
    // The blank line in the middle must survive the round trip, while the last line gains the line
    // end it lacks, so the file is two bytes longer than the text set here.
    SetBoxText(box, "VR1=5\r\n\r\nEND");
    ui->answerSave(path("p.prg")).expectMessage("Save Done!");
    programText::SaveProgram(box, kTexts);
    EXPECT_EQ(read("p.prg"), "VR1=5\r\n\r\nEND\r\n");
    ASSERT_EQ(ui->saveDialogs().size(), 1u);
    EXPECT_EQ(ui->saveDialogs()[0].title, "Save ZRN Program As");
    EXPECT_EQ(ui->saveDialogs()[0].filter, "ZRN Program Files (*.prg)|*.prg");
    EXPECT_EQ(ui->saveDialogs()[0].initialName, "");

    // No question is scripted, so text that was just saved has to count as unedited.
    programText::NewProgram(box, "Title");
    EXPECT_EQ(BoxText(box), "");
    ui->answerOpen(path("p.prg"));
    programText::OpenProgram(box, kTexts, "Title");
    EXPECT_EQ(BoxText(box), "VR1=5\r\n\r\nEND\r\n");
}

// New and Open ask the question Close asks before they replace text with unsaved edits; No keeps it.
TEST_F(ProgramFiles, NewAndOpenAskBeforeTheyReplaceChangedText) {
    const std::string question = "The program text has changes that were not saved. Discard them?";
    put("p.prg", "FILE\r\n");
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Open" : "New");
        const auto act = [&] {
            if (open)
                programText::OpenProgram(box, kTexts, "Title");
            else
                programText::NewProgram(box, "Title");
        };
        SetBoxText(box, "MINE\r\n");
        // Unlike SetBoxText, this changes the document as an edit does and leaves it marked as
        // modified, which is what brings up the question.
        box.appendPlainText("EDIT");  // typed
        const std::string edited = BoxText(box);
        // The answer is No. No file answer is queued for this pass, because the question comes
        // before the dialog and a No must end the action there.
        ui->expectQuestion(question, false);
        act();
        EXPECT_EQ(BoxText(box), edited);
        EXPECT_EQ(ui->questions().back().title, "Title");
        if (open)
            ui->answerOpen(path("p.prg"));
        ui->expectQuestion(question, true);
        act();
        EXPECT_EQ(BoxText(box), open ? "FILE\r\n" : "");
        // Text as it was set, opened or saved: replaced without a question.
        if (open)
            ui->answerOpen(path("p.prg"));
        // Setting the text clears the modified mark, so the same action now runs straight through
        // with no question scripted.
        SetBoxText(box, "KEPT\r\n");
        act();
        EXPECT_EQ(BoxText(box), open ? "FILE\r\n" : "");
    }
    // Both come from the Open round: one after the Yes and one for the unedited text. New opens no
    // dialog.
    EXPECT_EQ(ui->openDialogs().size(), 2u) << "no dialog after No";
}

TEST_F(ProgramFiles, EveryByteComesBackFromTheBox) {
    // The box holds the bytes as they are: a no-break space (0xA0) is not made an ordinary space.
    const std::string text = "' caf\xe9\xa0\xff\r\n\tEND\r\n";
    // The bytes e9 a0 ff are not valid UTF-8, so a conversion through that encoding on the way in
    // or out would change them. The tab must not turn into blanks either.
    SetBoxText(box, text);
    EXPECT_EQ(BoxText(box), text);
    put("p.prg", text);
    ui->answerOpen(path("p.prg")).answerSave(path("q.prg")).expectMessage("Save Done!");
    programText::OpenProgram(box, kTexts, "Title");
    programText::SaveProgram(box, kTexts);
    EXPECT_EQ(read("q.prg"), text);
}

TEST_F(ProgramFiles, AnEmptyProgramSavesAsAnEmptyFile) {
    // The old content has to go, and no line end is added: an empty box has no last line to
    // complete.
    put("p.prg", "OLD\r\n");
    ui->answerSave(path("p.prg")).expectMessage("Save Done!");
    programText::SaveProgram(box, kTexts);
    EXPECT_EQ(read("p.prg"), "");
}

TEST_F(ProgramFiles, ALongProgramSavesWhole) {
    std::string text;
    // Each line is 7 bytes, so the loop stops at 5715 lines, or 40005 bytes. A save that cut the
    // text at a buffer size below that would show up in the comparison.
    while (text.size() <= 40000)
        text += "X1000\r\n";
    SetBoxText(box, text);
    ui->answerSave(path("long.prg")).expectMessage("Save Done!");
    programText::SaveProgram(box, kTexts);
    EXPECT_EQ(read("long.prg"), text);
}

TEST_F(ProgramFiles, SaveWithoutANameOrAUsableFile) {
    SetBoxText(box, "END\r\n");
    put("p.prg", "OLD\r\n");
    // An empty name is answered with a message, whereas a cancelled dialog, a wildcard name and a
    // folder that does not exist are passed over in silence.
    ui->answerSave("").expectMessage("No Program Name!");
    programText::SaveProgram(box, kTexts);
    ui->cancelSave().answerSave(path("*.prg")).answerSave(path("no/such/folder/p.prg"));
    for (int i = 0; i < 3; ++i)
        programText::SaveProgram(box, kTexts);  // each ends without a message
    // None of the four attempts touched the existing file, and the wildcard was not taken as a
    // literal file name.
    EXPECT_EQ(read("p.prg"), "OLD\r\n");
    EXPECT_EQ(read("*.prg"), "<none>");
}

TEST_F(ProgramFiles, EditorTextsComeFromTheModelName) {
    const programText::DialogTexts t = programText::ModelDialogTexts("ZRN-HV");
    EXPECT_EQ(t.filter, "ZRN-HV Program Files (*.prg)|*.prg");
    EXPECT_EQ(t.openTitle, "Open ZRN-HV Program");
    EXPECT_EQ(t.saveTitle, "Save ZRN-HV Program As");
}

TEST_F(ProgramFiles, TheCompiledViewListsAndSavesEveryLine) {
    // The list is read from the program's own folder, not from the folder of the saved programs,
    // hence exeFile instead of path.
    ASSERT_TRUE(
        platform::writeFileAtomic(folder.exeFile("CompileOut.txt"), "&01$000005\r\n&02$000000\r\n\r\n"));
    QListWidget list;
    ASSERT_TRUE(compiledView::LoadCompiledList(list));
    // The text has three line ends, and each closes one row, so the last row is empty. Saving
    // writes a line end after every row, which gives back the same bytes.
    ASSERT_EQ(list.count(), 3);  // the compiler's empty last line included
    EXPECT_EQ(list.item(0)->text(), "&01$000005");
    EXPECT_EQ(list.item(2)->text(), "");

    ui->answerSave(path("p.cpg")).expectMessage("Save Done!");
    compiledView::SaveCompiledList(list);
    EXPECT_EQ(read("p.cpg"), "&01$000005\r\n&02$000000\r\n\r\n");
    ASSERT_EQ(ui->saveDialogs().size(), 1u);
    EXPECT_EQ(ui->saveDialogs()[0].title, "Save Compiled Program As");
    EXPECT_EQ(ui->saveDialogs()[0].filter, "Compiled Program Files (*.cpg)|*.cpg");

    ui->answerSave("").expectMessage("No Program Name!");
    compiledView::SaveCompiledList(list);
    ui->cancelSave();
    compiledView::SaveCompiledList(list);
}

TEST_F(ProgramFiles, TheCompiledViewNeedsACompileResult) {
    QListWidget list;
    // No compile has left its output in this test's folder. The false result lets the caller tell
    // that from an empty listing.
    EXPECT_FALSE(compiledView::LoadCompiledList(list));
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
