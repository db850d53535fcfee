/*
 * Shows the program text in its own editor window and passes each button on to the shared program
 * text helpers, the main window or the transfer jobs. The edited text goes back to the main window
 * either through the Close button, which copies it at once, or through a question when the window
 * ends in another way. The flag copied_ records that one of the two has happened.
 */
#include "hvconsole/ProgramEditForm.h"

#include "common/controls/ProgramText.h"
#include "common/windows/WindowKeys.h"
#include "common/jobs/compileDecompile.h"
#include "hvconsole/frmMain.h"

ProgramEditForm::ProgramEditForm(frmMain& main) : QDialog(&main), main_(main) {
    // Fills the inherited control pointers in one assignment; the connects below use them, so this
    // has to come first.
    static_cast<programText::EditorControls&>(*this) = programText::BuildEditor(*this);

    connect(NewProg, &QPushButton::clicked, this, &ProgramEditForm::NewProg_Click);
    connect(OpenProg, &QPushButton::clicked, this, &ProgramEditForm::OpenProg_Click);
    connect(SaveProg, &QPushButton::clicked, this, &ProgramEditForm::SaveProg_Click);
    connect(Command1, &QPushButton::clicked, this, &ProgramEditForm::Command1_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &ProgramEditForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &ProgramEditForm::UploadSAP_Click);
    connect(Close, &QPushButton::clicked, this, &ProgramEditForm::Close_Click);
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });  // the text goes back as on Close
}

void ProgramEditForm::NewProg_Click() {
    programText::NewProgram(*OrgProgram, "Program Editor");
}

void ProgramEditForm::OpenProg_Click() {
    programText::OpenProgram(*OrgProgram, programText::ModelDialogTexts(main_.Link().link().ModelName), "Program Editor");
}

void ProgramEditForm::SaveProg_Click() {
    programText::SaveProgram(*OrgProgram, programText::ModelDialogTexts(main_.Link().link().ModelName));
}

void ProgramEditForm::Command1_Click() {
    main_.CompileProgram();
}

void ProgramEditForm::DownloadSAP_Click() {
    // The job is started only when the link's Open() succeeds.
    if (main_.Link().link().Open())
        compileDecompile::DownloadProgram(main_.Jobs());
}

void ProgramEditForm::UploadSAP_Click() {
    if (main_.Link().link().Open())
        compileDecompile::UploadProgram(main_.Jobs());
}

void ProgramEditForm::Close_Click() {
    programText::HandBack(*OrgProgram, *main_.OrgProgram);
    // Set before accept(), which calls done(): otherwise done() would offer back edits that were
    // just copied.
    copied_ = true;
    accept();
}

// Closed by its title bar: edits the Close button would have copied are not dropped without a question.
void ProgramEditForm::done(int result) {
    if (!copied_) {
        // Set before the question, so a second call of done() does not ask again.
        copied_ = true;
        programText::OfferEditsBack(*OrgProgram, *main_.OrgProgram);
    }
    QDialog::done(result);
}
