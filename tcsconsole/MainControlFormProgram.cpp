// The main window's program text buttons and program tools: compile, view, download, upload, erase.
#include <cctype>

#include "common/LinkState.h"
#include "common/ProgramText.h"
#include "common/ProgramTools.h"
#include "common/ReentryScope.h"
#include "common/compileDecompile.h"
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

bool TwoDigits(const std::string& address) {
    return address.size() == 2 && std::isdigit(static_cast<unsigned char>(address[0])) &&
           std::isdigit(static_cast<unsigned char>(address[1]));
}
}  // namespace

void MainControlForm::NewProg_Click() {
    programText::NewProgram(*OrgProgram);
}
void MainControlForm::OpenProg_Click() {
    programText::OpenProgram(*OrgProgram, kProgramDialogs);
}
void MainControlForm::SaveProg_Click() {
    programText::SaveProgram(*OrgProgram, kProgramDialogs);
}

void MainControlForm::CompileAll_Click() {
    programTools::CompileAll({tcsJobs::kModel, OrgProgram, CompiledLines, &PausePolling, this});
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

// The loader needs the device's own address and baud rate; without them it is not started.
void MainControlForm::LoaderJob(bool clear) {
    if (!LinkOpen_) {
        Message("Communication not open!");
        return;
    }
    if (!clear) {
        const cd::ResultCheck compiled = cd::ReadResultFile(cd::JobPath(cd::kCompileOut));
        if (!compiled.success) {
            Message(compiled.failureText);
            return;
        }
    }
    SendReceive("SR0=0");
    SendReceive("SR1=0");
    std::string name, db;
    if (!LinkOpen_ || !Exchange("DN", name) || !Exchange("DB", db) ||
        !TwoDigits(tcsStatus::AddressOfName(name))) {
        if (ComPortStatus)
            Message("No Communication with device!");
        return;
    }
    cd::JobSetup setup;
    const auto lines =
        tcsJobs::LoaderJobLines(clear ? tcsJobs::Operation::Clear : tcsJobs::Operation::Download,
                                ComPortNumber, tcsStatus::BaudOfReply(db), tcsStatus::AddressOfName(name));
    setup.downloadJob = lines;
    setup.clearJob = lines;
    setup.closeLink = [this] { CloseForJob(); };
    setup.reopenLink = [this] { ReopenAfterJob(); };
    ReentryScope busy(busy_);
    if (clear)
        cd::ClearCodeSpace(setup);
    else
        cd::DownloadProgram(setup);
}

void MainControlForm::UploadSAP_Click() {
    if (!LinkOpen_)
        return;
    std::string name, db;
    if (!Exchange("DN", name) || !Exchange("DB", db) || !TwoDigits(tcsStatus::AddressOfName(name))) {
        if (ComPortStatus)
            Message("No Communication with device!");
        return;
    }
    cd::JobSetup setup;
    setup.uploadJob = tcsJobs::LoaderJobLines(tcsJobs::Operation::Upload, ComPortNumber,
                                              tcsStatus::BaudOfReply(db), tcsStatus::AddressOfName(name));
    setup.decompileJob = cd::CompilerJobLines(false, tcsJobs::kModel);
    setup.programBoxes = {OrgProgram};
    setup.closeLink = [this] { CloseForJob(); };
    setup.reopenLink = [this] { ReopenAfterJob(); };
    ReentryScope busy(busy_);
    cd::UploadProgram(setup);
}

// Polling pauses and the port is closed while the loader has the line.
void MainControlForm::CloseForJob() {
    PausePolling = true;
    platform::Sleep(100);
    if (MSComm1.PortOpen())
        MSComm1.setPortOpen(false);
    platform::Sleep(100);
}

// The port comes back after every job, also one that failed half-way; a port that cannot be opened
// again is shown as an invalid port and polling stays off.
void MainControlForm::ReopenAfterJob() {
    try {
        commLink::SetUpPort(MSComm1, ComPortNumber, Baudrate);
        platform::Sleep(100);
    } catch (const platform::ControlError& e) {
        ComPortStatus = false;
        LinkOpen_ = false;
        SetStatus("Invalid Port", 128, 128, 128);
        PausePolling = false;
        throw;
    }
    PausePolling = false;
}
