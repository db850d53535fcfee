#include "modTcl.h"

#include <optional>

#include "common/LinkFrame.h"
#include "common/ReentryScope.h"
#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace modTcl {

commLink::LinkState state;
bool EditorOpen = false;
bool Loading = false;
std::string FirmwareVersionText;

namespace {
bool exchangeUnderWay = false;

linkFrame::SerialRules MainRules() {
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(1000);
    rules.stripPrefix = false;  // stripped here, on the whole reply an auto-response line may have begun
    return rules;
}

// An auto-response line holds "$"; its reply is what follows its first "P" that is not its last
// character. Nothing when there is none: the line's text waits for the characters that follow.
std::optional<std::string> Filtered(const std::string& reply) {
    if (reply.find('$') == std::string::npos)
        return reply;
    const std::size_t p = reply.find('P');
    if (p == std::string::npos || p + 1 >= reply.size())
        return std::nullopt;
    return reply.substr(p + 1);
}

// One frame and its reply; false when the device stayed silent. Throws platform::ControlError.
bool Exchange(platform::SerialControl& port, const std::string& command, bool autoResponseOn,
              std::string& reply) {
    static const linkFrame::SerialRules rules = MainRules();
    linkFrame::WriteFrame(port, state.DeviceAddress, command);
    linkFrame::WaitAfter(rules.waits, command);
    std::string text;
    for (;;) {
        const linkFrame::Reply r = linkFrame::ReadReply(port, rules);
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
        if (!r.answered())
            return false;
        text = modVeltrunic::StripReplyPrefix(text + r.text);
        if (!autoResponseOn) {
            reply = text;
            return true;
        }
        if (auto filtered = Filtered(text)) {
            reply = *filtered;
            return true;
        }
    }
}
}  // namespace

std::string SendReceive(const std::string& command, bool autoResponseOn,
                        const std::function<void()>& showFailure) {
    ReentryScope busy(exchangeUnderWay);
    const std::string clean = commandText::RemoveControlCharacters(command);
    try {
        if (state.SerialPort == nullptr)
            throw platform::ControlError("no serial control");
        std::string reply;
        if (Exchange(*state.SerialPort, clean, autoResponseOn, reply))
            return reply;
        // With auto-response on, a silent device gets the command a second time.
        if (autoResponseOn && Exchange(*state.SerialPort, clean, autoResponseOn, reply))
            return reply;
        state.LinkOpen = false;
        if (showFailure)
            showFailure();
        return "0";
    } catch (const std::exception& e) {
        // The link is unusable; the program goes on.
        state.LinkOpen = false;
        if (showFailure)
            showFailure();
        platform::MsgBox(std::string("Communication Error! ") + e.what());
        return "0";
    }
}

std::string ChildSendReceive(const std::string& command, const std::vector<linkFrame::CommandWait>& waits) {
    if (!state.LinkOpen)
        return {};
    ReentryScope busy(exchangeUnderWay);
    const std::string clean = commandText::RemoveControlCharacters(command);
    linkFrame::SerialRules rules;
    rules.waits = waits;
    if (state.SerialPort == nullptr) {
        state.LinkOpen = false;
        platform::MsgBox("Communication Error! no serial control");
        return {};
    }
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, clean, rules);
    switch (r.status) {
        case linkFrame::ReplyStatus::Answered:
            if (!r.text.empty() || clean.rfind("SA", 0) == 0)
                return r.text;
            state.LinkOpen = false;
            platform::MsgBox("No Response!");
            return "0";
        case linkFrame::ReplyStatus::Failed:
            state.LinkOpen = false;
            platform::MsgBox("Communication Error! " + r.failure);
            return {};
        default:
            state.LinkOpen = false;
            platform::MsgBox("No Reply to Command: " + clean);
            return "0";
    }
}

bool ExchangeUnderWay() {
    return exchangeUnderWay;
}

void OpenPort() {
    if (state.LinkOpen && state.LinkType == commLink::kLinkSerial && state.SerialPort != nullptr &&
        !state.SerialPort->PortOpen())
        state.SerialPort->setPortOpen(true);
}
void ClosePort() {
    commLink::ClosePort(state);
}
void ConfigurePort() {
    commLink::ConfigurePort(state);
}

}  // namespace modTcl
