// The main window's child windows: each pauses the poll while it is open.
#include <QLabel>
#include <memory>

#include "common/link/ReentryScope.h"
#include "common/windows/ChildWindow.h"
#include "nwconsole/Form1.h"
#include "nwconsole/MultiThread.h"
#include "nwconsole/Setup.h"
#include "nwconsole/TerminalForm.h"
#include "nwconsole/VariableForm.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

// Stops both program threads and the axis through stopThreadsAndAxis before the setup window
// exists. The inner braces end the ReentryScope there, so busy_ is held for the three sends but
// not for as long as the window stays open.
void Form1::SetupButton_Click() {
    {
        ReentryScope busy(busy_);
        stopThreadsAndAxis();
    }
    childWindow::ShowChild(
        net_.Link(), PausePolling, [this] { return std::make_unique<Setup>(net_.Link(), this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::ManualTerminal_Click() {
    // Read from the label before the window is made; the lambda keeps its own copy.
    const std::string ip = platform::fromQString(SN->text());
    childWindow::ShowChild(
        net_.Link(), PausePolling,
        [this, ip] { return std::make_unique<TerminalForm>(net_.Link(), ip, this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::Command4_Click() {
    childWindow::ShowChild(
        net_.Link(), PausePolling, [this] { return std::make_unique<VariableForm>(net_.Link(), this); },
        [](const std::string& text) { platform::MsgBox(text); });
}

void Form1::Command29_Click() {
    // The link is tested first, so a lost one is reported here. Older firmware is passed over
    // silently: 219 returns, 220 opens the window.
    if (!linkOpen() || net_.state.FirmwareVersion < 220)
        return;
    childWindow::ShowChild(
        net_.Link(), PausePolling, [this] { return std::make_unique<MultiThread>(net_.Link(), this); },
        [](const std::string& text) { platform::MsgBox(text); });
}
