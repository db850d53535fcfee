#include "common/jobs/compileDecompile.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <exception>

#include "common/controls/ProgramText.h"
#include "platform/TextFile.h"
#include "platform/Ui.h"

namespace compileDecompile {

namespace {

// Shows a result: "Done!" or its failure text. 1 success, 0 failure.
std::int16_t ShowResult(const ResultCheck& result) {
    platform::MsgBox(result.success ? std::string("Done!") : result.failureText);
    return result.success ? 1 : 0;
}

// Runs the steps of a job; a run-time failure shows its description and ends the job. False when it
// did.
template <typename Steps>
bool RunJob(Steps steps) {
    try {
        steps();
        return true;
    } catch (const std::exception& e) {
        platform::MsgBox(e.what());
        return false;
    }
}

// The console's link is lost and its loss has been said: a job sends nothing and says nothing more
// (the window shows the loss); the poll takes the device back when it returns.
bool LossSaid(const JobSetup& setup) {
    return setup.link != nullptr && !setup.link->Open() && setup.link->LossReported();
}

// Runs a loader job with the console's link closed and takes the link back afterwards, also when a
// step failed. `steps` gives true when the result it showed named the link's failure. One message per
// lost link: a take-back that fails is said only when nothing has said the loss yet.
template <typename Steps>
void RunLoaderJob(const JobSetup& setup, Steps steps) {
    if (LossSaid(setup))
        return;
    bool lossNamed = false;
    RunJob([&] {
        setup.closeLink();
        lossNamed = steps();
    });
    bool back = true;
    std::string failure;
    RunJob([&] { back = setup.takeBackLink(failure); });
    if (setup.link == nullptr)
        return;
    if (lossNamed)
        setup.link->LossShown();
    if (!back)
        setup.link->ReportLost(setup.link->NamedLoss(failure));
}

// Shows a loader result: true when it is a failure that named the link's.
bool ShowLoaderResult(const ResultCheck& result) {
    ShowResult(result);
    return NamesLinkFailure(result);
}

// Writes the loader's job, runs the loader and tells what its result file says.
ResultCheck RunLoader(const std::vector<std::string>& job, const char* resultFile) {
    RemoveResultFile(resultFile);
    WriteJobFile(kLoaderJobFile, job);
    ShellAndWait(kLoaderProgram);
    return ReadResultFile(JobPath(resultFile));
}

// CR LF offsets of a box's text to positions of the box (which holds LF alone).
int BoxPosition(const std::string& text, std::int64_t offset) {
    int crs = 0;
    for (std::int64_t i = 0; i < offset; ++i) {
        if (text[static_cast<std::size_t>(i)] == '\r')
            ++crs;
    }
    return static_cast<int>(offset - crs);
}

}  // namespace

std::int16_t CheckResultFile(const std::string& path) {
    return ShowResult(ReadResultFile(path));
}

void HighlightLine(std::int32_t n, QPlainTextEdit& box) {
    const std::string text = programText::BoxText(box);
    const std::optional<TextSelection> selection = LineSelection(text, n);
    if (!selection)
        return;
    box.setFocus();
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(BoxPosition(text, selection->start));
    cursor.setPosition(BoxPosition(text, selection->start + selection->length), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

void CompileProgram(const JobSetup& setup) {
    QPlainTextEdit& box = *setup.source;
    const std::string text = programText::BoxText(box);
    // A compile replaces the one before it, also when there is nothing to compile: an older result
    // is never downloaded or shown in its place.
    RunJob([&] { RemoveResultFile(kCompileOut); });
    if (text.empty()) {
        platform::MsgBox("Nothing to compile!");
        return;
    }
    RunJob([&] {
        WriteJobBytes(kProgramFile, ProgramFileBytes(text));
        WriteJobFile(kCompilerJobFile, setup.compileJob);
        ShellAndWait(kCompilerProgram);
        const std::string path = JobPath(kCompileOut);
        if (CheckResultFile(path) == 1)
            setup.showLineCount(CountCompiledLines());
        else if (platform::fileExists(path))  // a missing result has no line to show
            HighlightLine(GetErrorLine(), box);
    });
}

bool DownloadRefused() {
    const ResultCheck compiled = ReadResultFile(JobPath(kCompileOut));
    if (compiled.success)
        return false;
    platform::MsgBox(compiled.failureText + kNothingDownloaded);
    return true;
}

void DownloadProgram(const JobSetup& setup) {
    if (DownloadRefused() || LossSaid(setup))
        return;
    if (setup.beforeDownload && !setup.beforeDownload())
        return;
    RunLoaderJob(setup, [&] { return ShowLoaderResult(RunLoader(setup.downloadJob, kDownloadOut)); });
}

void ClearCodeSpace(const JobSetup& setup) {
    RunLoaderJob(setup, [&] { return ShowLoaderResult(RunLoader(setup.clearJob, kDownloadOut)); });
}

void UploadProgram(const JobSetup& setup) {
    RunLoaderJob(setup, [&] {
        const ResultCheck uploaded = RunLoader(setup.uploadJob, kUploadOut);
        if (!uploaded.success)
            return ShowLoaderResult(uploaded);
        RemoveResultFile(kDecompileOut);
        WriteJobFile(kCompilerJobFile, setup.decompileJob);
        ShellAndWait(kCompilerProgram);
        const ResultCheck decompiled = ReadResultFile(JobPath(kDecompileOut));
        if (decompiled.success) {
            // The decompile file closes with empty lines of its own (after END, and its last line):
            // they are no lines of the program, so a download and upload give back the same text.
            std::vector<std::string> lines = decompiled.lines;
            while (!lines.empty() && lines.back().empty())
                lines.pop_back();
            const std::string text = platform::joinLinesCRLF(lines);
            for (QPlainTextEdit* box : setup.programBoxes)
                programText::SetBoxText(*box, text);
        }
        ShowResult(decompiled);
        return false;
    });
}

}  // namespace compileDecompile
