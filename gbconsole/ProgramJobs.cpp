#include "ProgramJobs.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "common/core/CommandText.h"
#include "common/jobs/compileDecompile.h"
#include "common/link/UsbDevices.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace gbJobs {

namespace {
// The count is written with a leading blank in the erase and download jobs, as it stands in the upload.
std::vector<std::string> LoaderJobLines(const commLink::LinkState& state, const char* operation,
                                        bool spacedCount, const std::string& address) {
    return {spacedCount ? "LIN: " + state.CodeSpaceLines : "LIN:" + state.CodeSpaceLines,
            "COM:USB",
            "POR:1",
            "BAU:9600",
            "DEV:" + address,
            std::string("OPE:") + operation,
            "FIL:CompileOut.txt",
            "MOD:" + state.ModelName};
}

// The address of a "DN" reply ("GBQ" and two digits) when the device chosen at start-up carries it in
// its product string, where the loader looks for it; else the refusal to show.
std::optional<std::string> CheckedAddress(const commLink::LinkState& state, const std::string& name,
                                          std::string& refusal, const char* nothing) {
    const std::string product = usbDevices::ProductString(state.UsbDeviceIndex);
    const bool named = name.size() == 5 && name.rfind(modVeltrunic::kModelTag, 0) == 0 &&
                       std::isdigit(static_cast<unsigned char>(name[3])) &&
                       std::isdigit(static_cast<unsigned char>(name[4]));
    std::string upper = product;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (named && upper.find(name) != std::string::npos)
        return name.substr(3, 2);
    refusal = "The device answered DN with \"" + commandText::Quoted(name) +
              "\", but the chosen device is \"" + commandText::Quoted(product) + "\". " + nothing;
    return std::nullopt;
}
}  // namespace

void RunLoaderTool(commLink::LinkState& state, Tool tool, bool& linkFlag, QPlainTextEdit& programBox) {
    const bool upload = tool == Tool::Upload;
    const char* nothing = tool == Tool::Download ? compileDecompile::kNothingDownloaded
                          : tool == Tool::Clear  ? compileDecompile::kNothingErased
                                                 : compileDecompile::kNothingUploaded;
    // Every check that can refuse the job comes before the program on the device is stopped.
    if (tool == Tool::Download && compileDecompile::DownloadRefused())
        return;
    std::string name;
    if (modVeltrunic::UsbSendReceive(state, "DN", name) != 1) {
        linkFlag = false;
        state.ReportLost("Communication Error!");
        return;
    }
    std::string refusal;
    const std::optional<std::string> address = CheckedAddress(state, name, refusal, nothing);
    if (!address) {
        platform::MsgBox(refusal);
        return;
    }
    std::string reply;
    if (!upload) {
        modVeltrunic::UsbSendReceive(state, "SR0=0", reply);
        modVeltrunic::UsbSendReceive(state, "SR1=0", reply);
    }

    compileDecompile::JobSetup setup;
    setup.clearJob = LoaderJobLines(state, "CLEAR", true, *address);
    setup.downloadJob = LoaderJobLines(state, "DOWNLOAD", true, *address);
    setup.uploadJob = LoaderJobLines(state, "UPLOAD", false, *address);
    setup.decompileJob = compileDecompile::CompilerJobLines(false, state.ModelName);
    setup.programBoxes = {&programBox};
    setup.closeLink = [&state, upload] {
        if (!upload)
            platform::Sleep(100);
        state.HandToLoader();
        if (!upload)
            platform::Sleep(100);
    };
    // A device that cannot be had again is lost; the job runner says it once.
    setup.link = &state;
    setup.takeBackLink = [&state, &linkFlag](std::string& failure) {
        if (modVeltrunic::ReopenDevice(state))
            return true;
        linkFlag = false;
        failure = "Communication Error!";
        return false;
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
