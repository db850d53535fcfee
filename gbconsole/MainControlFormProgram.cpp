// The main window's program tools: the loader's erase, download and upload of the program text.
#include "common/link/ReentryScope.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/ProgramJobs.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"

// The pause flag goes by address, so a tool can hold the polling while it works.
programTools::Host MainControlForm::ToolHost() {
    return {state.ModelName, OrgProgram, CompiledTotal, &PausePolling, this};
}

// Without a link only a download says so; erase and upload return silently.
void MainControlForm::RunLoaderTool(LoaderTool tool) {
    if (!LinkOpen) {
        if (tool == LoaderTool::Download)
            platform::MsgBox("Communication not open!");
        return;
    }
    // Timer1_Timer returns at once while busy_ is held, so no poll uses the port while the loader
    // has it.
    ReentryScope busy(busy_);
    PausePolling = true;
    gbJobs::RunLoaderTool(state,
                          tool == LoaderTool::Clear      ? gbJobs::Tool::Clear
                          : tool == LoaderTool::Download ? gbJobs::Tool::Download
                                                         : gbJobs::Tool::Upload,
                          LinkOpen, *OrgProgram);
    // After an erase or download the round restarts with group 1, the move mode and motor status;
    // an upload leaves it where it stood.
    if (tool != LoaderTool::Upload)
        SetAuxPhase(1);
    PausePolling = false;
}

void MainControlForm::Command7_Click() {
    RunLoaderTool(LoaderTool::Clear);
}

void MainControlForm::DownloadSAP_Click() {
    RunLoaderTool(LoaderTool::Download);
}

void MainControlForm::UploadSAP_Click() {
    RunLoaderTool(LoaderTool::Upload);
}
