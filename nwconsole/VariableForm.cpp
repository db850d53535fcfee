#include "VariableForm.h"

namespace {
consoleWindows::VariableSettings Settings() {
    consoleWindows::VariableSettings s;
    s.firstVariable = 1;
    s.blankBeforeNumber = true;
    s.intervalMs = 1;
    s.frames = {"Volatile Variables", "Volatile Variables"};
    s.commandBoxName = "SendText";
    s.commandLabel = "Command:";
    s.recallCommand = true;
    s.closeDelayMs = 100;
    return s;
}
}  // namespace

VariableForm::VariableForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::VariableForm(std::move(link), Settings(), parent) {}
