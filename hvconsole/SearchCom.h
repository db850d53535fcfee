// The serial device search: a step machine on a 100 ms timer that tests COM1..COM15, then probes
// each usable port at every baud rate with "DN" at the addresses 01..09.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "common/ChoiceWindows.h"
#include "platform/SerialControl.h"

class SearchCom : public QDialog, public choiceWindows::SearchFields {
    Q_OBJECT
  public:
    explicit SearchCom(QWidget* parent = nullptr);

    QTimer* StatusTimer;
    QPushButton* Cancel;
    platform::SerialControl MSComm1;
    QProgressBar* Progress;
    QLabel* ProgressLabel;

    void Form_Load();
    void Cancel_Click();
    void StatusTimer_Timer();

    bool Unloaded() const { return unloaded_; }

  private:
    void TestPort();
    void FindUsablePort();
    void OpenAtRate();
    void ProbeAddress();
    void NextPort();  // the next port after the last rate of this one (or a port that failed)
    void AddProgress(int amount);
    void ShowProgress(const std::string& text);
    void ClosePortIfOpen();
    void Unload();

    int progress_ = 0;
    bool unloaded_ = false;
    bool busy_ = false;  // a tick (and its message) is under way
};
