#include "hvconsole/ProgramEditForm.h"

#include <QFontDatabase>
#include <QGridLayout>

#include "common/Controls.h"
#include "common/ProgramText.h"
#include "common/compileDecompile.h"
#include "hvconsole/frmMain.h"

ProgramEditForm::ProgramEditForm(frmMain& main) : QDialog(&main), main_(main) {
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

    connect(NewProg, &QPushButton::clicked, this, &ProgramEditForm::NewProg_Click);
    connect(OpenProg, &QPushButton::clicked, this, &ProgramEditForm::OpenProg_Click);
    connect(SaveProg, &QPushButton::clicked, this, &ProgramEditForm::SaveProg_Click);
    connect(Command1, &QPushButton::clicked, this, &ProgramEditForm::Command1_Click);
    connect(DownloadSAP, &QPushButton::clicked, this, &ProgramEditForm::DownloadSAP_Click);
    connect(UploadSAP, &QPushButton::clicked, this, &ProgramEditForm::UploadSAP_Click);
    connect(Close, &QPushButton::clicked, this, &ProgramEditForm::Close_Click);
}

void ProgramEditForm::NewProg_Click() {
    programText::NewProgram(*OrgProgram);
}

void ProgramEditForm::OpenProg_Click() {
    programText::OpenProgram(*OrgProgram, programText::ModelDialogTexts(main_.Link().link().ModelName));
}

void ProgramEditForm::SaveProg_Click() {
    programText::SaveProgram(*OrgProgram, programText::ModelDialogTexts(main_.Link().link().ModelName));
}

void ProgramEditForm::Command1_Click() {
    compileDecompile::CompileProgram(main_.Jobs());
}

void ProgramEditForm::DownloadSAP_Click() {
    if (main_.Link().link().LinkOpen)
        compileDecompile::DownloadProgram(main_.Jobs());
}

void ProgramEditForm::UploadSAP_Click() {
    if (main_.Link().link().LinkOpen)
        compileDecompile::UploadProgram(main_.Jobs());
}

void ProgramEditForm::Close_Click() {
    programText::SetBoxText(*main_.OrgProgram, programText::BoxText(*OrgProgram));
    accept();
}
