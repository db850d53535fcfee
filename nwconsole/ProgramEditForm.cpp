/*
 * Builds a program text editor in a dialog, with a row of buttons beneath it. New, Open and Save
 * act on the dialog's own text through shared helpers, while Compile, Download and Upload are
 * passed to the main window. The Close button, Escape and the close event all ask the same discard
 * question, and one flag keeps it from being asked twice.
 */
#include "ProgramEditForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/controls/Controls.h"
#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "nwconsole/Form1.h"
#include "platform/Ui.h"

ProgramEditForm::ProgramEditForm(Form1& main)
    : QDialog(&main),
      OrgProgram(new QPlainTextEdit(this)),
      CompileAll(controls::Button(this, "CompileAll", "Compile")),
      DownloadSAP(controls::Button(this, "DownloadSAP", "Download")),
      UploadSAP(controls::Button(this, "UploadSAP", "Upload")),
      NewProg(controls::Button(this, "NewProg", "New")),
      OpenProg(controls::Button(this, "OpenProg", "Open")),
      SaveProg(controls::Button(this, "SaveProg", "Save")),
      Command8(controls::Button(this, "Command8", "Close")) {
    setWindowTitle("Program Editor");
    OrgProgram->setObjectName("OrgProgram");
    OrgProgram->setMinimumSize(500, 400);
    auto* grid = new QGridLayout(this);
    grid->addWidget(OrgProgram, 0, 0, 1, 7);
    int column = 0;
    // Columns run from 0 to 6, matching the seven the editor spans in the row above.
    for (QPushButton* b : {NewProg, OpenProg, SaveProg, CompileAll, DownloadSAP, UploadSAP, Command8})
        grid->addWidget(b, 1, column++);
    const programText::DialogTexts texts{"ZRN-NW Program Files (*.prg)|*.prg", "Open ZRN-NW Program",
                                         "Save ZRN-NW Program As"};
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, "Program Editor"); });
    // The texts are captured by value because the local is gone by the time a click arrives.
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts, "Program Editor"); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts); });
    connect(CompileAll, &QPushButton::clicked, this, [&main] { main.CompileAll_Click(); });
    connect(DownloadSAP, &QPushButton::clicked, this, [&main] { main.EditorDownload_Click(); });
    connect(UploadSAP, &QPushButton::clicked, this, [&main] { main.EditorUpload_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // QDialog's own Escape handling calls reject() directly, which would skip the discard
    // question.
    windowKeys::EscapeRuns(*this, [this] { Command8_Click(); });
}

bool ProgramEditForm::mayDiscard() {
    return programText::DiscardAllowed(*OrgProgram, "Program Editor");
}

void ProgramEditForm::Command8_Click() {
    if (!mayDiscard())
        return;
    // Set before reject(), so a close event that follows finds the question already answered.
    closing_ = true;
    reject();
}

void ProgramEditForm::closeEvent(QCloseEvent* event) {
    // The flag is tested first, so mayDiscard() runs only while closing is undecided; a refusal
    // ignores the event and the window stays open.
    if (closing_ || mayDiscard()) {
        closing_ = true;
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}
