// The job runner: compile, download, upload and erase jobs handed to progcompiler and progloader.
// Each console fills a JobSetup with its job lines, its text boxes and its link hand-over when a
// job button is clicked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/core/JobFiles.h"
#include "common/link/LinkState.h"

class QPlainTextEdit;

namespace compileDecompile {

struct JobSetup {
    // Lines of the job files.
    std::vector<std::string> compileJob;
    std::vector<std::string> decompileJob;
    std::vector<std::string> downloadJob;
    std::vector<std::string> uploadJob;
    std::vector<std::string> clearJob;

    QPlainTextEdit* source = nullptr;                 // the box a compile reads and highlights in
    std::vector<QPlainTextEdit*> programBoxes;        // the boxes an upload fills, in order
    std::function<void(std::int32_t)> showLineCount;  // after a successful compile

    // The console's own link around a loader job: closed before the loader starts (closeLink) and taken
    // back after it on every path (takeBackLink). A take-back that fails gives false with `failure`, the
    // console having marked its link lost and shown so in its windows; the runner says that loss once,
    // naming the link (LinkState::NamedLoss), unless it has been said: by the job's result naming the link's
    // failure (NamesLinkFailure, then LinkState::LossShown), or before the job (LossReported). A link
    // that is unusable and whose loss has been said runs no loader job: nothing is sent, nothing said.
    commLink::LinkState* link = nullptr;
    std::function<void()> closeLink;
    std::function<bool(std::string& failure)> takeBackLink;
    // A download's commands to the device (stopping its program), sent once every check that can
    // refuse the job has passed and before the link goes to the loader; false ends the job there.
    std::function<bool()> beforeDownload;
};

// The line a refused job ends with.
constexpr const char* kNothingDownloaded = "Nothing was downloaded.";
constexpr const char* kNothingErased = "Nothing was erased.";
constexpr const char* kNothingUploaded = "Nothing was uploaded.";

// Shows "Done!" for a successful result file, else its lines (the missing-file text when there is
// none). 1 success, 0 failure.
std::int16_t CheckResultFile(const std::string& path);

// Gives the box the focus and selects line n as LineSelection counts it in the box's CR LF text.
void HighlightLine(std::int32_t n, QPlainTextEdit& box);

// The jobs. Each shows a run-time failure's description and ends at the failing step; a loader job
// reopens the link all the same.
void CompileProgram(const JobSetup& setup);
// Refused while CompileOut.txt holds no compiled program (DownloadRefused): nothing goes to the device.
void DownloadProgram(const JobSetup& setup);
// A download's own check, for a console to run before it sends anything to the device: when
// CompileOut.txt holds no compiled program, shows its lines and kNothingDownloaded and is true.
bool DownloadRefused();
void UploadProgram(const JobSetup& setup);  // the text boxes change only after upload and decompile succeeded
void ClearCodeSpace(const JobSetup& setup);

}  // namespace compileDecompile
