// The variables window: V1 to V100 refreshed one per tick, and a command line.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include "common/ConsoleLink.h"

class QLineEdit;
class QPushButton;
class QTimer;

class VariableForm : public QDialog {
    Q_OBJECT
    commLink::ConsoleLink link_;  // the link this window is given

  public:
    explicit VariableForm(commLink::ConsoleLink link, QWidget* parent = nullptr);  // runs the load

    static constexpr int kVariables = 100;

    std::array<QLineEdit*, kVariables> V0{};  // box k shows V(k+1)
    QLineEdit* CommandText;
    QPushButton* Close;
    QTimer* Timer1;

    std::int32_t VariableIndex = 1;  // the variable the next tick reads

    void Form_Load();
    void Timer1_Timer();
    void PollNextVariable();
    void CommandText_KeyPress(int keyCode);  // 13 Enter
    void Close_Click();

    // Every way of closing (Close, the title bar, Escape) hands the port back.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool busy_ = false;  // an exchange (and any message it shows) is under way
    bool closed_ = false;
};
