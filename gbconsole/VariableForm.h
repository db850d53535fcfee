// The variables window: V0 to V49, every one read on each tick, and a command box.
#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QTimer;

class VariableForm : public QDialog {
    Q_OBJECT
  public:
    explicit VariableForm(QWidget* parent = nullptr);  // runs the load

    static constexpr int kVariables = 50;

    std::array<QLineEdit*, kVariables> V{};  // box n shows "Vn"
    QLineEdit* Text2;
    QPushButton* Close;
    QTimer* Timer1;

    void Form_Load();
    void Timer1_Timer();
    void Text2_KeyPress(int keyCode);  // 13 Enter
    void Close_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
