// The program-thread window: the counter and state of programs 0 and 1, read on each tick of a 1 ms
// timer, and run, pause, continue and stop for the program chosen.
#pragma once

#include <QDialog>
#include <array>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class MultiThread : public QDialog {
    Q_OBJECT
  public:
    explicit MultiThread(QWidget* parent = nullptr);  // runs the load

    QRadioButton *ProgSel0, *ProgSel1;
    QPushButton *RunProg, *PauseProg, *ContProg, *StopProg, *Command1;
    std::array<QLineEdit*, 2> ProgIndex{};
    std::array<QLineEdit*, 2> ProgStatus{};
    QTimer* Timer1;
    QTimer* Timer2;

    void Form_Load();
    void Timer1_Timer();
    void Timer2_Timer();
    void ThreadCommand_Click(int code);  // "SR" + n + "=" + code
    void Command1_Click();

  private:
    bool busy_ = false;
};
