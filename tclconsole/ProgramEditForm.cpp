/*
 * Edits a copy of the main window's program in a modal dialog and hands the text back on closing.
 * The caller fills the box, then calls Form_Load to take the port. Jobs come from the main window,
 * which reads this editor's box while the editor is registered there. Closing ends in done(),
 * where two flags keep the port release and the hand-back from running twice.
 */
#include "ProgramEditForm.h"

#include "common/controls/ProgramText.h"
#include "common/jobs/compileDecompile.h"
#include "common/windows/ChildWindow.h"
#include "common/windows/WindowKeys.h"
#include "platform/Ui.h"
#include "tclconsole/MainControlForm.h"

ProgramEditForm::ProgramEditForm(MainControlForm& main, commLink::ConsoleLink link)
    : QDialog(&main), main_(main), link_(std::move(link)) {
    // Assigning through the base fills the inherited control pointers, so it must precede the
    // connects below.
    static_cast<programText::EditorControls&>(*this) = programText::BuildEditor(*this);
    // Called at each click, so the dialog texts follow the link's current ModelName.
    const auto texts = [this] { return programText::ModelDialogTexts(link_.link().ModelName); };
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram, "Program Editor"); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts(), "Program Editor"); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts()); });
    connect(Command1, &QPushButton::clicked, this, [this] { main_.CompileAll_Click(); });
    // The main window's OpenText_Click has already paused polling while this editor is shown, so
    // neither job pauses it here.
    connect(DownloadSAP, &QPushButton::clicked, this, [this] {
        if (link_.link().Open())
            compileDecompile::DownloadProgram(main_.Jobs());
    });
    connect(UploadSAP, &QPushButton::clicked, this, [this] {
        if (link_.link().Open())
            compileDecompile::UploadProgram(main_.Jobs());
    });
    connect(Close, &QPushButton::clicked, this, &ProgramEditForm::Close_Click);
    windowKeys::EscapeRuns(*this, [this] { Close_Click(); });  // the text goes back as on Close
}

void ProgramEditForm::Form_Load() {
    if (!link_.link().Open())
        return;
    try {
        link_.OpenPort();
    } catch (const std::exception& e) {
        link_.link().PortFailed(e.what());
    }
}

void ProgramEditForm::Close_Click() {
    ReleasePort();
    programText::HandBack(*OrgProgram, *main_.OrgProgram);
    // Must be set before accept(), which runs done(); otherwise done() would offer the edits back
    // a second time.
    copied_ = true;
    accept();
}

// The title bar gives the port back too; edits the Close button would have copied are not thrown
// away without a question.
void ProgramEditForm::done(int result) {
    ReleasePort();
    if (!copied_) {
        copied_ = true;
        programText::OfferEditsBack(*OrgProgram, *main_.OrgProgram);
    }
    QDialog::done(result);
}

void ProgramEditForm::ReleasePort() {
    if (released_)
        return;
    released_ = true;
    if (link_.link().Open())
        link_.ClosePort();
}
