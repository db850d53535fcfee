// The variables window: V1 to V100, one read on each tick of a 1 ms timer, and a command line.
#pragma once

#include <QDialog>
#include <array>
#include <string>

class QLineEdit;
class QPushButton;
class QTimer;

class VariableForm : public QDialog {
    Q_OBJECT
  public:
    explicit VariableForm(QWidget* parent = nullptr);  // runs the load

    static std::string PreviousCommand;  // kept across openings

    std::array<QLineEdit*, 100> V0{};  // box k shows variable k + 1
    QLineEdit* SendText;
    QPushButton* Close;
    QTimer* Timer1;
    QTimer* Timer2;
    int VariableIndex = 1;

    void Form_Load();
    void Timer1_Timer();
    void Timer2_Timer();
    void SendText_KeyDown(int qtKey);
    void Close_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool busy_ = false;
};
