// The variables window of the ZRN-TC-L console: a 1 ms poll that reads one of V0 .. V99 per tick, and a
// command line whose commands go out without their replies being shown.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <string>

class VariableForm : public QDialog {
    Q_OBJECT
  public:
    // Every way of closing (Close, the title bar, Escape) gives the port back.
    void done(int result) override;

    explicit VariableForm(QWidget* parent = nullptr);

    QTimer* Timer1;
    std::array<QLineEdit*, 100> V0;  // V0 .. V99
    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QPushButton* Close;
    int VariableIndex = 1;  // 1 .. 100: the variable of the next tick, plus one

    void Form_Load();
    void Timer1_Timer();
    void SendText_KeyDown(int qtKey);
    void Close_Click();
    std::string SendReceive(const std::string& command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool released_ = false;
};
