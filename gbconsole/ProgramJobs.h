// The loader tools of the main window and the program editor: erase, download and upload, each run by
// the loader with this console's USB handle closed around the job and the chosen device opened again.
#pragma once

#include "common/link/LinkState.h"

class QPlainTextEdit;

namespace gbJobs {

enum class Tool { Clear, Download, Upload };

// Checks first (a download's compile result; the "DN" reply against the chosen device's product
// string) and refuses with "Nothing was downloaded." (erased, uploaded) before anything changes on the
// device; then sends "SR0=0" and "SR1=0" (not before an upload), closes the handle (with 100 ms before
// and after it, except for an upload), runs the job and shows its result, then reopens the device by
// its index. A lost link clears linkFlag and says "Communication Error!" once for all windows. An
// upload fills programBox only when the upload and its decompile succeeded.
void RunLoaderTool(commLink::LinkState& state, Tool tool, bool& linkFlag, QPlainTextEdit& programBox);

}  // namespace gbJobs
