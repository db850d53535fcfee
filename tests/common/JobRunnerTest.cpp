// The jobs of the job runner with stand-in batch programs: what each job writes, starts, shows and
// leaves in the text boxes, and the link handed over around the loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <map>

#include "common/controls/ProgramText.h"
#include "common/jobs/compileDecompile.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace cd = compileDecompile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

namespace {

// A job folder whose batch programs are stand-ins: each start is recorded with the job file it
// found, and the program's action writes the result files a real run would.
class JobRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        cd::setProgramStarter([this](const std::string& path) {
            const std::string name = path.substr(path.rfind('/') + 1);
            // The loader and the compiler read different job files, so the program's name decides
            // which one is recorded.
            const std::string job = name == "progloader" ? cd::kLoaderJobFile : cd::kCompilerJobFile;
            // The state of the link goes into the event text, so one comparison of events checks
            // both the order of the steps and whether the link was closed at that moment.
            events.push_back(name + (linkClosed ? " (link closed)" : " (link open)"));
            jobFiles[name] = platform::readFile(folder.exeFile(job)).value_or("<none>");
            auto action = actions.find(name);
            // A program without an action counts as not installed: the false makes the job say
            // "File not found". The attempt has been recorded by then.
            if (action == actions.end())
                return false;
            action->second();
            return true;
        });
        setup.compileJob = cd::CompilerJobLines(true, "ZRN-HV");
        setup.decompileJob = cd::CompilerJobLines(false, "ZRN-HV");
        const cd::LoaderJobValues values{"1785", false, "01", 1, "9600", "ZRN-HV"};
        setup.downloadJob = cd::LoaderJobLines(cd::LoaderJob::Download, values);
        setup.uploadJob = cd::LoaderJobLines(cd::LoaderJob::Upload, values);
        setup.clearJob = cd::LoaderJobLines(cd::LoaderJob::Clear, values);
        // A compile takes its text from source, while an upload writes its result to all the
        // programBoxes.
        setup.source = &editor;
        setup.programBoxes = {&editor, &main};
        setup.showLineCount = [this](std::int32_t n) { lineCounts.push_back(n); };
        // No real port is involved. The flag only lets the starter see whether the job closed the
        // link before it started a program.
        setup.closeLink = [this] {
            events.push_back("close");
            linkClosed = true;
        };
        link.SetLinkType(commLink::kLinkSerial);
        link.Linked();
        setup.link = &link;
        setup.takeBackLink = [this](std::string& failure) {
            events.push_back("reopen");
            // Cleared even when the take-back is set to fail, so linkClosed tells whether the
            // take-back was called and not whether it worked.
            linkClosed = false;
            if (!takeBackFails.empty())
                failure = takeBackFails;
            return takeBackFails.empty();
        };
    }
    // The starter holds a pointer to this fixture, so it must not stay set after the fixture is
    // gone.
    void TearDown() override { cd::setProgramStarter({}); }

    // The stand-in program writes one file of the job folder.
    std::function<void()> writes(const std::string& name, const std::string& bytes) {
        // The name and the bytes are copied into the action, because it runs later, when the
        // caller's strings may no longer exist.
        return [this, name, bytes] { ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes)); };
    }
    // Makes the action and calls it at once, for files that must be there before a job starts.
    void put(const std::string& name, const std::string& bytes) { writes(name, bytes)(); }
    std::string file(const std::string& name) {
        return platform::readFile(folder.exeFile(name)).value_or("<none>");
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    QPlainTextEdit editor;
    QPlainTextEdit main;
    cd::JobSetup setup;
    std::map<std::string, std::function<void()>> actions;
    std::map<std::string, std::string> jobFiles;
    Lines events;
    std::vector<std::int32_t> lineCounts;
    bool linkClosed = false;
    commLink::LinkState link;
    std::string takeBackFails;  // the take-back's failure text; empty: the link comes back
};

