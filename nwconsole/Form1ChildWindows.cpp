// The main window's child windows: each pauses the poll while it is open.
#include <QLabel>
#include <memory>

#include "common/link/ReentryScope.h"
#include "common/windows/ChildWindow.h"
#include "nwconsole/Form1.h"
#include "nwconsole/MultiThread.h"
#include "nwconsole/Netbridge.h"
#include "nwconsole/Setup.h"
#include "nwconsole/TerminalForm.h"
#include "nwconsole/VariableForm.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
bool LinkOpen() {
    return Netbridge::state.LinkOpen;
}
}  // namespace

void Form1::SetupButton_Click() {
    {
        ReentryScope busy(busy_);
        stopThreadsAndAxis();
    }
    childWindow::ShowChild(
        Netbridge::Link(), PausePolling, [this] { return std::make_unique<Setup>(this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::ManualTerminal_Click() {
    const std::string ip = platform::fromQString(SN->text());
    childWindow::ShowChild(
        Netbridge::Link(), PausePolling,
        [this, ip] { return std::make_unique<TerminalForm>(Netbridge::Link(), ip, this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::Command4_Click() {
    childWindow::ShowChild(
        Netbridge::Link(), PausePolling,
        [this] { return std::make_unique<VariableForm>(Netbridge::Link(), this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::Command29_Click() {
    if (!LinkOpen() || Netbridge::state.FirmwareVersion < 220)
        return;
    childWindow::ShowChild(
        Netbridge::Link(), PausePolling,
        [this] { return std::make_unique<MultiThread>(Netbridge::Link(), this); },
        [](const std::string& text) { platform::MsgBox(text); });
}
