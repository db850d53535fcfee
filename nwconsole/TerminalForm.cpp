#include "TerminalForm.h"

#include <QLineEdit>

#include "platform/WidgetText.h"

namespace {
consoleWindows::TerminalSettings Settings() {
    consoleWindows::TerminalSettings s;
    s.addressed = false;
    s.idLabel = "IP:";
    s.commandLabel = "Cmd:";
    return s;
}
}  // namespace

TerminalForm::TerminalForm(commLink::ConsoleLink link, const std::string& deviceIp, QWidget* parent)
    : consoleWindows::TerminalForm(std::move(link), Settings(), parent) {
    DeviceID->setText(platform::toQString(deviceIp));
}