TEST_F(JobRunner, CompileWritesTheProgramAndTheJobAndShowsTheLineCount) {
    // The text has an empty line inside and no line end after END. Program.prg must keep the first
    // and add the second.
    programText::SetBoxText(editor, "VR1=5\r\n\r\nEND");
    actions["progcompiler"] = writes("CompileOut.txt", "&01$000005\r\n&02$000000\r\n\r\n");
    // Set before the job, because the message comes up during the call.
    ui->expectMessage("Done!");
    cd::CompileProgram(setup);
    EXPECT_EQ(file("Program.prg"), "VR1=5\r\n\r\nEND\r\n");
    EXPECT_EQ(jobFiles["progcompiler"], "MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n");
    // The result has three lines with the closing empty one, and 3 - 1 = 2.
    EXPECT_THAT(lineCounts, ElementsAre(2));
    EXPECT_THAT(events, ElementsAre("progcompiler (link open)"));  // a compile leaves the link alone
}

TEST_F(JobRunner, AFailedCompileShowsItsLinesAndSelectsTheFailingLine) {
    programText::SetBoxText(editor, "VR1=5\r\nBAD\r\nEND\r\n");
    // The whole result is the message, and its "Line: 2" chooses what gets selected in the editor.
    actions["progcompiler"] = writes("CompileOut.txt", "Failed Compile!\r\nSyntax error\r\nLine: 2\r\n");
    ui->expectMessage("Failed Compile!\r\nSyntax error\r\nLine: 2\r\n");
    cd::CompileProgram(setup);
    // Line 2 from the LF before it: in the box, which holds LF alone, the newline and "BAD".
    const QTextCursor cursor = editor.textCursor();
    // "VR1=5" takes positions 0 to 4 and its newline is 5. "BAD" takes 6 to 8, so the selection
    // ends at 9.
    EXPECT_EQ(cursor.selectionStart(), 5);
    EXPECT_EQ(cursor.selectionEnd(), 9);
    // Qt returns a selected line break as a paragraph separator and not as "\n".
    EXPECT_EQ(cursor.selectedText(), QString(QChar::ParagraphSeparator) + "BAD");
    // A failed compile must not report a line count.
    EXPECT_TRUE(lineCounts.empty());
}

TEST_F(JobRunner, ACompileFailureWithoutLineNumberShowsTheConversionError) {
    programText::SetBoxText(editor, "END\r\n");
    actions["progcompiler"] = writes("CompileOut.txt", "Failed Compile!\r\nCould not find .prg file!\r\n");
    // The result is shown first. The search for its line number then fails, and that error becomes
    // a second message instead of leaving the job as an exception.
    ui->expectMessage("Failed Compile!\r\nCould not find .prg file!\r\n").expectMessage("Type mismatch");
    cd::CompileProgram(setup);
    EXPECT_FALSE(editor.textCursor().hasSelection());
}

TEST_F(JobRunner, AnEarlierCompileResultIsNotTakenForTheNewOne) {
    programText::SetBoxText(editor, "END\r\n");
    // This earlier result reads as a good compile. If the job did not remove it before the start,
    // the silent compiler below would end in "Done!" with a line count.
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    actions["progcompiler"] = [] {};  // ends without writing its result
    ui->expectMessage("File " + folder.exeFile("CompileOut.txt") + " does not exist!\r\n");
    cd::CompileProgram(setup);
    EXPECT_TRUE(lineCounts.empty());
}

TEST_F(JobRunner, NothingToCompileWritesAndStartsNothing) {
    put("CompileOut.txt", "&84$1000\r\n");  // an earlier compile's
    ui->expectMessage("Nothing to compile!");
    // The editor is still empty here. The job stops before it writes Program.prg or starts the
    // compiler, but the earlier result must go all the same.
    cd::CompileProgram(setup);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(file("Program.prg"), "<none>");
    EXPECT_EQ(file("CompileOut.txt"), "<none>") << "no older compile is downloaded in its place";
}

TEST_F(JobRunner, AMissingCompilerIsShown) {
    programText::SetBoxText(editor, "END\r\n");
    // No action is set for the compiler, so the starter returns false and the message names the
    // full path.
    ui->expectMessage("File not found: " + folder.exeFile("progcompiler"));
    cd::CompileProgram(setup);
}

