// The program editor: a program text of its own with compile, download, upload, run and stop.
#pragma once

#include <QDialog>

#include "common/link/ConsoleLink.h"

class QPlainTextEdit;
class QPushButton;

class ProgramEditForm : public QDialog {
    Q_OBJECT
  public:
    // link: a checked link (the exchange of a window with a link flag).
    ProgramEditForm(commLink::ConsoleLink link, QWidget* parent = nullptr);

    bool ComStatus = false;  // set by the main window before it shows the editor

    QPlainTextEdit* OrgProgram;
    QPushButton* CompileAll;
    QPushButton* DownloadSAP;
    QPushButton* UploadSAP;
    QPushButton* RunProg;
    QPushButton* StopProg;
    QPushButton* NewProg;
    QPushButton* OpenProg;
    QPushButton* SaveProg;
    QPushButton* Command1;  // "Close"
    QPushButton* Close;     // "Close"

    std::string SendReceive(const std::string& command);

    void DownloadSAP_Click();
    void UploadSAP_Click();
    void RunProg_Click();
    void StopProg_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    commLink::ConsoleLink link_;
};
