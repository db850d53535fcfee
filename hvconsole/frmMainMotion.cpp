// The main window's motion commands: the move profile, the motion buttons, move mode, position and
// encoder counters, on-the-fly target and speed, S-curve and the demo.
#include <QPushButton>
#include <array>

#include "common/controls/MotionButtons.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

using motionButtons::Direction;
using platform::fromQString;

namespace {
// The range of a signed 32-bit number, used both for the check of a typed number and for the
// limits named in the message that refuses it.
constexpr std::int64_t kFieldMin = INT32_MIN;
constexpr std::int64_t kFieldMax = INT32_MAX;

// A reply that refuses a setting. No reply at all means nothing went out (a closed serial link), and
// nothing is reported.
bool Refused(const std::string& reply) {
    // Only the exact text "OK" counts as accepted; any other text that is not empty is a refusal.
    return !reply.empty() && reply != "OK";
}
}  // namespace

// Needs the buttons of BuildLayout, whose pointers are copied into the table. Run it once: a
// second run would connect each handler again, and one click would send its command twice.
void frmMain::ConnectMotionControls() {
    // The count has to match the entries; a larger one would leave a null button at the end for
    // connect.
    const std::array<std::pair<QPushButton*, void (frmMain::*)()>, 30> handlers = {{
        {Command13, &frmMain::Command13_Click},
        {Command6, &frmMain::Command6_Click},
        {Command14, &frmMain::Command14_Click},
        {Command19, &frmMain::Command19_Click},
        {Command15, &frmMain::Command15_Click},
        {Command16, &frmMain::Command16_Click},
        {Command17, &frmMain::Command17_Click},
        {Command18, &frmMain::Command18_Click},
        {Command20, &frmMain::Command20_Click},
        {Command21, &frmMain::Command21_Click},
        {Command42, &frmMain::Command42_Click},
        {Command41, &frmMain::Command41_Click},
        {HLP, &frmMain::HLP_Click},
        {HLM, &frmMain::HLM_Click},
        {Command5, &frmMain::Command5_Click},
        {Command3, &frmMain::Command3_Click},
        {Command2, &frmMain::Command2_Click},
        {Command1, &frmMain::Command1_Click},
        {Command39, &frmMain::Command39_Click},
        {Command40, &frmMain::Command40_Click},
        {ResetPos, &frmMain::ResetPos_Click},
        {Re, &frmMain::Re_Click},
        {Command30, &frmMain::Command30_Click},
        {Command10, &frmMain::Command10_Click},
        {Command9, &frmMain::Command9_Click},
        {Command11, &frmMain::Command11_Click},
        {Command12, &frmMain::Command12_Click},
        {Command4, &frmMain::Command4_Click},
        {Command7, &frmMain::Command7_Click},
        {Help, &frmMain::Help_Click},
    }};
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
}

// The three callbacks are, in order: send a command with the speed profile ahead of it, send a
// command alone, and test the link. They hold this window's pointer, so the returned link must not
// outlive the window.
motionButtons::ConsoleLink frmMain::MotionLink() {
    return {[this](const std::string& command) { SendMotionCommand(command); },
            [this](const std::string& command) { SendCommand(command); }, [this] { return LinkUsable(); }};
}

// Drops the reply, so a handler that has to react to a refusal calls CheckedExchange itself, as
// Command30_Click does.
void frmMain::SendCommand(const std::string& command) {
    std::string reply;
    CheckedExchange(command, reply);
}

// No value means the user has already seen the message, so callers just return. It takes text
// instead of a box so that combo entries can be checked too.
std::optional<std::int32_t> frmMain::BoxNumber(const std::string& text, const char* label, bool emptyIsZero) {
    if (emptyIsZero && text.empty())
        return 0;
    constexpr std::int64_t kMin = -2147483648LL, kMax = 2147483647LL;
    if (const auto value = commandText::FieldValue(text, kMin, kMax))
        return value;
    Message(commandText::FieldRefused(label, text, kMin, kMax));
    return std::nullopt;
}

