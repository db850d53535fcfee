#include "ProgramJobs.h"

#include <string>
#include <vector>

#include "common/compileDecompile.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

using modVeltrunic::state;

namespace gbJobs {

namespace {
// The count is written with a leading blank in the erase and download jobs, as it stands in the upload.
std::vector<std::string> LoaderJobLines(const char* operation, bool spacedCount, const std::string& address) {
    return {spacedCount ? "LIN: " + state.CodeSpaceLines : "LIN:" + state.CodeSpaceLines,
            "COM:USB",
            "POR:1",
            "BAU:9600",
            "DEV:" + address,
            std::string("OPE:") + operation,
            "FIL:CompileOut.txt",
            "MOD:" + state.ModelName};
}
}  // namespace

void RunLoaderTool(Tool tool, bool& linkFlag, QPlainTextEdit& programBox) {
    const bool upload = tool == Tool::Upload;
    std::string reply;
    if (!upload) {
        modVeltrunic::UsbSendReceive("SR0=0", reply);
        modVeltrunic::UsbSendReceive("SR1=0", reply);
    }
    std::string name;
    modVeltrunic::UsbSendReceive("DN", name);
    const std::string address = name.size() > 3 ? name.substr(3, 2) : "";

    compileDecompile::JobSetup setup;
    setup.clearJob = LoaderJobLines("CLEAR", true, address);
    setup.downloadJob = LoaderJobLines("DOWNLOAD", true, address);
    setup.uploadJob = LoaderJobLines("UPLOAD", false, address);
    setup.decompileJob = compileDecompile::CompilerJobLines(false, state.ModelName);
    setup.programBoxes = {&programBox};
    setup.closeLink = [upload] {
        if (!upload)
            platform::Sleep(100);
        platform::fnVeltrunicComClose(state.UsbHandle);
        if (!upload)
            platform::Sleep(100);
    };
    setup.reopenLink = [&linkFlag] {
        if (!modVeltrunic::ReopenDevice()) {
            linkFlag = false;
            platform::MsgBox("Communication Error!");
        }
    };
    switch (tool) {
        case Tool::Clear:
            compileDecompile::ClearCodeSpace(setup);
            break;
        case Tool::Download:
            compileDecompile::DownloadProgram(setup);
            break;
        case Tool::Upload:
            compileDecompile::UploadProgram(setup);
            break;
    }
}

}  // namespace gbJobs
