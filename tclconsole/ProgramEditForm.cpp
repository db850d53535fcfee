#include "ProgramEditForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>

#include "common/Controls.h"
#include "common/ProgramText.h"
#include "common/compileDecompile.h"
#include "platform/Ui.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/modTcl.h"

using modTcl::state;

ProgramEditForm::ProgramEditForm(MainControlForm& main) : QDialog(&main), main_(main) {
    setObjectName("ProgramEditForm");
    setWindowTitle("Program Editor");
    OrgProgram = new QPlainTextEdit(this);
    OrgProgram->setObjectName("OrgProgram");
    OrgProgram->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    NewProg = controls::Button(this, "NewProg", "New");
    OpenProg = controls::Button(this, "OpenProg", "Open");
    SaveProg = controls::Button(this, "SaveProg", "Save");
    Command1 = controls::Button(this, "Command1", "Compile");
    DownloadSAP = controls::Button(this, "DownloadSAP", "Download");
    UploadSAP = controls::Button(this, "UploadSAP", "Upload");
    Close = controls::Button(this, "Close", "Close");
    auto* grid = new QGridLayout(this);
    grid->addWidget(OrgProgram, 0, 0, 1, 7);
    int column = 0;
    for (QPushButton* b : {NewProg, OpenProg, SaveProg, Command1, DownloadSAP, UploadSAP, Close})
        grid->addWidget(b, 1, column++);
    resize(640, 520);
    const auto texts = [] { return programText::ModelDialogTexts(state.ModelName); };
    connect(NewProg, &QPushButton::clicked, this, [this] { programText::NewProgram(*OrgProgram); });
    connect(OpenProg, &QPushButton::clicked, this,
            [this, texts] { programText::OpenProgram(*OrgProgram, texts()); });
    connect(SaveProg, &QPushButton::clicked, this,
            [this, texts] { programText::SaveProgram(*OrgProgram, texts()); });
    connect(Command1, &QPushButton::clicked, this,
            [this] { compileDecompile::CompileProgram(main_.Jobs()); });
    connect(DownloadSAP, &QPushButton::clicked, this, [this] {
        if (state.LinkOpen)
            compileDecompile::DownloadProgram(main_.Jobs());
    });
    connect(UploadSAP, &QPushButton::clicked, this, [this] {
        if (state.LinkOpen)
            compileDecompile::UploadProgram(main_.Jobs());
    });
    connect(Close, &QPushButton::clicked, this, &ProgramEditForm::Close_Click);
}

void ProgramEditForm::Form_Load() {
    if (!state.LinkOpen)
        return;
    try {
        modTcl::OpenPort();
    } catch (const std::exception& e) {
        state.LinkOpen = false;
        platform::MsgBox(std::string("Communication Error! ") + e.what());
    }
}

void ProgramEditForm::Close_Click() {
    ReleasePort();
    programText::SetBoxText(*main_.OrgProgram, programText::BoxText(*OrgProgram));
    accept();
}

// The title bar gives the port back too; only the Close button copies the text.
void ProgramEditForm::closeEvent(QCloseEvent* event) {
    ReleasePort();
    QDialog::closeEvent(event);
}

void ProgramEditForm::ReleasePort() {
    if (released_)
        return;
    released_ = true;
    if (state.LinkOpen)
        modTcl::ClosePort();
}
