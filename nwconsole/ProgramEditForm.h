// The program editor: its own program text with compile, download, upload and the file buttons.
#pragma once

#include <QDialog>

class Form1;
class QPlainTextEdit;
class QPushButton;

class ProgramEditForm : public QDialog {
    Q_OBJECT
  public:
    explicit ProgramEditForm(Form1& main);

    QPlainTextEdit* OrgProgram;
    QPushButton *CompileAll, *DownloadSAP, *UploadSAP, *NewProg, *OpenProg, *SaveProg, *Command8;
};
