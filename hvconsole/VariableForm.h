// The console's variables window: V1 to V100 ("V 1" ...) on a 10 ms poll.
#pragma once

#include "common/windows/VariableForm.h"

class VariableForm : public consoleWindows::VariableForm {
  public:
    explicit VariableForm(commLink::ConsoleLink link, QWidget* parent = nullptr)
        : consoleWindows::VariableForm(std::move(link), {}, parent) {}
};
