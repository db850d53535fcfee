// The variables window of the ZRN-TC-S console: V0 to V31, all read on every tick, and a command line,
// on the window's own serial port.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "platform/SerialControl.h"
#include "tcsconsole/ChildLink.h"

class VariableForm : public QDialog, public tcsChild::LinkFields {
    Q_OBJECT
  public:
    static constexpr int kVariables = 32;

    explicit VariableForm(QWidget* parent = nullptr);
    ~VariableForm() override;

    QLineEdit* DeviceID;
    QLineEdit* SendText;
    QTimer* Timer1;
    std::array<QLineEdit*, kVariables> V0{};  // box n shows Vn
    QPushButton* Close;
    platform::SerialControl MSComm1;

    std::string SendReceive(const std::string& command);

    void Form_Load();
    void Timer1_Timer();
    void SendText_KeyDown(int key);
    void Close_Click();

  protected:
    void done(int result) override;

  private:
    void Unload();
    bool busy_ = false;  // a tick or a command line (and its messages) is under way
    bool unloaded_ = false;
};
