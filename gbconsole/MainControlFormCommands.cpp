// The main window's manual commands, its outputs, its terminal frame and its parameter download.
#include <QKeyEvent>
#include <cstdint>
#include <limits>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/link/ReentryScope.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

using platform::fromQString;
using platform::toQString;

namespace {
constexpr long long kOvermove = 262143;  // hex 3FFFF
constexpr std::size_t kLongestCommand = 64;
}  // namespace

panelCommands::PanelLink MainControlForm::Panel() {
    return {[this](const std::string& command) { return SendReceive(command); }, [this] { return LinkOpen; },
            [](const std::string& text) { platform::MsgBox(text); }};
}

// An empty box goes out as 0, except one left empty by a failed read: it is named instead of sent.
panelCommands::SpeedSettings MainControlForm::Profile() const {
    auto empty = [this](int n) { return speedUnread_[static_cast<std::size_t>(n)] ? "" : "0"; };
    return {{SetSpeed, "HSPD=", empty(0), "HSPD"},
            {LSpeed, "LSPD=", empty(1), "LSPD"},
            {Accel, "ACC=", empty(2), "ACC"}};
}

// The position box goes into a command only as a whole number; anything else is named and nothing is
// sent.
std::optional<std::string> MainControlForm::PositionText() const {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::string text = fromQString(SetPosition->text());
    const auto value = commandText::FieldValue(text, kMin, kMax);
    if (!value) {
        platform::MsgBox(commandText::FieldRefused("Position", text, kMin, kMax));
        return std::nullopt;
    }
    return numbers::plainText(*value);
}

void MainControlForm::SendMotionCommand(const std::string& command) {
    ReentryScope busy(busy_);
    panelCommands::SendMotionCommand(Panel(), Profile(), command);
}

void MainControlForm::ABS_Click() {
    if (SetPosition->text().isEmpty())
        SetPosition->setText("0");
    if (const auto position = PositionText())
        SendMotionCommand("X" + *position);
}

void MainControlForm::ResetPos_Click() {
    if (const auto position = PositionText())
        SendMotionCommand("PX=" + *position);
}

// Back to position 0: an absolute move to 0, or in incremental mode the move by minus the position.
void MainControlForm::Datum_Click() {
    ReentryScope busy(busy_);
    const std::string mode = fromQString(MoveMode->text());
    const numbers::WholeNumber position = numbers::toInt32(fromQString(Pos->text()));
    if (mode == "ABS") {
        SendMotionCommand("X0");
    } else if (mode == "INC" && position) {
        if (position.value <= 0)
            SendMotionCommand("X" + numbers::plainText(-static_cast<long long>(position.value)));
        else
            SendMotionCommand("X-" + fromQString(Pos->text()));
    }
    const numbers::WholeNumber now = numbers::toInt32(fromQString(Pos->text()));
    if (now && std::llabs(now.value) > kOvermove)
        platform::MsgBox("?Overmove", "");
}

// ---- terminal frame

void MainControlForm::Command1_Click() {
    ReentryScope busy(busy_);
    const std::string command = fromQString(Text2->text());
    if (LinkOpen) {
        if (command.size() > kLongestCommand) {
            // Sent, it would be refused by the link and end the link for the rest of the run.
            platform::MsgBox("Command too long: at most 64 characters.");
        } else {
            Text1->setText(toQString(SendReceive(command)));
            Sent->setText(toQString("@" + command));
        }
    }
    Text2->clear();
}

bool MainControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- outputs, parameter download

void MainControlForm::DOSet1_Click() {
    ReentryScope busy(busy_);
    panelCommands::ToggleOutput_Click(Panel(), 1);
}

void MainControlForm::DOSet2_Click() {
    ReentryScope busy(busy_);
    panelCommands::ToggleOutput_Click(Panel(), 2);
}

// Stops the main program and the motion; the window holds no settings of its own to write.
void MainControlForm::DownloadPar_Click() {
    ReentryScope busy(busy_);
    if (!LinkOpen) {
        platform::MsgBox("Communication not open!", "");
        return;
    }
    SendCommand("SR=0");
    SendCommand("ABORT");
}
