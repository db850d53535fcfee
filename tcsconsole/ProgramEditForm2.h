// The program editor of the ZRN-TC-S console: a program text of its own, compiled, downloaded and
// uploaded through the compiler and loader jobs, on the window's own serial port.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/jobs/compileDecompile.h"
#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"
#include "tcsconsole/ProgramJobs.h"

class ProgramEditForm2 : public QDialog, public tcsChild::LinkFields, public tcsChild::OpenerLink {
    Q_OBJECT
  public:
    explicit ProgramEditForm2(QWidget* parent = nullptr);
    ~ProgramEditForm2() override;

    QPlainTextEdit* OrgProgram;
    QListWidget* CompileList;
    QListWidget* CompileList2;
    QListWidget* MainDeviceList;
    QPushButton* Command1;  // Compile
    QPushButton* DownloadSAP;
    QPushButton* UploadSAP;
    QPushButton* NewProg;
    QPushButton* OpenProg;
    QPushButton* SaveProg;
    QPushButton* Close;
    platform::SerialControl MSComm1;

    std::string SendReceive(const std::string& command);

    void Form_Load();
    void Close_Click();
    void NewProg_Click();
    void OpenProg_Click();
    void SaveProg_Click();
    void Command1_Click();
    void DownloadSAP_Click();
    void UploadSAP_Click();

  protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;  // the title bar asks as Close does

  private:
    // The device's "DN" and "DB" replies name this window's link; false (shown) when they do not or the
    // link failed.
    bool DeviceMatches(tcsJobs::Operation operation);
    void HandOverPort(compileDecompile::JobSetup& setup);
    bool PortUsable();
    void Unload();
    bool unloaded_ = false;
    commLink::LinkState port_;  // the window's own port as its link
};
