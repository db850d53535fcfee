// The terminal window of the ZRN-TC-S console: free commands to a chosen address on the window's own
// serial port, with a transcript that can be saved.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class TerminalForm : public QDialog, public tcsChild::LinkFields {
    Q_OBJECT
  public:
    explicit TerminalForm(QWidget* parent = nullptr);
    ~TerminalForm() override;

    // The command line at the last Enter, recalled by F1; kept while the program runs.
    static std::string PreviousCommand;

    QLabel* Label1;
    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QPlainTextEdit* Pad;
    QPushButton* Command2;  // Save
    QPushButton* Close;
    platform::SerialControl MSComm1;

    void Form_Load();
    void SendText_KeyDown(int key);
    void Command2_Click();
    void Close_Click();

  protected:
    void done(int result) override;

  private:
    void Send(const std::string& command);
    void Unload();
    bool unloaded_ = false;
};
