// The main window's program text buttons and program tools: compile, view, download, upload, erase.
#include <cctype>

#include "common/link/LinkState.h"
#include "common/controls/ProgramText.h"
#include "common/windows/ProgramTools.h"
#include "common/link/ReentryScope.h"
#include "common/jobs/compileDecompile.h"
#include "common/core/JobFiles.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "tcsconsole/MainControlForm.h"
#include "tcsconsole/ProgramJobs.h"
#include "tcsconsole/StatusDecoders.h"

namespace cd = compileDecompile;

namespace {
const programText::DialogTexts kProgramDialogs{"ZRN-TC Program Files (*.prg)|*.prg", "Open ZRN-TC Program",
                                               "Save ZRN-TC Program As"};

}  // namespace

void MainControlForm::ConnectProgramTools() {
    OnClick(NewProg, &MainControlForm::NewProg_Click);
    OnClick(OpenProg, &MainControlForm::OpenProg_Click);
    OnClick(SaveProg, &MainControlForm::SaveProg_Click);
    OnClick(CompileAll, &MainControlForm::CompileAll_Click);
    OnClick(DownloadSAP, &MainControlForm::DownloadSAP_Click);
    OnClick(UploadSAP, &MainControlForm::UploadSAP_Click);
    OnClick(clearSpace, &MainControlForm::clearSpace_Click);
    OnClick(ViewCompiled, &MainControlForm::ViewCompiled_Click);
}

void MainControlForm::NewProg_Click() {
    programText::NewProgram(*OrgProgram, kTitle);
}
void MainControlForm::OpenProg_Click() {
    programText::OpenProgram(*OrgProgram, kProgramDialogs, kTitle);
}
void MainControlForm::SaveProg_Click() {
    programText::SaveProgram(*OrgProgram, kProgramDialogs);
}

// The line count and the compiled list show the last compile: emptied first, filled after a good one.
void MainControlForm::CompileAll_Click() {
    CompileList->clear();
    CompiledLines->setText("Lines:");
    programTools::CompileAll({tcsJobs::kModel, OrgProgram, CompiledLines, &PausePolling, this});
    if (cd::ReadResultFile(cd::JobPath(cd::kCompileOut)).success)
        tcsJobs::FillCompiledList(*CompileList, CountCompiledLines());
}

void MainControlForm::ViewCompiled_Click() {
    programTools::ViewCompiled({tcsJobs::kModel, OrgProgram, CompiledLines, &PausePolling, this});
}

void MainControlForm::DownloadSAP_Click() {
    LoaderJob(false);
}

void MainControlForm::clearSpace_Click() {
    LoaderJob(true);
}

// A loader job aims at the verified link: the device's "DN" and "DB" replies must name the link's
// address and baud rate. Every check that can refuse the job runs before a command goes to the device.
bool MainControlForm::JobAllowed(tcsJobs::Operation operation) {
    const std::string nothing = tcsJobs::NothingDone(operation);
    if (operation == tcsJobs::Operation::Download) {
        ReentryScope busy(busy_);
        if (cd::DownloadRefused())
            return false;
    }
    std::string name, db;
    if (!Exchange("DN", name) || !Exchange("DB", db)) {
        if (!link_.PortClosedByFailure())
            Message("No Communication with device!\r\n" + nothing);
        return false;
    }
    const std::string mismatch = tcsJobs::LinkMismatch(name, db, ComAddress, Baudrate);
    if (!mismatch.empty()) {
        Message(mismatch + "\r\n" + nothing);
        return false;
    }
    return true;
}

void MainControlForm::LoaderJob(bool clear) {
    if (!link_.Open()) {
        Message("Communication not open!");
        return;
    }
    const tcsJobs::Operation operation = clear ? tcsJobs::Operation::Clear : tcsJobs::Operation::Download;
    if (!JobAllowed(operation))
        return;
    SendReceive("SR0=0");
    SendReceive("SR1=0");
    if (!link_.Open())
        return;  // the time-out is shown already
    cd::JobSetup setup;
    const auto lines = tcsJobs::LoaderJobLines(operation, ComPortNumber, Baudrate, ComAddress);
    setup.downloadJob = lines;
    setup.clearJob = lines;
    setup.link = &link_;
    setup.closeLink = [this] { CloseForJob(); };
    setup.takeBackLink = [this](std::string& failure) { return ReopenAfterJob(failure); };
    ReentryScope busy(busy_);
    if (clear)
        cd::ClearCodeSpace(setup);
    else
        cd::DownloadProgram(setup);
}

void MainControlForm::UploadSAP_Click() {
    if (!link_.Open())
        return;
    if (!JobAllowed(tcsJobs::Operation::Upload))
        return;
    cd::JobSetup setup;
    setup.uploadJob = tcsJobs::LoaderJobLines(tcsJobs::Operation::Upload, ComPortNumber, Baudrate, ComAddress);
    setup.decompileJob = cd::CompilerJobLines(false, tcsJobs::kModel);
    setup.programBoxes = {OrgProgram};
    setup.link = &link_;
    setup.closeLink = [this] { CloseForJob(); };
    setup.takeBackLink = [this](std::string& failure) { return ReopenAfterJob(failure); };
    ReentryScope busy(busy_);
    cd::UploadProgram(setup);
}

// Polling pauses and the port is closed while the loader has the line.
void MainControlForm::CloseForJob() {
    PausePolling = true;
    platform::Sleep(100);
    link_.HandToLoader();
    platform::Sleep(100);
}

// The port comes back after every job, also one that failed half-way; a port that cannot be opened
// again counts as failed (the job runner says it once), and the poll opens it again quietly.
bool MainControlForm::ReopenAfterJob(std::string& failure) {
    const bool back = link_.TakeBackFromLoader(failure);
    if (back)
        platform::Sleep(100);
    else
        ShowPortLost();
    PausePolling = false;
    return back;
}

std::int32_t MainControlForm::CountCompiledLines() {
    return programTools::CountCompiledLines();
}