TEST_F(JobRunner, LongProgramsCompile) {
    std::string text;
    // Each line has 11 characters, so the text ends at 40007, past what a 16-bit length can hold.
    while (text.size() <= 40000)
        text += "VR1=VR1+1\r\n";
    programText::SetBoxText(editor, text);
    actions["progcompiler"] = writes("CompileOut.txt", "&01$000000\r\n\r\n");
    ui->expectMessage("Done!");
    cd::CompileProgram(setup);
    EXPECT_EQ(file("Program.prg"), text);
}

TEST_F(JobRunner, LoaderJobsRunWithTheLinkClosed) {
    // Both jobs share one signature and must take the same steps. Their job files differ in the
    // operation and in the place of DEV.
    const struct {
        void (*job)(const cd::JobSetup&);
        std::string jobFile;
    } cases[] = {
        {cd::DownloadProgram,
         "LIN:1785\r\nCOM:SERIAL\r\nPOR:1\r\nBAU:9600\r\nDEV:01\r\nOPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:"
         "ZRN-HV\r\n"},
        {cd::ClearCodeSpace,
         "LIN:1785\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:CLEAR\r\nFIL:CompileOut.txt\r\nMOD:"
         "ZRN-HV\r\n"},
    };
    // A download is refused without a good compile result, so one is put there. The clear does not
    // need it.
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    for (const auto& c : cases) {
        // The fixture is shared by both rows, so the events of the first must not be left for the
        // second.
        events.clear();
        // The clear also takes its result from DownloadOut.txt, so one action serves both jobs.
        actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
        ui->expectMessage("Done!");
        c.job(setup);
        EXPECT_THAT(events, ElementsAre("close", "progloader (link closed)", "reopen"));
        EXPECT_EQ(jobFiles["progloader"], c.jobFile);
    }
}

TEST_F(JobRunner, AFailedLoaderRunShowsItsLinesAndReopensTheLink) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD FAILED!\r\nNo Response!\r\n");
    ui->expectMessage("DOWNLOAD FAILED!\r\nNo Response!\r\n");
    cd::DownloadProgram(setup);
    // A failed result changes only the message; the link is closed and taken back as after a
    // success.
    EXPECT_THAT(events, ElementsAre("close", "progloader (link closed)", "reopen"));
}

