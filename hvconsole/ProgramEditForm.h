// The program editor: a copy of the main window's program text with its own file buttons and the
// compile, download and upload jobs.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/controls/ProgramText.h"

class frmMain;

// Its controls (the program box and its seven buttons) are the editor's shared ones.
class ProgramEditForm : public QDialog, public programText::EditorControls {
    Q_OBJECT
  public:
    explicit ProgramEditForm(frmMain& main);

    void NewProg_Click();
    void OpenProg_Click();
    void SaveProg_Click();
    void Command1_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();
    void Close_Click();  // copies the text back into the main window, then unloads
    void done(int result) override;

  private:
    frmMain& main_;
    bool copied_ = false;
};
