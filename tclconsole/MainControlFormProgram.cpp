// The main window's program text: its file buttons, the editor, the compile and the loader's jobs.
#include "MainControlForm.h"
#include "common/controls/ProgramText.h"
#include "common/windows/ProgramTools.h"
#include "common/core/JobFiles.h"
#include "common/core/Numbers.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tclconsole/ProgramEditForm.h"
#include "tclconsole/modTcl.h"

void MainControlForm::ConnectProgramText() {
    static const programText::DialogTexts kProgramDialogs = {"ZRN-TC Program Files (*.prg)|*.prg",
                                                             "Open ZRN-TC Program", "Save ZRN-TC Program As"};
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, platform::appTitle()); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this] { programText::OpenProgram(*OrgProgram, kProgramDialogs, platform::appTitle()); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this] { programText::SaveProgram(*OrgProgram, kProgramDialogs); });
    connect(CompileAll, &QPushButton::clicked, this, &MainControlForm::CompileAll_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &MainControlForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &MainControlForm::UploadSAP_Click);
    connect(clearSpace, &QPushButton::clicked, this, &MainControlForm::clearSpace_Click);
    connect(ViewCompiled, &QPushButton::clicked, this, &MainControlForm::ViewCompiled_Click);
    connect(OpenText, &QPushButton::clicked, this, &MainControlForm::OpenText_Click);
}

// The line count is that of this compile: empty until it has succeeded.
void MainControlForm::CompileAll_Click() {
    CompiledTotal->clear();
    compileDecompile::CompileProgram(Jobs());
}

// The loader's jobs pause the poll while they have the port.
void MainControlForm::DownloadSAP_Click() {
    if (!state.Open())
        return;
    PausePolling = true;
    compileDecompile::DownloadProgram(Jobs());
    PausePolling = false;
}

void MainControlForm::UploadSAP_Click() {
    if (!state.Open())
        return;
    PausePolling = true;
    compileDecompile::UploadProgram(Jobs());
    PausePolling = false;
}

void MainControlForm::clearSpace_Click() {
    PausePolling = true;
    compileDecompile::ClearCodeSpace(Jobs());
    PausePolling = false;
}

void MainControlForm::OpenText_Click() {
    state.ClosePort();
    PausePolling = true;
    EditorOpen = true;
    {
        ProgramEditForm editor(*this, ChildLink());
        Editor = &editor;
        programText::SetBoxText(*editor.OrgProgram, programText::BoxText(*OrgProgram));
        editor.Form_Load();
        platform::ShowModal(editor);
        Editor = nullptr;
    }
    EditorOpen = false;
    try {
        modTcl::OpenPort(state);
    } catch (const std::exception& e) {
        modTcl::LosePort(link_, e.what());
    }
    PausePolling = false;
}

// The compiled program's listing; polling goes on behind the view.
void MainControlForm::ViewCompiled_Click() {
    bool keepPolling = false;
    programTools::ViewCompiled({state.ModelName, OrgProgram, CompiledTotal, &keepPolling, this});
}

compileDecompile::JobSetup MainControlForm::Jobs() {
    using namespace compileDecompile;
    const LoaderJobValues values{state.CodeSpaceLines, false,
                                 state.DeviceAddress,  state.SerialPortNumber,
                                 state.SerialBaud,     state.ModelName};
    JobSetup setup;
    setup.compileJob = CompilerJobLines(true, state.ModelName);
    setup.compileJob.push_back("VER:" + FirmwareVersionText);
    setup.decompileJob = CompilerJobLines(false, state.ModelName);
    setup.decompileJob.push_back("VER:" + FirmwareVersionText);
    setup.downloadJob = LoaderJobLines(LoaderJob::Download, values);
    setup.uploadJob = LoaderJobLines(LoaderJob::Upload, values);
    setup.clearJob = LoaderJobLines(LoaderJob::Clear, values);
    setup.source = EditorOpen && Editor != nullptr ? Editor->OrgProgram : OrgProgram;
    if (Editor != nullptr)
        setup.programBoxes.push_back(Editor->OrgProgram);
    setup.programBoxes.push_back(OrgProgram);
    setup.showLineCount = [this](std::int32_t n) {
        CompiledTotal->setText(platform::toQString(numbers::plainText(n)));
    };
    // The port comes back after the loader on every path. A port that cannot be had is lost (the job
    // runner says it once), and the poll opens it again when it is back.
    setup.link = &state;
    setup.closeLink = [this] { state.HandToLoader(); };
    setup.takeBackLink = [this](std::string& failure) { return state.TakeBackFromLoader(failure); };
    return setup;
}
