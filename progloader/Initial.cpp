#include "Initial.h"

#include <unistd.h>

#include "CompilerForm.h"
#include "DownloadForm.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

using namespace modVeltrunic;

namespace {

// A job that cannot run still leaves a result: in the operation's result file, or in both when
// the operation is not known. False when one could not be written.
bool writeJobFailure(const LoaderJob& job, const std::string& reason) {
    bool written = true;
    if (job.LoaderOperation != kOperationUpload)
        written = progloader::WriteResultFile("DownloadOut.txt", {"DOWNLOAD FAILED!", reason}) && written;
    if (job.LoaderOperation != kOperationDownload)
        written = progloader::WriteResultFile("UploadOut.txt", {"UPLOAD FAILED!", reason}) && written;
    return written;
}

// The operation's result file as a run that never got to write its own leaves it: replaced at the
// start, so that an earlier run's result is never read as this one's, however this run ends.
void replaceEarlierResult(const LoaderJob& job) {
    const char* name = job.LoaderOperation == kOperationUpload ? "UploadOut.txt" : "DownloadOut.txt";
    if (!writeJobFailure(job, "progloader ended before the run was over."))
        ::unlink((platform::ProgramFolder() + "/" + name).c_str());  // a file only, never a folder
}

template <typename Window>
bool runWindow(const LoaderJob& job, LoaderLink& link, QWidget* owner) {
    Window window(job, link, owner);
    if (window.Form_Load())
        platform::ShowModal(window);
    return window.resultWritten();
}

}  // namespace

Initial::Initial(QWidget* parent) : QWidget(parent) {
    setWindowTitle("progloader");
    setObjectName("Initial");
}

bool Initial::Form_Load() {
    job_ = ReadLoaderJob();
    if (!job_.JobFileFound)
        return writeJobFailure(job_, "Could not find configuration file");
    if (!job_.JobError.empty())
        return writeJobFailure(job_, job_.JobError);
    if (job_.LoaderOperation != kOperationDownload && job_.LoaderOperation != kOperationUpload)
        return writeJobFailure(job_, "Unknown operation!");
    replaceEarlierResult(job_);
    if ((job_.LinkType == kLinkSerial || job_.LinkType == kLinkUsb) && !job_.DeviceAddressUsable()) {
        // The address goes into every frame: nothing is sent to one that is none.
        return writeJobFailure(job_, "Invalid device address in job file: DEV:" + Quoted(job_.DeviceAddress));
    }
    if (job_.LoaderOperation == kOperationDownload)
        return runWindow<DownloadForm>(job_, link_, this);
    return runWindow<CompilerForm>(job_, link_, this);
}
