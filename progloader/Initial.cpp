#include "Initial.h"

#include "CompilerForm.h"
#include "DownloadForm.h"
#include "modVeltrunic.h"
#include "platform/Ui.h"

using namespace modVeltrunic;

namespace {

// A job that cannot run still leaves a result: in the operation's result file, or in both when
// the operation is not known.
void writeJobFailure(const std::string& reason) {
    if (LoaderOperation != kOperationUpload)
        progloader::WriteResultFile("DownloadOut.txt", {"DOWNLOAD FAILED!", reason});
    if (LoaderOperation != kOperationDownload)
        progloader::WriteResultFile("UploadOut.txt", {"UPLOAD FAILED!", reason});
}

template <typename Window>
void runWindow(QWidget* owner) {
    Window window(owner);
    if (window.Form_Load())
        platform::ShowModal(window);
}

}  // namespace

Initial::Initial(QWidget* parent) : QWidget(parent) {
    setWindowTitle("progloader");
    setObjectName("Initial");
}

void Initial::Form_Load() {
    ReadLoaderJob();
    if (!JobFileFound) {
        writeJobFailure("Could not find configuration file");
    } else if (!JobError.empty()) {
        writeJobFailure(JobError);
    } else if (LoaderOperation != kOperationDownload && LoaderOperation != kOperationUpload) {
        writeJobFailure("Unknown operation!");
    } else if ((LinkType == kLinkSerial || LinkType == kLinkUsb) && !DeviceAddressUsable()) {
        // The address goes into every frame: nothing is sent to one that is none.
        writeJobFailure("Invalid device address in job file: DEV:" + Quoted(DeviceAddress));
    } else if (LoaderOperation == kOperationDownload) {
        runWindow<DownloadForm>(this);
    } else {
        runWindow<CompilerForm>(this);
    }
}