// Returns false when a box was refused or an exchange failed, and the motion command is then not
// sent. With the link closed it returns true without reading the boxes.
bool frmMain::ApplySpeedSettings() {
    if (!state.Open())
        return true;
    ReentryScope busy(busy_);
    struct ProfileBox {
        QLineEdit* box;
        const char* label;
        const char* word;
    };
    const std::array<ProfileBox, 4> profile = {{{SetSpeed, "High Speed", "HSPD="},
                                                {LSpeed, "Low Speed", "LSPD="},
                                                {Accel, "Accel", "ACC="},
                                                {Decel, "Decel", "DEC="}}};
    // Every box is checked before the first setting goes out, so a bad box never leaves half a profile.
    std::array<std::int32_t, 4> values{};
    for (size_t i = 0; i < profile.size(); ++i) {
        const std::string text = fromQString(profile[i].box->text());
        if (Unread(profile[i].box)) {  // a setting never read is not written back as 0
            Message(commandText::FieldRefused(profile[i].label, text, kFieldMin, kFieldMax));
            return false;
        }
        // The true makes an empty box count as 0, while text that is no number stops the whole
        // profile.
        const auto value = BoxNumber(text, profile[i].label, true);
        if (!value)
            return false;
        values[i] = *value;
    }
    // Boxes with 1000, 300, 300 and nothing send HSPD=1000, LSPD=300, ACC=300 and DEC=0, and the
    // empty Decel box then shows 0, the value sent.
    for (size_t i = 0; i < profile.size(); ++i) {
        if (profile[i].box->text().isEmpty())
            profile[i].box->setText("0");
        std::string reply;
        // A failed exchange ends the loop; settings sent before it stay as written.
        if (!CheckedExchange(profile[i].word + numbers::plainText(values[i]), reply))
            return false;
    }
    return true;
}

void frmMain::SendMotionCommand(const std::string& command) {
    // Held from the first profile setting to the end of the motion command. ApplySpeedSettings
    // takes its own scope inside this one, and Command3_Click one around it, so the scopes have to
    // nest.
    ReentryScope busy(busy_);
    if (!ApplySpeedSettings())
        return;
    SendCommand(command);
}

// From here to HLM_Click the handlers only choose an action and, where it has one, a direction;
// the shared motionButtons code sends the commands through MotionLink.
void frmMain::Command13_Click() {
    motionButtons::Jog_Click(MotionLink(), Direction::Plus);
}
void frmMain::Command6_Click() {
    motionButtons::Jog_Click(MotionLink(), Direction::Minus);
}
void frmMain::Command14_Click() {
    motionButtons::Home_Click(MotionLink(), Direction::Plus);
}
void frmMain::Command19_Click() {
    motionButtons::Home_Click(MotionLink(), Direction::Minus);
}
void frmMain::Command15_Click() {
    motionButtons::Stop_Click(MotionLink());
}
void frmMain::Command16_Click() {
    motionButtons::Abort_Click(MotionLink());
}
void frmMain::Command17_Click() {
    motionButtons::IndexHome_Click(MotionLink(), Direction::Plus);
}
void frmMain::Command18_Click() {
    motionButtons::IndexHome_Click(MotionLink(), Direction::Minus);
}
void frmMain::Command20_Click() {
    motionButtons::Index_Click(MotionLink(), Direction::Plus);
}
void frmMain::Command21_Click() {
    motionButtons::Index_Click(MotionLink(), Direction::Minus);
}
void frmMain::Command42_Click() {
    motionButtons::LimitHome_Click(MotionLink(), Direction::Plus);
}
void frmMain::Command41_Click() {
    motionButtons::LimitHome_Click(MotionLink(), Direction::Minus);
}
void frmMain::HLP_Click() {
    motionButtons::HomeViaLimit_Click(MotionLink(), Direction::Plus);
}
void frmMain::HLM_Click() {
    motionButtons::HomeViaLimit_Click(MotionLink(), Direction::Minus);
}
void frmMain::Help_Click() {
    motionButtons::About_Click([this] { return state.Open(); }, [this] { ShowAboutInfo(); });
}

// Unlike BoxNumber with emptyIsZero, this makes no exception for an empty box: whatever text is
// there goes to FieldValue, and a refusal is shown under the given field name.
std::optional<std::int32_t> frmMain::FieldNumber(const QLineEdit* box, const char* field) {
    const std::string text = fromQString(box->text());
    const auto value = commandText::FieldValue(text, kFieldMin, kFieldMax);
    if (!value)
        Message(commandText::FieldRefused(field, text, kFieldMin, kFieldMax));
    return value;
}

