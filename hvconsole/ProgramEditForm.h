// The program editor: a copy of the main window's program text with its own file buttons and the
// compile, download and upload jobs.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

class frmMain;

class ProgramEditForm : public QDialog {
    Q_OBJECT
  public:
    explicit ProgramEditForm(frmMain& main);

    QPlainTextEdit* OrgProgram;
    QPushButton* NewProg;
    QPushButton* OpenProg;
    QPushButton* SaveProg;
    QPushButton* Command1;  // "Compile"
    QPushButton* DownloadSAP;
    QPushButton* UploadSAP;
    QPushButton* Close;

    void NewProg_Click();
    void OpenProg_Click();
    void SaveProg_Click();
    void Command1_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void Close_Click();  // copies the text back into the main window, then unloads

  private:
    frmMain& main_;
};
