// The main window's program text buttons, compile, download, upload and erase jobs, compiled-program
// view and program editor launcher.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <stdexcept>

#include "common/windows/CompiledView.h"
#include "common/link/LinkState.h"
#include "common/controls/ProgramText.h"
#include "common/jobs/compileDecompile.h"
#include "frmMain.h"
#include "hvconsole/ProgramEditForm.h"
#include "hvconsole/ViewCompiledForm.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using platform::toQString;

namespace {
// Shared by the open and save dialogs. The first text pairs the name shown with its file pattern,
// divided by a bar.
const programText::DialogTexts kProgramDialogs{"ZRN Program Files (*.prg)|*.prg", "Open ZRN Program",
                                               "Save ZRN Program As"};

}  // namespace

// Connects the buttons made in BuildProgramFrame, so it has to run after the layout is built. The
// run control buttons and Command23 are not connected here.
void frmMain::ConnectProgramButtons() {
    connect(NewProg, &QPushButton::clicked, this, &frmMain::NewProg_Click);
    connect(OpenProg, &QPushButton::clicked, this, &frmMain::OpenProg_Click);
    connect(SaveProg, &QPushButton::clicked, this, &frmMain::SaveProg_Click);
    connect(CompileAll, &QPushButton::clicked, this, &frmMain::CompileAll_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &frmMain::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &frmMain::UploadSAP_Click);
    connect(Command24, &QPushButton::clicked, this, &frmMain::Command24_Click);
    connect(ViewCompiled, &QPushButton::clicked, this, &frmMain::ViewCompiled_Click);
    connect(Command25, &QPushButton::clicked, this, &frmMain::Command25_Click);
}

// Built afresh for each job, so the port, model, address and source box are those of the moment.
// The callbacks hold this window, so a setup must not outlive it.
compileDecompile::JobSetup frmMain::Jobs() {
    using namespace compileDecompile;
    const LoaderJobValues values{state.CodeSpaceLines, state.Transport().usbHandle,
                                 state.DeviceAddress,  state.SerialPortNumber,
                                 state.SerialBaud,     state.ModelName};
    JobSetup setup;
    setup.compileJob = CompilerJobLines(true, state.ModelName);
    setup.decompileJob = CompilerJobLines(false, state.ModelName);
    setup.downloadJob = LoaderJobLines(LoaderJob::Download, values);
    setup.uploadJob = LoaderJobLines(LoaderJob::Upload, values);
    setup.clearJob = LoaderJobLines(LoaderJob::Clear, values);
    // Both are tested because Command25_Click sets EditorOpen before Editor points anywhere.
    const bool inEditor = EditorOpen && Editor != nullptr;
    setup.source = inEditor ? Editor->OrgProgram : OrgProgram;
    // With the editor open, the source is its text and both boxes are listed, the editor's first.
    // Without it the main window's box is the source and the only one listed.
    if (Editor != nullptr)
        setup.programBoxes.push_back(Editor->OrgProgram);
    setup.programBoxes.push_back(OrgProgram);
    setup.showLineCount = [this](std::int32_t n) {
        CompiledTotal->setText(toQString("Total Lines: " + std::to_string(n)));
    };
    // The link comes back on every path; a port or device that cannot be had is lost like a failed
    // exchange's, and the job runner says it once.
    setup.link = &state;
    setup.closeLink = [this] { state.HandToLoader(); };
    setup.takeBackLink = [&main = main_](std::string& failure) {
        return modVeltrunic::TakeBackAfterLoader(main, failure);
    };
    return setup;
}

void frmMain::NewProg_Click() {
    programText::NewProgram(*OrgProgram, platform::appTitle());
}

void frmMain::OpenProg_Click() {
    ReentryScope busy(busy_);
    programText::OpenProgram(*OrgProgram, kProgramDialogs, platform::appTitle());
}

void frmMain::SaveProg_Click() {
    ReentryScope busy(busy_);
    programText::SaveProgram(*OrgProgram, kProgramDialogs);
}

void frmMain::CompileAll_Click() {
    ReentryScope busy(busy_);
    CompileProgram();
}

void frmMain::CompileProgram() {
    CompiledTotal->setText("Total Lines: ");  // an older compile's count never stands for this one
    compileDecompile::CompileProgram(Jobs());
}

void frmMain::DownloadSAP_Click() {
    if (!LinkUsable())
        return;
    ReentryScope busy(busy_);
    // Set before the job can hand the link to the loader and cleared only after the job has
    // returned, when the link has been taken back.
    PausePolling = true;
    compileDecompile::JobSetup setup = Jobs();
    // The program is stopped once the compile was found good, before the loader takes the port.
    setup.beforeDownload = [this] {
        // The text of the reply is not looked at; whether the link is still open afterwards
        // decides if the download goes on.
        std::string reply;
        SendReceive("SR=0", reply);
        return state.Open();  // the stop was not answered: the port cannot be handed to the loader
    };
    compileDecompile::DownloadProgram(setup);
    PausePolling = false;
    // Comes after the job, so a link lost on the way is shown once the job is over.
    ShowLinkLost();
}

void frmMain::UploadSAP_Click() {
    if (!LinkUsable())
        return;
    ReentryScope busy(busy_);
    PausePolling = true;
    compileDecompile::UploadProgram(Jobs());
    PausePolling = false;
    ShowLinkLost();
}

void frmMain::Command24_Click() {
    ReentryScope busy(busy_);
    // The same bracket as for download and upload, since clearing also runs through the loader and
    // its port.
    PausePolling = true;
    compileDecompile::ClearCodeSpace(Jobs());
    PausePolling = false;
    ShowLinkLost();
}

void frmMain::ViewCompiled_Click() {
    ViewCompiledForm view(this);
    // The window is shown only if the compiled list could be loaded; otherwise it is destroyed
    // unseen on return.
    if (compiledView::LoadCompiledList(*view.viewList))
        platform::ShowModal(view);
}

void frmMain::Command25_Click() {
    // The function makes the editor and fills it with the main window's current text. Ownership
    // goes out with the returned pointer; Editor only refers to the window, so that Jobs can reach
    // its text box.
    ShowChildWindow([this] {
        auto editor = std::make_unique<ProgramEditForm>(*this);
        EditorOpen = true;
        programText::SetBoxText(*editor->OrgProgram, programText::BoxText(*OrgProgram));
        Editor = editor.get();
        return editor;
    });
    // Relies on ShowChildWindow returning only after the editor has closed. Without this reset,
    // Jobs would take its source from a destroyed window.
    Editor = nullptr;
    EditorOpen = false;
}