// Position and speed texts go out only as numbers: a text never frames a second command.
void frmMain::Command5_Click() {
    // A box with -500 sends X-500, after the speed profile.
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendMotionCommand("X" + numbers::plainText(*position));
}

// DATUM moves to position 0 as an absolute move, also while the device is in incremental mode.
void frmMain::Command3_Click() {
    ReentryScope busy(busy_);
    std::string reply;
    // The mode comes from the display, not from a fresh query. Any text other than "INC" leaves
    // the mode alone and sends just X0.
    const bool switched = fromQString(MM->text()) == "INC";
    if (switched)
        SendReceive("ABS", reply);
    SendMotionCommand("X0");
    // Also reached when SendMotionCommand stopped at a bad profile box, so the device does not
    // stay in absolute mode.
    if (switched)
        SendReceive("INC", reply);
}

void frmMain::Command2_Click() {
    SendCommand("ABS");
}
void frmMain::Command1_Click() {
    SendCommand("INC");
}

void frmMain::Command39_Click() {
    // Tested before the box is read, so without a link no message about the number appears.
    if (!LinkUsable())
        return;
    // This sets the counter and moves nothing, so it goes out without the speed profile.
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendCommand("PX=" + numbers::plainText(*position));
}

void frmMain::Command40_Click() {
    if (!LinkUsable())
        return;
    if (const auto position = FieldNumber(SetPosition, "Position"))
        SendCommand("EX=" + numbers::plainText(*position));
}

void frmMain::ResetPos_Click() {
    SendCommand("PX=0");
}
void frmMain::Re_Click() {
    SendCommand("EX=0");
}

// A new target for the move under way.
void frmMain::Command30_Click() {
    if (!LinkUsable())
        return;
    ReentryScope busy(busy_);
    const auto target = FieldNumber(SetPosition, "Position");
    if (!target)
        return;
    std::string reply;
    // Exchanges directly, not through SendCommand, because the reply is needed for the test below.
    // A target of 2500 goes out as T2500.
    if (!CheckedExchange("T" + numbers::plainText(*target), reply))
        return;
    if (Refused(reply))
        Message("Error! " + reply);
}

// On-the-fly speed change: the acceleration as a number, then the new speed as typed.
void frmMain::Command10_Click() {
    ReentryScope busy(busy_);
    const std::string accelText = fromQString(otfacc->text());
    // An empty acceleration counts as 0, but the speed below gets no such exception.
    const auto accel = BoxNumber(accelText, "On-the-fly Accel", true);
    if (!accel)
        return;
    // Both boxes are checked before the first command.
    const auto speed = FieldNumber(SSPDX, "Speed");
    if (!speed)
        return;
    // Filled in only after both boxes passed, so a refused speed leaves the acceleration box as it
    // was.
    if (accelText.empty())
        otfacc->setText("0");
    std::string reply;
    // Acceleration goes first, so it is set before the speed change that uses it. With 500 and
    // 2000 the commands are ACC=500 and SSPD2000, the second without an equals sign.
    if (!CheckedExchange("ACC=" + numbers::plainText(*accel), reply))
        return;
    if (!CheckedExchange("SSPD" + numbers::plainText(*speed), reply))
        return;
    if (Refused(reply))
        Message("Error Setting Speed! " + reply);
}

void frmMain::Command9_Click() {
    if (LinkUsable())
        SendCommand("SSPDM=" + fromQString(SspdModeBox->currentText()));
}

// The acceleration profile changes only while the motor stands still.
void frmMain::SetScurve(const char* command) {
    ReentryScope busy(busy_);
    // Goes by the status display. Any text but "IDLE" is taken as running, also an empty display
    // before the first status is shown.
    if (fromQString(Stat->text()) != "IDLE") {
        Message("Cannot set while running!");
        return;
    }
    std::string reply;
    if (!CheckedExchange(command, reply))
        return;
    if (Refused(reply))
        Message("Error Setting Scurve!");
}

void frmMain::Command11_Click() {
    SetScurve("SCV=1");
}
void frmMain::Command12_Click() {
    SetScurve("SCV=0");
}

// The demo moves themselves run on idle status ticks.
void frmMain::Command4_Click() {
    // Sends nothing and starts no move at once; it only sets the flag.
    DemoOn = true;
}
void frmMain::Command7_Click() {
    DemoOn = false;
}
