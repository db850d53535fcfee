/*
 * Lets the user write, compile, download and upload a device program in a window that holds a
 * serial port of its own. The constructor builds and wires the controls but leaves the port alone;
 * Form_Load opens it, and the opener has to call that. A compile fills CompileList, and a download
 * is refused while that list is empty. Both transfers pass PortUsable and DeviceMatches first;
 * HandOverPort then gives the job the callbacks that close the port for the loader and take it
 * back afterwards.
 */
#include "tcsconsole/ProgramEditForm2.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "common/jobs/compileDecompile.h"
#include "common/core/JobFiles.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"
#include "tcsconsole/ProgramJobs.h"
#include "tcsconsole/StatusDecoders.h"

namespace cd = compileDecompile;

namespace {
const programText::DialogTexts kDialogs{"Veltrunic Program Files (*.prg)|*.prg", "Open Veltrunic Program",
                                        "Save Veltrunic Program As"};
// The limit is inclusive: 1275 entries in CompileList pass, 1276 are refused. The refusal text in
// DownloadSAP_Click spells the number out, so change both together.
constexpr int kMaxDownloadLines = 1275;
}  // namespace

ProgramEditForm2::ProgramEditForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("ProgramEditForm2");
    setWindowTitle("Program Editor");
    const QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    OrgProgram->setFont(courier);
    OrgProgram->setLineWrapMode(QPlainTextEdit::NoWrap);
    CompileList = new QListWidget(this);
    CompileList->setObjectName("CompileList");
    CompileList->setFont(courier);
    CompileList2 = new QListWidget(this);
    CompileList2->setObjectName("CompileList2");
    CompileList2->hide();
    MainDeviceList = new QListWidget(this);
    MainDeviceList->setObjectName("MainDeviceList");
    MainDeviceList->hide();
    Command1 = controls::Button(this, "Command1", "Compile");
    DownloadSAP = controls::Button(this, "DownloadSAP", "Download");
    UploadSAP = controls::Button(this, "UploadSAP", "Upload");
    NewProg = controls::Button(this, "NewProg", "New");
    OpenProg = controls::Button(this, "OpenProg", "Open");
    SaveProg = controls::Button(this, "SaveProg", "Save");
    Close = controls::Button(this, "Close", "Close");

    auto* top = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(OrgProgram, 3);
    boxes->addWidget(CompileList, 2);
    top->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {NewProg, OpenProg, SaveProg, Command1, DownloadSAP, UploadSAP})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Close);
    top->addLayout(buttons);
    resize(760, 520);

    connect(Close, &QPushButton::clicked, this, &ProgramEditForm2::Close_Click);
    connect(NewProg, &QPushButton::clicked, this, &ProgramEditForm2::NewProg_Click);
    connect(OpenProg, &QPushButton::clicked, this, &ProgramEditForm2::OpenProg_Click);
    connect(SaveProg, &QPushButton::clicked, this, &ProgramEditForm2::SaveProg_Click);
    connect(Command1, &QPushButton::clicked, this, &ProgramEditForm2::Command1_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &ProgramEditForm2::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &ProgramEditForm2::UploadSAP_Click);
    // Escape takes the route of the Close button, so it asks about unsaved edits; QDialog's own
    // handling would reject at once.
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });
}

ProgramEditForm2::~ProgramEditForm2() {
    Unload();
}

// The port is opened first, because LinkAtLoad then sets up port_ from the same control and link
// fields.
void ProgramEditForm2::Form_Load() {
    tcsChild::OpenPort(MSComm1, *this);
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
}

// The returned text does not say whether the exchange worked; a caller that needs to know looks at
// ComStatus afterwards, as DownloadSAP_Click does.
std::string ProgramEditForm2::SendReceive(const std::string& command) {
    return tcsChild::SendReceive(MSComm1, *this, command, tcsChild::StandardRules(&port_, MainLink));
}

// Reached from done() and again from the destructor, which also covers a window destroyed without
// being closed; the flag lets the port be closed here once only.
void ProgramEditForm2::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    tcsChild::ClosePort(MSComm1, *this);
}

// reject() ends up here, so Close, Escape and the title bar share this path. The port is released
// before the base class ends the dialog and the opener carries on.
void ProgramEditForm2::done(int result) {
    Unload();
    QDialog::done(result);
}

// Edits not saved to a file are lost with the window: it asks first.
void ProgramEditForm2::Close_Click() {
    if (programText::DiscardAllowed(*OrgProgram, "Program Editor"))
        reject();
}

