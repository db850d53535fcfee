// The main window's manual commands and status-reset buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <climits>
#include <optional>
#include <tuple>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/link/ReentryScope.h"
#include "nwconsole/Form1.h"
#include "nwconsole/NwValues.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace {
std::string TextOf(const QLineEdit* box) {
    return platform::fromQString(box->text());
}
}  // namespace

// A box's text goes into a command only as a number of its field's range; otherwise the field is
// named and nothing of the click is sent.
std::optional<std::string> Form1::FieldText(const char* field, const QLineEdit* box, bool signedValue) {
    const std::string text = TextOf(box);
    // Signed fields accept -2147483648 to 2147483647, the others start at 0: "-5" passes as a
    // position but is refused as a speed.
    const std::int64_t min = signedValue ? INT32_MIN : 0;
    const auto value = commandText::FieldValue(text, min, INT32_MAX);
    if (!value) {
        platform::MsgBox(commandText::FieldRefused(field, text, min, INT32_MAX));
        return std::nullopt;
    }
    // The parsed number is written out again, so the command carries that and not the text as
    // typed.
    return numbers::plainText(*value);
}

bool Form1::ApplySpeedSettings() {
    // Two passes: all four boxes are read before the first send, so a bad Decel cannot leave the
    // device with a new HSPD and an old DEC.
    std::vector<std::string> commands;
    for (auto [word, field, box] : {std::tuple{"HSPD=", "High Speed", SetSpeed},
                                    {"LSPD=", "Low Speed", LSpeed},
                                    {"ACC=", "Accel", Accel},
                                    {"DEC=", "Decel", Decel}}) {
        const auto value = FieldText(field, box, false);
        if (!value)
            return false;
        commands.push_back(word + *value);
    }
    for (const std::string& command : commands)
        send(command);
    return true;
}

void Form1::CommandButton_Click(const CommandButton& b) {
    if (b.needsLink && !linkOpen())
        return;
    ReentryScope busy(busy_);
    std::string command = b.command;
    const std::string word = command;
    // These four commands end in the Position box: with 500 there, "X" becomes "X500" and "PX="
    // becomes "PX=500". The whole command is compared, so other rows go out unchanged.
    if (word == "X" || word == "T" || word == "PX=" || word == "EX=") {
        const auto position = FieldText("Position", SetPosition, true);
        if (!position)
            return;
        command += *position;
    }
    // Comes after the position check, so a refused position leaves the speeds unsent too, and
    // before the send, so the move runs with the new settings.
    if (b.speedsFirst && !ApplySpeedSettings())
        return;
    send(command);
}

void Form1::Command3_Click() {
    if (!linkOpen())
        return;
    ReentryScope busy(busy_);
    std::string move = "X0";
    // The mode comes from the box the MM poll fills; no query is sent here. In INC a move is
    // relative, so zero is reached by the negated position.
    if (TextOf(MM) == "INC") {
        // Back by the position shown; a position that is no number gives no move at all.
        const auto p = nwValues::ReplyValue(TextOf(Pos));
        if (!p)
            return;
        // A shown position of 1500 gives "X-1500". Widening before the negation lets -2147483648
        // be negated without overflow.
        move = "X" + std::to_string(-static_cast<long long>(*p));
    }
    if (ApplySpeedSettings())
        send(move);
}

void Form1::Command11_Click() {
    if (!linkOpen())
        return;
    ReentryScope busy(busy_);
    // Decided from the last polled status text. An unread status leaves the box empty, which
    // counts as not idle and is refused.
    if (TextOf(Stat) == "IDLE")
        send("SCV=1");
    else
        platform::MsgBox("Cannot set while running!");
}

void Form1::Command12_Click() {
    if (!linkOpen())
        return;
    ReentryScope busy(busy_);
    if (TextOf(Stat) == "IDLE")
        send("SCV=0");
    else
        platform::MsgBox("Cannot set while running!");
}

void Form1::EnableStat_Click() {
    if (!linkOpen())
        return;
    // The box shows the wanted state until the next EO reply sets it from the device.
    send(EnableStat->isChecked() ? "EO=1" : "EO=0");
}

void Form1::Command10_Click() {
    ReentryScope busy(busy_);
    const auto accel = FieldText("On-The-Fly Accel", otfacc, false);
    // The speed is read only once the acceleration has passed, so two bad boxes give one message,
    // and nothing is sent unless both are valid.
    const auto speed = accel ? FieldText("On-The-Fly Speed", SSPDX, false) : std::nullopt;
    if (!speed)
        return;
    send("ACC=" + *accel);
    send("SSPD" + *speed);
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
        return net_.ReportLinkLost();
    ReentryScope busy(busy_);
    // A lit lamp means the output is on, so the click sends 0. The lamp itself changes only with a
    // later DO reply.
    send(InPosDO->isLit() ? "DO1=0" : "DO1=1");
}

void Form1::d2_Click() {
    if (!outputsKnown_)
        return net_.ReportLinkLost();
    ReentryScope busy(busy_);
    send(AlarmDO->isLit() ? "DO2=0" : "DO2=1");
}

void Form1::ResetButton_Click(const std::string& command) {
    if (!linkOpen())
        return;
    ReentryScope busy(busy_);
    send(command);
}

void Form1::stopThreadsAndAxis() {
    // Threads go first, so a running program cannot start another move after the ABORT. Callers
    // hold busy_ around these sends.
    send("SR0=0");
    send("SR1=0");
    send("ABORT");
}
