// The variables window of the ZRN-NW console: the shared window, V1 to V100 read one per 1 ms tick, a
// command line with F1 recall, unloaded 100 ms after Close.
#pragma once

#include "common/windows/VariableForm.h"

class VariableForm : public consoleWindows::VariableForm {
    Q_OBJECT
  public:
    explicit VariableForm(commLink::ConsoleLink link, QWidget* parent = nullptr);
};
