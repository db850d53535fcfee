// The program editor: its own program text with compile, download, upload and the file buttons.
// Close does not copy the text back: edits made in the editor are lost on closing, so closing asks
// first.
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

    // Close, Escape and the title bar: the editor closes, after a Yes when its text would be lost.
    void Command8_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool mayDiscard();
    bool closing_ = false;
};
