/*
 * Adds no behaviour to the shared window: it fills one settings value and passes it with the link
 * to the base constructor, so a change to this console's variables window starts in Settings().
 */
#include "VariableForm.h"

namespace {
consoleWindows::VariableSettings Settings() {
    consoleWindows::VariableSettings s;
    s.reading = consoleWindows::OneVariableATick{};
    s.commandLine = consoleWindows::CommandThroughLink{.recallWithF1 = true};
    s.firstVariable = 1;
    s.intervalMs = 1;
    s.frames = {"Volatile Variables", "Volatile Variables"};
    s.commandBoxName = "SendText";
    s.commandLabel = "Command:";
    s.closeDelayMs = 100;
    return s;
}
}  // namespace

VariableForm::VariableForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::VariableForm(std::move(link), Settings(), parent) {}
