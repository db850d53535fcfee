/*
 * Configures the base window through a settings value passed to its constructor; DeviceID is
 * inherited from that base, so its text is set afterwards.
 */
#include "TerminalForm.h"

#include <QLineEdit>

#include "platform/WidgetText.h"

namespace {
consoleWindows::TerminalSettings Settings() {
    consoleWindows::TerminalSettings s;
    s.address = consoleWindows::NoAddress{};
    return s;
}
}  // namespace

TerminalForm::TerminalForm(commLink::ConsoleLink link, const std::string& deviceIp, QWidget* parent)
    : consoleWindows::TerminalForm(std::move(link), Settings(), parent) {
    DeviceID->setText(platform::toQString(deviceIp));
}
