// The program threads window of the ZRN-TC-S console: run, pause, continue and stop program 0 or 1,
// with their states and program counters polled on the window's own serial port.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class XThreadForm : public QDialog, public tcsChild::LinkFields {
    Q_OBJECT
  public:
    explicit XThreadForm(QWidget* parent = nullptr);
    ~XThreadForm() override;

    QTimer* Timer1;
    QPushButton* Command1;  // Close
    QRadioButton* ProgSel0;
    QRadioButton* ProgSel1;
    QPushButton *RunProg, *PauseProg, *ContProg, *StopProg;
    QLineEdit *ProgStatus0, *ProgStatus1, *ProgIndex0, *ProgIndex1;
    platform::SerialControl MSComm1;

    // The reply, or "0" after a failure. A lost device is reported once; later tries are quiet until
    // it answers again.
    std::string SendReceive(const std::string& command, bool* answered = nullptr);

    void Form_Load();
    void Timer1_Timer();
    void RunProg_Click();
    void PauseProg_Click();
    void ContProg_Click();
    void StopProg_Click();
    void Command1_Click();

  protected:
    void done(int result) override;

  private:
    void ThreadCommand(char digit, bool abortAfter);
    void Unload();
    bool busy_ = false;
    bool reported_ = false;  // a failure has been shown and the device has not answered since
    bool unloaded_ = false;
};