TEST_F(JobRunner, AJobThatFailsHalfWayStillReopensTheLink) {
    // No loader in the folder: the start fails.
    ui->expectMessage("File not found: " + folder.exeFile("progloader"));
    // The link is already closed when the start fails, so the take-back has to run on the failure
    // path too, or the window would stay without its link.
    cd::ClearCodeSpace(setup);
    EXPECT_THAT(events, ElementsAre("close", "progloader (link closed)", "reopen"));
    // A loader that leaves no result, after an earlier one that did.
    events.clear();
    // The earlier run's success is still in the folder. The job must remove it first, or a loader
    // that writes nothing would be reported as "Done!".
    put("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    actions["progloader"] = [] {};
    ui->expectMessage("File " + folder.exeFile("DownloadOut.txt") + " does not exist!\r\n");
    cd::ClearCodeSpace(setup);
    EXPECT_THAT(events, ElementsAre("close", "progloader (link closed)", "reopen"));
}

TEST_F(JobRunner, ADownloadOfAMissingOrFailedCompileIsRefusedBeforeTheDeviceIsStopped) {
    // This hook records itself, so an empty events list at the end proves that neither the stop,
    // nor the close, nor the loader was reached.
    setup.beforeDownload = [this] {
        events.push_back("stop program");
        return true;
    };
    // The refusal is the text of the result check with "Nothing was downloaded." added, so the
    // user sees both the cause and the effect.
    ui->expectMessage("File " + folder.exeFile("CompileOut.txt") +
                      " does not exist!\r\nNothing was downloaded.");
    cd::DownloadProgram(setup);
    // Now the file exists but its first line says the compile failed, which is refused in the same
    // way.
    put("CompileOut.txt", "Failed Compile!\r\nSyntax error\r\nLine: 2\r\n");
    ui->expectMessage("Failed Compile!\r\nSyntax error\r\nLine: 2\r\nNothing was downloaded.");
    cd::DownloadProgram(setup);
    EXPECT_TRUE(events.empty());  // nothing sent, the link stays as it was and no loader runs
}

TEST_F(JobRunner, ADownloadStopsTheProgramBeforeTheLoaderAndEndsWhenTheStopFails) {
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    bool stopAnswered = true;
    // The stop has to go out over the link while the window still has it; the other event text
    // would show a wrong order. stopAnswered is captured by reference, so the second run below
    // sees the new value.
    setup.beforeDownload = [&] {
        events.push_back(linkClosed ? "stop program (link closed)" : "stop program");
        return stopAnswered;
    };
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!");
    cd::DownloadProgram(setup);
    EXPECT_THAT(events, ElementsAre("stop program", "close", "progloader (link closed)", "reopen"));
    events.clear();
    stopAnswered = false;
    cd::DownloadProgram(setup);
    // A stop that fails ends the job before the link is closed, so there is no loader run and
    // nothing to take back.
    EXPECT_THAT(events, ElementsAre("stop program"));
}

TEST_F(JobRunner, UploadFillsBothBoxesAfterUploadAndDecompileSucceeded) {
    programText::SetBoxText(editor, "OLD\r\n");
    programText::SetBoxText(main, "OLD\r\n");
    // Old results of both steps lie ready. If either were used, the check inside the compiler's
    // action or the final text would differ.
    put("UploadOut.txt", "stale\r\n");
    put("DecompileOut.prg", "STALE\r\n\r\n");
    actions["progloader"] = writes("UploadOut.txt", "&01$000005\r\n&02$000000\r\n\r\n");
    actions["progcompiler"] = [this] {
        EXPECT_EQ(file("UploadOut.txt"), "&01$000005\r\n&02$000000\r\n\r\n");
        put("DecompileOut.prg", "VR1=5\r\nEND\r\n\r\n\r\n");  // END's own line end, then the closing line
    };
    ui->expectMessage("Done!");
    cd::UploadProgram(setup);
    EXPECT_THAT(events,
                ElementsAre("close", "progloader (link closed)", "progcompiler (link closed)", "reopen"));
    EXPECT_EQ(jobFiles["progloader"],
              "LIN:1785\r\nCOM:SERIAL\r\nDEV:01\r\nPOR:1\r\nBAU:9600\r\nOPE:UPLOAD\r\nFIL:CompileOut."
              "txt\r\nMOD:ZRN-HV\r\n");
    EXPECT_EQ(jobFiles["progcompiler"], "MOD:ZRN-HV\r\nOPE:DECOMPILE\r\nFIL:UploadOut.txt\r\n");
    // The file ends with three line ends after END and the boxes keep only the first, so the text
    // compiles again without extra empty lines.
    EXPECT_EQ(programText::BoxText(editor), "VR1=5\r\nEND\r\n");  // the text that was downloaded
    EXPECT_EQ(programText::BoxText(main), "VR1=5\r\nEND\r\n");
}

TEST_F(JobRunner, AFailedUploadOrDecompileKeepsTheText) {
    const struct {
        std::string uploadOut;  // "" when the loader writes nothing
        std::string decompileOut;
        std::string shown;
    } cases[] = {
        {"UPLOAD FAILED!\r\nCould not open serial port!\r\n", "",
         "UPLOAD FAILED!\r\nCould not open serial port!\r\n"},
        {"", "", "File " + folder.exeFile("UploadOut.txt") + " does not exist!\r\n"},
        {"\r\n", "FAILED DECOMPILE\r\nNothing to decompile!\r\n",
         "FAILED DECOMPILE\r\nNothing to decompile!\r\n"},
        {"&01$000000\r\n\r\n", "", "File " + folder.exeFile("DecompileOut.prg") + " does not exist!\r\n"},
    };
    for (const auto& c : cases) {
        programText::SetBoxText(editor, "MINE\r\n");
        programText::SetBoxText(main, "MINE TOO\r\n");
        put("DecompileOut.prg", "STALE\r\n\r\n");
        events.clear();
        // An empty text in the row stands for a program that runs and writes no result file.
        actions["progloader"] =
            c.uploadOut.empty() ? std::function<void()>([] {}) : writes("UploadOut.txt", c.uploadOut);
        actions["progcompiler"] = c.decompileOut.empty() ? std::function<void()>([] {})
                                                         : writes("DecompileOut.prg", c.decompileOut);
        ui->expectMessage(c.shown);
        cd::UploadProgram(setup);
        EXPECT_EQ(programText::BoxText(editor), "MINE\r\n") << c.shown;
        EXPECT_EQ(programText::BoxText(main), "MINE TOO\r\n") << c.shown;
        // Whichever step failed, the take-back comes last.
        EXPECT_EQ(events.back(), "reopen") << c.shown;
    }
}

TEST_F(JobRunner, AFailingReopenIsReported) {
    // This take-back throws instead of returning false. The job must catch it and show its text
    // after its own result, since nothing around the call would.
    setup.takeBackLink = [](std::string&) -> bool { throw std::runtime_error("Error opening device."); };
    actions["progloader"] = writes("DownloadOut.txt", "DOWNLOAD SUCCESS!\r\n");
    ui->expectMessage("Done!").expectMessage("Error opening device.");
    cd::ClearCodeSpace(setup);
}

// One message per lost link around a loader job, over the result kinds and whether the link comes
// back. A result naming the link's failure is the loss's message; otherwise a take-back that fails is
// said, naming the link; a loss said before the job is not said again, and on a link unusable since
// no loader runs. The poll that finds the device gone afterwards ("poll lost") says nothing once the
// loss has been said.
TEST_F(JobRunner, OneMessagePerLossWhateverTheResultAndTheTakeBack) {
    // The take-back supplies the bare text, and the message the user sees has the port and the
    // address added to it.
    const std::string portGone = "Communication Error! COM1 could not be opened: No such file or directory";
    const std::string portGoneNamed = portGone + " (COM1, address 01)";
    const std::string missing = "File " + folder.exeFile("DownloadOut.txt") + " does not exist!\r\n";
    // Rows are filled by member name, so they must keep the order of these members, and a flag
    // that is left out stays false.
    struct Row {
        const char* what;
        std::string result;  // DownloadOut.txt as the loader leaves it; "" none
        bool takeBackFails = false;
        bool lostBefore = false;      // the poll said the loss before the job
        bool unusableBefore = false;  // and the link is unusable since
        Lines messages;               // after the job's own result, and after the poll's look
    };
    const std::string failed = "DOWNLOAD FAILED!\r\n";
    // "poll lost" at the end of a row means that the job had not yet reported a loss. After
    // "cancel, back" it is heard, since a cancel says nothing about the link. After "serial port"
    // it is not, since the result has named the loss, although the link came back.
    const Row rows[] = {
        {.what = "success, back", .result = "DOWNLOAD SUCCESS!\r\n", .messages = {"Done!", "poll lost"}},
        {.what = "success, not back",
         .result = "DOWNLOAD SUCCESS!\r\n",
         .takeBackFails = true,
         .messages = {"Done!", portGoneNamed}},
        {.what = "serial port",
         .result = failed + "Could not open serial port!\r\n",
         .messages = {failed + "Could not open serial port!\r\n"}},
        {.what = "USB device",
         .result = failed + "Could not find USB device!\r\n",
         .takeBackFails = true,
         .messages = {failed + "Could not find USB device!\r\n"}},
        {.what = "socket",
         .result = failed + "Could not open TCP/IP socket!\r\n",
         .takeBackFails = true,
         .messages = {failed + "Could not open TCP/IP socket!\r\n"}},
        {.what = "socket lost",
         .result = failed + "TCP/IP connection lost during the transfer, at Command: SA3=L0\r\n",
         .messages = {failed + "TCP/IP connection lost during the transfer, at Command: SA3=L0\r\n"}},
        {.what = "silent device",
         .result = failed + "No Reply to Command: SA2=L0\r\n",
         .takeBackFails = true,
         .messages = {failed + "No Reply to Command: SA2=L0\r\n"}},
        {.what = "port failure",
         .result = failed + "Communication Error! COM1: the device can no longer be read\r\n",
         .messages = {failed + "Communication Error! COM1: the device can no longer be read\r\n"}},
        {.what = "empty reply",
         .result = failed + "No Response!\r\n",
         .messages = {failed + "No Response!\r\n"}},
        {.what = "cancel, back",
         .result = failed + "Cancelled by the user, at Command: SA5=L0\r\n",
         .messages = {failed + "Cancelled by the user, at Command: SA5=L0\r\n", "poll lost"}},
        {.what = "cancel, not back",
         .result = failed + "Cancelled by the user, at Command: SA5=L0\r\n",
         .takeBackFails = true,
         .messages = {failed + "Cancelled by the user, at Command: SA5=L0\r\n", portGoneNamed}},
        {.what = "refused program",
         .result = failed + "Controller can only support up to 1785 lines of compiled code.\r\n",
         .takeBackFails = true,
         .messages = {failed + "Controller can only support up to 1785 lines of compiled code.\r\n",
                      portGoneNamed}},
        {.what = "empty reason, not back",
         .result = failed + "\r\n",
         .takeBackFails = true,
         .messages = {failed + "\r\n", portGoneNamed}},
        {.what = "no result, not back",
         .result = "",
         .takeBackFails = true,
         .messages = {missing, portGoneNamed}},
        {.what = "lost before, not back",
         .result = failed + "Cancelled by the user!\r\n",
         .takeBackFails = true,
         .lostBefore = true,
         .messages = {failed + "Cancelled by the user!\r\n"}},
        {.what = "lost and said before: no job",
         .result = failed + "Could not open serial port!\r\n",
         .takeBackFails = true,
         .lostBefore = true,
         .unusableBefore = true,
         .messages = {}},
    };
    put("CompileOut.txt", "&01$000000\r\n\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both jobs go through each row, because the rule for messages must not depend on the
        // operation.
        for (void (*job)(const cd::JobSetup&) : {cd::DownloadProgram, cd::ClearCodeSpace}) {
            // A new state forgets the loss reported in the round before, which would otherwise
            // silence this one.
            link = commLink::LinkState();
            link.SetLinkType(commLink::kLinkSerial);
            // Messages are collected here and compared as a list below, since their number changes
            // from row to row.
            ui->allowAnyMessages();
            if (row.lostBefore)
                link.ReportLost("lost before");
            // Linked() makes the link usable again but does not forget a reported loss: "lost
            // before, not back" runs its job and still expects neither the take-back's message nor
            // "poll lost". After ExchangeFailed() the job must not start at all.
            if (row.unusableBefore)
                link.ExchangeFailed();
            else
                link.Linked();
            events.clear();
            // The list of messages grows over all rounds. Taking its size after the "lost before"
            // report keeps that message out of the comparison.
            const std::size_t before = ui->messages().size();
            takeBackFails = row.takeBackFails ? portGone : "";
            // With no result file the job reports the missing file, which does not name a link
            // failure, so a failed take-back still gets its own message.
            actions["progloader"] =
                row.result.empty() ? std::function<void()>([] {}) : writes("DownloadOut.txt", row.result);
            job(setup);
            link.ReportLost("poll lost");  // the poll finds the device gone
            Lines shown;
            for (std::size_t i = before; i < ui->messages().size(); ++i)
                shown.push_back(ui->messages()[i].text);
            // Compares the texts and their order: the job's result first, then the take-back's
            // failure or the poll's report.
            EXPECT_EQ(shown, row.messages);
            // Holds for a link that was taken back and for one that was never closed.
            EXPECT_EQ(linkClosed, false);
            // An unusable link must leave no event at all, and each other row must leave some.
            EXPECT_EQ(events.empty(), row.unusableBefore) << "no loader on a lost link said lost";
        }
    }
}

TEST(HighlightLine, SelectsNothingForALineThatIsNotThere) {
    QPlainTextEdit box;
    programText::SetBoxText(box, "AB\r\nCD");
    // The text has two lines, so 0 and -1 lie before the first and 3 lies after the last.
    for (int n : {0, -1, 3}) {
        cd::HighlightLine(n, box);
        EXPECT_FALSE(box.textCursor().hasSelection()) << n;
    }
    // Shows that the same box does take a selection for a valid line, so the checks above do not
    // pass merely because nothing is ever selected.
    cd::HighlightLine(1, box);
    EXPECT_EQ(box.textCursor().selectedText(), "AB");
}

}  // namespace
