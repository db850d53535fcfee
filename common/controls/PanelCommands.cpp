/*
 * Turns panel clicks into device commands through the callbacks of a PanelLink, and runs the
 * terminal box's own exchange directly on the serial port. Motion commands go through
 * ApplySpeedSettings, which checks the whole profile before sending any of it. The toggles read
 * the device's state with ReadSetting first and write nothing when that read fails. The one thing
 * remembered between calls, the terminal's previous command, lives in the caller's TerminalBox.
 */
#include "PanelCommands.h"

#include <QDialog>
#include <QLineEdit>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/link/LinkFrame.h"
#include "platform/SerialControl.h"
#include "platform/WidgetText.h"

using platform::fromQString;

namespace panelCommands {

namespace {
constexpr int kTerminalEmptyReads = 500;

void Send(const PanelLink& link, const std::string& command) {
    link.SendReceive(command);
}

void IfLinked(const PanelLink& link, const std::string& command) {
    if (link.LinkOpen())
        Send(link, command);
}

constexpr std::int64_t kMin32 = -2147483648LL;
constexpr std::int64_t kMax32 = 2147483647LL;

// Gives the number in a box's text, or shows why it was refused and gives nothing, so callers just
// stop.
std::optional<std::int32_t> BoxValue(const PanelLink& link, const std::string& text,
                                     const std::string& label) {
    if (const auto value = commandText::FieldValue(text, kMin32, kMax32))
        return value;
    link.Message(commandText::FieldRefused(label, text, kMin32, kMax32));
    return std::nullopt;
}
}  // namespace

bool ApplySpeedSettings(const PanelLink& link, const SpeedSettings& profile) {
    std::vector<std::int32_t> values;
    for (const SpeedSetting& s : profile) {
        const std::string text = fromQString(s.box->text());
        // An empty box is checked as its emptyText, but the box itself is not filled in until
        // every box has passed.
        const auto value = BoxValue(link, text.empty() ? s.emptyText : text, s.label);
        if (!value)
            return false;
        values.push_back(*value);
    }
    // values[i] belongs to profile[i]. An empty box with the word "HSPD=" and the empty text "0"
    // now shows "0" and sends "HSPD=0".
    for (std::size_t i = 0; i < profile.size(); ++i) {
        if (profile[i].box->text().isEmpty())
            profile[i].box->setText(platform::toQString(profile[i].emptyText));
        Send(link, profile[i].word + numbers::plainText(values[i]));
    }
    return true;
}

void SendMotionCommand(const PanelLink& link, const SpeedSettings& profile, const std::string& command) {
    if (ApplySpeedSettings(link, profile))
        Send(link, command);
}

void Datum_Click(const PanelLink& link, const SpeedSettings& profile) {
    if (!link.LinkOpen())
        return;
    // A failed exchange answers "0", which counts as absolute here, so no mode change is sent for
    // it.
    const bool incremental = link.SendReceive("MM") == "1";
    // In incremental mode "X0" would mean a move by nothing, so the mode has to change before the
    // move.
    if (incremental)
        Send(link, "ABS");
    SendMotionCommand(link, profile, "X0");
    // Sent even when a profile box was refused and no move went out, because the mode was already
    // switched above.
    if (incremental)
        Send(link, "INC");
}

void RunProg_Click(const PanelLink& link) {
    IfLinked(link, "SR=1");
}
void PauseProg_Click(const PanelLink& link) {
    IfLinked(link, "SR=2");
}
void ContProg_Click(const PanelLink& link) {
    IfLinked(link, "SR=3");
}
void StopProg_Click(const PanelLink& link) {
    if (!link.LinkOpen())
        return;
    Send(link, "SR=0");
    // Follows whatever became of the command before it; the link flag is not tested again in
    // between.
    Send(link, "ABORT");
}

void RunOnBoot_Click(const PanelLink& link, bool on) {
    Send(link, on ? "SLOAD=1" : "SLOAD=0");
    Send(link, "SLOAD");
}

void ClosePanel_Click(QDialog& panel) {
    panel.close();
}

std::optional<int> ReadSetting(const PanelLink& link, const std::string& query) {
    const std::string reply = link.SendReceive(query);
    // The flag must be tested before the reply is parsed: a failed exchange answers "0", which
    // would otherwise pass for a real setting of 0 and lead to a write.
    if (!link.LinkOpen())
        return std::nullopt;
    const numbers::WholeNumber n = numbers::toInt32(reply);
    if (!n)
        return std::nullopt;
    return n.value;
}

void ToggleOutput_Click(const PanelLink& link, int output) {
    if (!link.LinkOpen())
        return;
    const std::string word = "DO" + std::to_string(output);
    // Any value other than 0 counts as on. For output 3 a reply of "1" to "DO3" sends "DO3=0", and
    // "0" sends "DO3=1".
    if (auto v = ReadSetting(link, word))
        Send(link, word + (*v == 0 ? "=1" : "=0"));
}

void ToggleLatch_Click(const PanelLink& link) {
    if (!link.LinkOpen())
        return;
    if (auto v = ReadSetting(link, "LTS"))
        Send(link, *v == 0 ? "LT=1" : "LT=0");
}

void EnableStat_Click(const PanelLink& link, bool checked) {
    if (!link.LinkOpen())
        return;
    const auto v = ReadSetting(link, "EO");
    if (!v)
        return;
    // A reply other than 0 or 1 matches neither branch, so nothing is written.
    if (checked && *v == 0)
        Send(link, "EO=1");
    else if (!checked && *v == 1)
        Send(link, "EO=0");
}

bool SyncEnable_Click(const PanelLink& link, std::optional<int> mode, const std::string& syncPos,
                      bool sendPulseTime, bool on) {
    if (!link.LinkOpen())
        return false;
    // Checked before the first send, so a refused position cannot leave the device with a new mode
    // and the old position.
    const auto position = BoxValue(link, syncPos, "Sync Pos");
    if (!position)
        return false;
    if (mode)
        Send(link, "SYNC=" + std::to_string(*mode));
    Send(link, "SYNP=" + numbers::plainText(*position));
    if (sendPulseTime)
        Send(link, "SYNT=0");
    Send(link, on ? "SYNO" : "SYNF");
    return true;
}

// Enter is reported as taken even when nothing can be sent, so the caller does not pass it on as
// typing.
bool TerminalBox_KeyDown(TerminalBox& box, int qtKey) {
    if (qtKey == Qt::Key_F1) {
        box.SendTerminalText->setText(platform::toQString(box.PanelPreviousCommand));
        return true;
    }
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
        return false;
    const std::string command =
        commandText::RemoveControlCharacters(fromQString(box.SendTerminalText->text()));
    if (!box.LinkOpen() || command.empty())
        return true;
    const std::string address = box.Address();
    try {
        platform::SerialControl* port = box.Port();
        // Thrown so that a missing port takes the same way to PortFailed as a failing one.
        if (port == nullptr)
            throw platform::ControlError("no serial control");
        linkFrame::WriteFrame(*port, address, command);
        // Stored after the write and before the wait: a command that could not be written does not
        // replace the earlier one, while one that gets no reply can still be recalled with F1.
        box.PanelPreviousCommand = command;
        linkFrame::WaitAfter(linkFrame::StandardWaits(1000), command);
        box.SendTerminalText->clear();
        box.ReceiveTerminalText->clear();
        // A command to address "00" goes to all devices and no reply is read, so the function
        // returns before the read.
        if (address == "00") {
            box.ReceiveTerminalText->setText("BROADCAST SENT!");
            return true;
        }
        // The reply shown as it comes, the "#" prefix kept.
        linkFrame::SerialRules rules;
        rules.maxEmptyReads = kTerminalEmptyReads;
        rules.stripPrefix = false;
        const linkFrame::Reply r =
            linkFrame::ReadReply(*port, rules, [&box](char c, const std::string& soFar) {
                // soFar does not yet hold c, so it is added for display; the carriage return is
                // left out of the box.
                if (c != '\r')
                    box.ReceiveTerminalText->setText(platform::toQString(soFar + c));
                return true;
            });
        // Raised again as an exception, so that read failures and write failures reach PortFailed
        // by one path.
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
        if (r.status == linkFrame::ReplyStatus::Silent)
            box.ReceiveTerminalText->setText("NO REPLY!");
    } catch (const std::exception& e) {
        box.PortFailed(e.what());
    }
    return true;
}

}  // namespace panelCommands
