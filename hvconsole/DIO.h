// The move table window: the sixteen stored moves, read on load, written back, stored in flash and
// kept in .dio files.
#pragma once

#include <QDialog>
#include "common/controls/SettingControls.h"
#include "common/controls/SetupRunner.h"
#include "common/link/ConsoleLink.h"

#include "hvconsole/MoveRows.h"

class QPushButton;

class DIO : public QDialog, public MoveRows {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    explicit DIO(commLink::ConsoleLink link, QWidget* parent = nullptr);

    QPushButton *Download, *Upload, *SetSN, *OpenParameters, *SaveParameters, *Command1;

    void Download_Click();
    void Upload_Click();
    void SetSN_Click();
    void OpenParameters_Click();
    void SaveParameters_Click();
    void Command1_Click();

    // However the window is closed, the port is released.
    void done(int result) override;

  private:
    void Form_Load();
    void upload();

    bool QuietUpload = false;
    setting::Controls settings_;
    setting::Runner runner_;
};