// The base handler calls reject() and not Close_Click, so the question is asked once. An ignored
// event keeps the window open with its text.
void ProgramEditForm2::closeEvent(QCloseEvent* event) {
    if (!programText::DiscardAllowed(*OrgProgram, "Program Editor")) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgramEditForm2::NewProg_Click() {
    programText::NewProgram(*OrgProgram, "Program Editor");
}
void ProgramEditForm2::OpenProg_Click() {
    programText::OpenProgram(*OrgProgram, kDialogs, "Program Editor");
}
void ProgramEditForm2::SaveProg_Click() {
    programText::SaveProgram(*OrgProgram, kDialogs);
}

// The list is emptied first so that a compile that gives no line count leaves it empty, and
// DownloadSAP_Click then refuses instead of sending on the strength of an older result.
void ProgramEditForm2::Command1_Click() {
    CompileList->clear();
    cd::JobSetup setup;
    setup.compileJob = cd::CompilerJobLines(true, tcsJobs::kModel);
    setup.source = OrgProgram;
    setup.showLineCount = [this](std::int32_t count) { tcsJobs::FillCompiledList(*CompileList, count); };
    cd::CompileProgram(setup);
}

// The editor's port goes to the loader and comes back after it. A port that cannot be had again is
// lost for the program's windows: the job runner says it once on the main window's link state, so the
// main window taking its port back as the editor closes says it no more.
void ProgramEditForm2::HandOverPort(cd::JobSetup& setup) {
    // Without a main window link, the job works with the window's own port_.
    setup.link = MainLink != nullptr ? MainLink : &port_;
    // Both callbacks capture this window and run during the job, so the window must outlive the
    // job that uses the setup.
    setup.closeLink = [this] { tcsChild::ClosePort(MSComm1, *this); };
    setup.takeBackLink = [this](std::string& failure) {
        if (tcsChild::TakeBackPort(MSComm1, *this, failure))
            return true;
        // port_ is told as well, because PortUsable asks that same object at the next click
        // whether a failure closed the port.
        port_.ReopenFailed();
        return false;
    };
}

// A port that failed is taken back at the user's click, quietly; while it cannot be, the click sends
// nothing and says "Communication not open!" unless the loss has been said.
bool ProgramEditForm2::PortUsable() {
    if (ComStatus)
        return true;
    std::string failure;
    // The port is tried again only if a failure closed it. When it comes back, port_ and ComStatus
    // are both set right, since later checks read one or the other.
    if (port_.PortClosedByFailure() && tcsChild::TakeBackPort(MSComm1, *this, failure)) {
        port_.PortReopened();
        port_.Linked();
        ComStatus = true;
        return true;
    }
    // Silent in one case only: a failure closed the port, there is a main link, and that link has
    // already reported the loss.
    if (!port_.PortClosedByFailure() || MainLink == nullptr || !MainLink->LossReported())
        platform::MsgBox("Communication not open!");
    return false;
}

bool ProgramEditForm2::DeviceMatches(tcsJobs::Operation operation) {
    const std::string nothing = tcsJobs::NothingDone(operation);
    // Both outcomes start as NotSent, so only an exchange that reports Answered counts as a
    // success. "DB" is not sent unless "DN" was answered.
    tcsChild::Outcome dn = tcsChild::Outcome::NotSent, db = tcsChild::Outcome::NotSent;
    const auto rules = tcsChild::StandardRules(&port_, MainLink);
    const std::string name = tcsChild::SendReceive(MSComm1, *this, "DN", rules, &dn);
    if (dn != tcsChild::Outcome::Answered)
        return false;
    const std::string code = tcsChild::SendReceive(MSComm1, *this, "DB", rules, &db);
    if (db != tcsChild::Outcome::Answered)
        return false;
    const std::string mismatch = tcsJobs::LinkMismatch(name, code, ComAddress, Baudrate);
    if (!mismatch.empty()) {
        platform::MsgBox(mismatch + "\r\n" + nothing);
        return false;
    }
    return true;
}

// Every check that can refuse the download runs before the threads are stopped.
void ProgramEditForm2::DownloadSAP_Click() {
    if (!PortUsable())
        return;
    // The list stands for the last compile made in this window; edits made to the text since then
    // do not change the count.
    if (CompileList->count() == 0) {
        platform::MsgBox("Nothing to download!");
        return;
    }
    if (CompileList->count() > kMaxDownloadLines) {
        platform::MsgBox("ZRN-TC can only support up to 1275 lines of compiled code.\r\nNothing was downloaded.");
        return;
    }
    if (cd::DownloadRefused())
        return;
    if (!DeviceMatches(tcsJobs::Operation::Download))
        return;
    // These commands act on the device, so they wait until all refusals are behind; a refused
    // download leaves it as it was.
    SendReceive("SR=0");
    SendReceive("ABORT");
    // The two replies are dropped, so ComStatus is what tells whether the link failed on the way.
    if (!ComStatus)
        return;  // the exchange has shown the failure
    cd::JobSetup setup;
    setup.downloadJob =
        tcsJobs::LoaderJobLines(tcsJobs::Operation::Download, ComPortNumber, Baudrate, ComAddress);
    // Nothing is closed yet: this only stores the callbacks, and the port stays open until the job
    // calls closeLink.
    HandOverPort(setup);
    cd::DownloadProgram(setup);
}

void ProgramEditForm2::UploadSAP_Click() {
    if (!PortUsable())
        return;
    if (!DeviceMatches(tcsJobs::Operation::Upload))
        return;
    cd::JobSetup setup;
    setup.uploadJob = tcsJobs::LoaderJobLines(tcsJobs::Operation::Upload, ComPortNumber, Baudrate, ComAddress);
    setup.decompileJob = cd::CompilerJobLines(false, tcsJobs::kModel);
    setup.programBoxes = {OrgProgram};
    HandOverPort(setup);
    cd::UploadProgram(setup);
}
