/*
 * Builds a dialog around one text box whose buttons edit, compile and transfer a program and start
 * or stop it on the device. New, Open, Save and Compile work on the text without looking at the
 * link flag. Download and Upload hand the box to the shared loader job, while Run and Stop send
 * plain commands through SendReceive. Both device paths take ComStatus by reference and clear it
 * when the link fails, so the main window has to set it before the editor is shown.
 */
#include "ProgramEditForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/controls/ProgramText.h"
#include "common/windows/ProgramTools.h"
#include "common/windows/WindowKeys.h"
#include "gbconsole/ProgramJobs.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"

ProgramEditForm::ProgramEditForm(commLink::ConsoleLink link, QWidget* parent)
    : QDialog(parent), link_(std::move(link)) {
    setObjectName("ProgramEditForm");
    setWindowTitle("Program Editor");
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    CompileAll = controls::Button(this, "CompileAll", "Compile");
    DownloadSAP = controls::Button(this, "DownloadSAP", "Download");
    UploadSAP = controls::Button(this, "UploadSAP", "Upload");
    RunProg = controls::Button(this, "RunProg", "Run");
    StopProg = controls::Button(this, "StopProg", "Stop");
    NewProg = controls::Button(this, "NewProg", "New");
    OpenProg = controls::Button(this, "OpenProg", "Open");
    SaveProg = controls::Button(this, "SaveProg", "Save");
    Command1 = controls::Button(this, "Command1", "Close");
    Close = controls::Button(this, "Close", "Close");

    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Close is left out of this row; it sits alone below the text and does the same as Command1.
    for (QPushButton* b :
         {NewProg, OpenProg, SaveProg, CompileAll, DownloadSAP, UploadSAP, RunProg, StopProg, Command1})
        row->addWidget(b);
    top->addLayout(row);
    top->addWidget(OrgProgram, 1);
    top->addWidget(Close, 0, Qt::AlignRight);
    resize(760, 560);

    const programText::DialogTexts texts{"Veltrunic Program Files (*.prg)|*.prg", "Open Veltrunic Program",
                                         "Save Veltrunic Program As"};
    // The lambdas that need the dialog texts copy them, because they run long after the
    // constructor's local is gone.
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, "Program Editor"); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts, "Program Editor"); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts); });
    // The two null entries are the compiled total and the pause flag, which the main window fills
    // in its own ToolHost.
    connect(CompileAll, &QPushButton::clicked, this, [this] {
        programTools::CompileAll({link_.link().ModelName, OrgProgram, nullptr, nullptr, this});
    });
    connect(DownloadSAP, &QPushButton::clicked, this, &ProgramEditForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &ProgramEditForm::UploadSAP_Click);
    connect(RunProg, &QPushButton::clicked, this, &ProgramEditForm::RunProg_Click);
    connect(StopProg, &QPushButton::clicked, this, &ProgramEditForm::StopProg_Click);
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);
    connect(Close, &QPushButton::clicked, this, &QDialog::close);
    // Escape takes the same close() as the buttons, so closeEvent can still keep the window open.
    windowKeys::EscapeRuns(*this, [this] { close(); });
}

// Close, Escape and the title bar: the text goes with the window, so unsaved edits are asked about.
void ProgramEditForm::closeEvent(QCloseEvent* event) {
    if (programText::DiscardAllowed(*OrgProgram, "Program Editor"))
        event->accept();
    else
        event->ignore();
}

// A failed exchange clears ComStatus, after which Download reports a closed link and Upload does
// nothing.
std::string ProgramEditForm::SendReceive(const std::string& command) {
    return modVeltrunic::SendReceive(link_, ComStatus, command);
}

// The loader job does not test the flag itself, it only clears it on a loss, so the test has to
// come first here.
void ProgramEditForm::DownloadSAP_Click() {
    if (!ComStatus) {
        platform::MsgBox("Communication not open!");
        return;
    }
    gbJobs::RunLoaderTool(link_.link(), gbJobs::Tool::Download, ComStatus, *OrgProgram);
}

void ProgramEditForm::UploadSAP_Click() {
    if (ComStatus)
        gbJobs::RunLoaderTool(link_.link(), gbJobs::Tool::Upload, ComStatus, *OrgProgram);
}

void ProgramEditForm::RunProg_Click() {
    SendReceive("SR=1");
}

// The stop goes out at once, without the speeds.
void ProgramEditForm::StopProg_Click() {
    // Neither reply is looked at, so ABORT is tried even when SR=0 was refused.
    SendReceive("SR=0");
    SendReceive("ABORT");
}
