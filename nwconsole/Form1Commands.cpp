// The main window's manual commands, status-reset buttons and child windows.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "common/ChildWindow.h"
#include "common/ReentryScope.h"
#include "nwconsole/Form1.h"
#include "nwconsole/MultiThread.h"
#include "nwconsole/Netbridge.h"
#include "nwconsole/NwValues.h"
#include "nwconsole/Setup.h"
#include "nwconsole/TerminalForm.h"
#include "nwconsole/VariableForm.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
std::string TextOf(const QLineEdit* box) {
    return platform::fromQString(box->text());
}
bool LinkOpen() {
    return Netbridge::state.LinkOpen;
}
}  // namespace

void Form1::ApplySpeedSettings() {
    send("HSPD=" + TextOf(SetSpeed));
    send("LSPD=" + TextOf(LSpeed));
    send("ACC=" + TextOf(Accel));
    send("DEC=" + TextOf(Decel));
}

void Form1::CommandButton_Click(const CommandButton& b) {
    if (b.needsLink && !LinkOpen())
        return;
    ReentryScope busy(busy_);
    if (b.speedsFirst)
        ApplySpeedSettings();
    std::string command = b.command;
    const std::string word = command;
    if (word == "X" || word == "T" || word == "PX=" || word == "EX=")
        command += TextOf(SetPosition);
    send(command);
}

void Form1::Command3_Click() {
    if (!LinkOpen())
        return;
    ReentryScope busy(busy_);
    std::string move = "X0";
    if (TextOf(MM) == "INC") {
        // Back by the position shown; a position that is no number gives no move at all.
        const auto p = nwValues::ReplyValue(TextOf(Pos));
        if (!p)
            return;
        move = "X" + std::to_string(-static_cast<long long>(*p));
    }
    ApplySpeedSettings();
    send(move);
}

void Form1::Command11_Click() {
    if (!LinkOpen())
        return;
    ReentryScope busy(busy_);
    if (TextOf(Stat) == "IDLE")
        send("SCV=1");
    else
        platform::MsgBox("Cannot set while running!");
}

void Form1::Command12_Click() {
    if (!LinkOpen())
        return;
    ReentryScope busy(busy_);
    if (TextOf(Stat) == "IDLE")
        send("SCV=0");
    else
        platform::MsgBox("Cannot set while running!");
}

void Form1::EnableStat_Click() {
    if (!LinkOpen())
        return;
    send(EnableStat->isChecked() ? "EO=1" : "EO=0");
}

void Form1::Command10_Click() {
    ReentryScope busy(busy_);
    send("ACC=" + TextOf(otfacc));
    send("SSPD" + TextOf(SSPDX));
}

void Form1::Command9_Click() {
    ReentryScope busy(busy_);
    send("SSPDM=" + platform::fromQString(SspdModeBox->currentText()));
}

void Form1::EnableLatch_Click() {
    ReentryScope busy(busy_);
    send(EnableLatch->isChecked() ? "LT=1" : "LT=0");
}

// A toggle is decided from the lamp only when it shows the device's outputs.
void Form1::d1_Click() {
    if (!outputsKnown_)
        return;
    ReentryScope busy(busy_);
    send(InPosDO->isLit() ? "DO1=0" : "DO1=1");
}

void Form1::d2_Click() {
    if (!outputsKnown_)
        return;
    ReentryScope busy(busy_);
    send(AlarmDO->isLit() ? "DO2=0" : "DO2=1");
}

void Form1::ResetButton_Click(const std::string& command) {
    if (!LinkOpen())
        return;
    ReentryScope busy(busy_);
    send(command);
}

void Form1::stopThreadsAndAxis() {
    send("SR0=0");
    send("SR1=0");
    send("ABORT");
}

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
