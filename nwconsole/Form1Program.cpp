// The main window's program tools: compile in the click; erase, download and upload on two ticks of a
// 1 ms timer, the first closing the link and stopping the poll, the second running the loader.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/controls/ProgramText.h"
#include "common/windows/ProgramTools.h"
#include "common/core/JobFiles.h"
#include "common/core/Numbers.h"
#include "common/jobs/compileDecompile.h"
#include "common/link/ReentryScope.h"
#include "nwconsole/Form1.h"
#include "nwconsole/NwValues.h"
#include "nwconsole/ProgramEditForm.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {

const programText::DialogTexts kDialogTexts{"ZRN-NW Program Files (*.prg)|*.prg", "Open ZRN-NW Program",
                                            "Save ZRN-NW Program As"};

enum JobKind { kClear = 1, kDownload = 2, kUpload = 3 };

}  // namespace

// The program text with the editor button above it and the tools below.
QGroupBox* Form1::BuildProgramTools() {
    using programText::ProgramButton;
    programText::MakeProgramButtons(*this,
                                    {&NewProg, &OpenProg, &SaveProg, &CompileAll, &DownloadSAP, &UploadSAP,
                                     &ViewCompiled, &EraseCode, "EraseCode", &OpenProgEdit, "OpenProgEdit"},
                                    {ProgramButton::Compile, ProgramButton::View, ProgramButton::Download,
                                     ProgramButton::Upload, ProgramButton::ClearSpace, ProgramButton::OpenText,
                                     ProgramButton::New, ProgramButton::Open, ProgramButton::Save});
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    OrgProgram->setMinimumWidth(220);
    CompiledTotal = controls::Label(this, "CompiledTotal", "Total Lines: ");
    auto* tools = new QGroupBox("Program", this);
    auto* grid = new QGridLayout(tools);
    grid->addWidget(new QLabel("Text Program", this), 0, 0, 1, 2);
    grid->addWidget(OpenProgEdit, 0, 2);
    grid->addWidget(OrgProgram, 1, 0, 1, 3);
    grid->addWidget(CompiledTotal, 2, 0, 1, 3);
    const QPushButton* order[] = {NewProg,      OpenProg,    SaveProg,  CompileAll,
                                  ViewCompiled, DownloadSAP, UploadSAP, EraseCode};
    int i = 0;
    for (const QPushButton* b : order) {
        grid->addWidget(const_cast<QPushButton*>(b), 3 + i / 3, i % 3);
        ++i;
    }
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, platform::appTitle()); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this] { programText::OpenProgram(*OrgProgram, kDialogTexts, platform::appTitle()); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this] { programText::SaveProgram(*OrgProgram, kDialogTexts); });
    connect(CompileAll, &QPushButton::clicked, this, [this] { CompileAll_Click(); });
    connect(ViewCompiled, &QPushButton::clicked, this, [this] { ViewCompiled_Click(); });
    connect(DownloadSAP, &QPushButton::clicked, this, [this] { DownloadSAP_Click(); });
    connect(UploadSAP, &QPushButton::clicked, this, [this] { UploadSAP_Click(); });
    connect(EraseCode, &QPushButton::clicked, this, [this] { EraseCode_Click(); });
    connect(OpenProgEdit, &QPushButton::clicked, this, [this] { OpenProgEdit_Click(); });
    return tools;
}

bool Form1::MayDiscardProgram() {
    return programText::DiscardAllowed(*OrgProgram, platform::appTitle());
}

void Form1::CompileAll_Click() {
    // The count shown is the last compile's: none until this one has succeeded.
    CompiledTotal->setText("Total Lines: ");
    compileDecompile::JobSetup setup;
    setup.compileJob = compileDecompile::CompilerJobLines(true, net_.state.ModelName);
    setup.source = EditorOpen && Editor ? Editor->OrgProgram : OrgProgram;
    setup.showLineCount = [this](std::int32_t n) {
        CompiledTotal->setText(platform::toQString("Total Lines: " + numbers::blankText(n)));
    };
    compileDecompile::CompileProgram(setup);
}

void Form1::ViewCompiled_Click() {
    // The view exchanges nothing: polling goes on while it is open.
    bool keepPolling = false;
    programTools::ViewCompiled({net_.state.ModelName, OrgProgram, nullptr, &keepPolling, this});
}

