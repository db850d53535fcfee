// The variables window: V0 to V49, every one read on each tick, and a command box.
#pragma once

#include <array>

#include "common/windows/VariableForm.h"

class VariableForm : public consoleWindows::VariableForm {
  public:
    explicit VariableForm(commLink::ConsoleLink link, QWidget* parent = nullptr);  // runs the load

    static constexpr int kVariables = 50;

    std::array<QLineEdit*, kVariables> V{};  // box n shows "Vn"
    QLineEdit*& Text2 = CommandText;
};
