// The loader tools of the main window and the program editor: erase, download and upload, each run by
// the loader with this console's USB handle closed around the job and the chosen device opened again.
#pragma once

class QPlainTextEdit;

namespace gbJobs {

enum class Tool { Clear, Download, Upload };

// Sends what goes before the job ("SR0=0", "SR1=0" and "DN"; only "DN" before an upload), closes the
// handle (with 100 ms before and after it, except for an upload), runs the job and shows its result,
// then reopens the device by its index. A reopen that fails clears linkFlag and says
// "Communication Error!". An upload fills programBox only when the upload and its decompile succeeded.
void RunLoaderTool(Tool tool, bool& linkFlag, QPlainTextEdit& programBox);

}  // namespace gbJobs