bool Form1::startLoaderJob(int kind) {
    // A second job button before the first job's second tick is ignored.
    if (jobPending_)
        return false;
    jobPending_ = true;
    pendingJob_ = kind;
    if (kind == kUpload) {
        UploadStep = 1;
        UploadTimer->start();
    } else {
        DownloadStep = 1;
        DownloadTimer->start();
    }
    return true;
}

// A loader job button: the program threads and the axis are stopped with polling paused, then the
// job starts; the main window's own buttons resume polling at once (the job pauses it on its first
// tick), the editor's leave it paused until the job ends.
void Form1::loaderJobButton(int kind, bool needsLink, bool resume) {
    if ((needsLink && !net_.state.Open()) || jobPending_)
        return;
    // A download without a compiled program is refused before anything reaches the device.
    if (kind == kDownload && compileDecompile::DownloadRefused())
        return;
    PausePolling = true;
    {
        ReentryScope busy(busy_);
        stopThreadsAndAxis();
    }
    startLoaderJob(kind);
    if (resume)
        PausePolling = false;
}

void Form1::DownloadSAP_Click() {
    loaderJobButton(kDownload, true, true);
}

void Form1::UploadSAP_Click() {
    loaderJobButton(kUpload, false, true);
}

void Form1::EraseCode_Click() {
    loaderJobButton(kClear, false, false);
}

void Form1::EditorDownload_Click() {
    loaderJobButton(kDownload, true, false);
}

void Form1::EditorUpload_Click() {
    loaderJobButton(kUpload, false, false);
}

void Form1::OpenProgEdit_Click() {
    EditorOpen = true;
    ProgramEditForm editor(*this);
    Editor = &editor;
    editor.setObjectName("ProgramEditForm");
    programText::SetBoxText(*editor.OrgProgram, programText::BoxText(*OrgProgram));
    platform::ShowModal(editor);
    Editor = nullptr;
    EditorOpen = false;
}

void Form1::finishLoaderJob(QTimer* timer) {
    timer->stop();
    const int kind = pendingJob_;
    compileDecompile::JobSetup setup;
    const nwValues::LoaderJobValues values{net_.state.CodeSpaceLines, net_.DeviceIP, net_.SocketPort,
                                           net_.state.ModelName};
    setup.clearJob = nwValues::LoaderJobLines(nwValues::LoaderJob::Clear, values);
    setup.downloadJob = nwValues::LoaderJobLines(nwValues::LoaderJob::Download, values);
    setup.uploadJob = nwValues::LoaderJobLines(nwValues::LoaderJob::Upload, values);
    setup.decompileJob = compileDecompile::CompilerJobLines(false, net_.state.ModelName);
    setup.programBoxes = {OrgProgram};
    if (Editor)
        setup.programBoxes.push_back(Editor->OrgProgram);
    // The link was closed on the first tick; it is taken back after the job on every path.
    setup.link = &net_.state;
    setup.closeLink = [] {};
    setup.takeBackLink = [this](std::string& failure) { return takeBackAfterJob(failure); };
    if (kind == kClear)
        compileDecompile::ClearCodeSpace(setup);
    else if (kind == kDownload)
        compileDecompile::DownloadProgram(setup);
    else
        compileDecompile::UploadProgram(setup);
    jobPending_ = false;
    ResumePolling();
}

// The start window's connect once, to the same address and port. A device that cannot be reached is
// a lost link, closed and marked so, the loss said by the job runner unless it was said before it.
bool Form1::takeBackAfterJob(std::string& failure) {
    const bool reported = net_.state.LossReported();
    if (net_.OpenLink()) {
        net_.state.Linked();
        return true;
    }
    net_.state.Unlinked();
    net_.MarkLost(reported);
    failure = "Error opening socket!";
    return false;
}

void Form1::DownloadTimer_Timer() {
    if (DownloadStep == 1) {
        net_.CloseLink();
        StopPolling();
        DownloadStep = 2;
    } else if (DownloadStep == 2) {
        finishLoaderJob(DownloadTimer);
    }
}

void Form1::UploadTimer_Timer() {
    if (UploadStep == 1) {
        net_.CloseLink();
        StopPolling();
        UploadStep = 2;
    } else if (UploadStep == 2) {
        finishLoaderJob(UploadTimer);
    }
}
