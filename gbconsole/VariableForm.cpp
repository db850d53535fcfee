#include "VariableForm.h"

#include <QLineEdit>

#include "gbconsole/modVeltrunic.h"

namespace {
consoleWindows::VariableSettings Settings() {
    consoleWindows::VariableSettings s;
    s.reading = consoleWindows::WholeTableATick{};
    s.firstVariable = 0;
    s.intervalMs = 1;
    s.count = VariableForm::kVariables;
    s.rowsPerFrame = 13;
    s.commandLabel = "Command:";
    s.commandBoxName = "Text2";
    return s;
}
}  // namespace

VariableForm::VariableForm(QWidget* parent)
    : consoleWindows::VariableForm(modVeltrunic::WindowLink(), Settings(), parent) {
    setObjectName("VariableForm");
    for (int n = 0; n < kVariables; ++n) {
        V[static_cast<std::size_t>(n)] = V0[static_cast<std::size_t>(n)];
        V[static_cast<std::size_t>(n)]->setObjectName(QString("V%1").arg(n));
    }
    Text2->setFocus();
}
