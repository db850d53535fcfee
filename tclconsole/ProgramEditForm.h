// The program editor of the ZRN-TC-L console: a copy of the main window's program text with its own
// file buttons and the compile, download and upload jobs; it takes the serial port while it is open.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

class MainControlForm;

class ProgramEditForm : public QDialog {
    Q_OBJECT
  public:
    explicit ProgramEditForm(MainControlForm& main);

    QPlainTextEdit* OrgProgram;
    QPushButton *NewProg, *OpenProg, *SaveProg, *Command1, *DownloadSAP, *UploadSAP, *Close;

    void Form_Load();    // takes the port while the link is usable
    void Close_Click();  // gives the port back, copies the text into the main window, unloads

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ReleasePort();
    MainControlForm& main_;
    bool released_ = false;
};
