// The program-thread window: run, pause, continue and stop threads 0 and 1, with each one's program
// counter and state.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class XThreadForm : public QDialog {
    Q_OBJECT
  public:
    explicit XThreadForm(QWidget* parent = nullptr);  // runs the load

    QRadioButton* ProgSel0;
    QRadioButton* ProgSel1;
    QPushButton* RunProg;
    QPushButton* PauseProg;
    QPushButton* ContProg;
    QPushButton* StopProg;
    QLineEdit* ProgIndex0;
    QLineEdit* ProgIndex1;
    QLineEdit* ProgStatus0;
    QLineEdit* ProgStatus1;
    QPushButton* Command1;  // "Close"
    QTimer* Timer1;

    void Form_Load();
    void Timer1_Timer();
    void RunProg_Click();
    void PauseProg_Click();
    void ContProg_Click();
    void StopProg_Click();

  private:
    void Send(const std::string& command);
    std::string Thread() const;  // "SR0=" or "SR1="
};
