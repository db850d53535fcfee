// The program threads window of the ZRN-TC-L console: run, pause, continue and stop program 0 or 1,
// and a 1 ms poll of both threads' state and program counter. It sets the serial port up itself.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <string>

class MultiThread : public QDialog {
    Q_OBJECT
  public:
    explicit MultiThread(QWidget* parent = nullptr);

    QTimer* Timer1;
    QPushButton* Command1;  // "Close"
    QRadioButton *ProgSel0, *ProgSel1;
    QPushButton *RunProg, *PauseProg, *ContProg, *StopProg;
    std::array<QLineEdit*, 2> ProgStatus, ProgIndex;

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();
    std::string SendReceive(const std::string& command);

    // Every way of closing (Close, the title bar, Escape) gives the port back.
    void done(int result) override;

  private:
    void SendThreadCommand(char digit);
    bool released_ = false;
};
