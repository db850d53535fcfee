/*
 * Sets up the shared variable window for this console and gives its boxes their names here. The
 * settings go to the base constructor, whose boxes are then renamed.
 */
#include "VariableForm.h"

#include <QLineEdit>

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
    s.emptyReplyMessage = "Communication Error!";  // one message per loss, as the main window's
    return s;
}
}  // namespace

VariableForm::VariableForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::VariableForm(std::move(link), Settings(), parent) {
    setObjectName("VariableForm");
    for (int n = 0; n < kVariables; ++n) {
        // V copies the base's pointers, so both arrays refer to the same boxes; V0 must hold at
        // least kVariables of them.
        V[static_cast<std::size_t>(n)] = V0[static_cast<std::size_t>(n)];
        V[static_cast<std::size_t>(n)]->setObjectName(QString("V%1").arg(n));
    }
    Text2->setFocus();
}
