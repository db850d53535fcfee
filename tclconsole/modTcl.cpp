#include "modTcl.h"

#include <optional>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/link/LinkFrame.h"
#include "common/link/ReentryScope.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace modTcl {

namespace {

const linkFrame::SerialRules& MainRules() {
    static const linkFrame::SerialRules rules = [] {
        linkFrame::SerialRules r;
        r.waits = linkFrame::StandardWaits(1000);
        r.stripPrefix = false;  // stripped here, on the whole reply an auto-response line may have begun
        return r;
    }();
    return rules;
}

}  // namespace

bool IsAutoResponseLine(const std::string& line) {
    const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    if (line.size() < 4 || line[0] != '$' || !digit(1) || !digit(2))
        return false;
    const std::string rest = line.substr(3);
    if (rest == "STOP")
        return true;
    const std::size_t from = rest.size() > 1 && rest[1] == '-' ? 2 : 1;
    return rest[0] == 'P' && rest.size() > from &&
           rest.find_first_not_of("0123456789", from) == std::string::npos;
}

namespace {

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
bool Exchange(platform::SerialControl& port, const std::string& address, const std::string& command,
              bool autoResponseOn, std::string& reply) {
    const linkFrame::SerialRules& rules = MainRules();
    linkFrame::WriteFrame(port, address, command);
    linkFrame::WaitAfter(rules.waits, command);
    std::string text;
    for (;;) {
        const linkFrame::Reply r = linkFrame::ReadReply(port, rules);
        if (r.status == linkFrame::ReplyStatus::Failed)
            throw platform::ControlError(r.failure);
        if (!r.answered())
            return false;
        // A motion's end reported in front of the reply is no part of it: the reply follows.
        if (autoResponseOn && text.empty() && IsAutoResponseLine(r.text))
            continue;
        text = bitHelpers::StripReplyPrefix(text + r.text);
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

namespace {

enum class Attempt { Answered, Silent, PortFailed };

// One exchange of the main window and its reply; `failure` describes a failed port. A port that a failure
// closed counts as failed, already reported.
Attempt MainExchange(MainLink& link, const std::string& clean, bool autoResponseOn, std::string& reply,
                     std::string& failure) {
    commLink::LinkState& state = link.state;
    if (state.PortClosedByFailure())
        return Attempt::Silent;  // reported when it failed; the poll opens it again
    try {
        if (state.SerialPort == nullptr)
            throw platform::ControlError("no serial control");
        bool drained = false;
        if (!linkFrame::SettleLine(*state.SerialPort, MainRules(), state.LineUnsettled, failure, &drained))
            throw platform::ControlError(failure);
        const auto exchange = [&] {
            return Exchange(*state.SerialPort, state.DeviceAddress, clean, autoResponseOn, reply);
        };
        // With auto-response on, a silent device gets the command a second time.
        if (exchange() || (autoResponseOn && exchange())) {
            if (!linkFrame::SettleAfterReply(*state.SerialPort, MainRules(), drained, failure))
                throw platform::ControlError(failure);
            state.CommandAnswered(clean);
            return Attempt::Answered;
        }
        return Attempt::Silent;
    } catch (const std::exception& e) {
        failure = e.what();
        return Attempt::PortFailed;
    }
}

// A failed exchange: the link unusable, the window's failure display, and a failed port closed (the
// program goes on).
std::string Failed(MainLink& link, Attempt attempt, const std::string& failure,
                   const std::function<void()>& showFailure) {
    commLink::LinkState& state = link.state;
    state.LineUnsettled = true;
    state.ExchangeFailed();
    state.PollFailed();  // the poll probes once a second until a tick is answered
    if (showFailure)
        showFailure();
    if (attempt == Attempt::PortFailed)
        LosePort(link, failure);
    return "0";
}

}  // namespace

std::string SendReceive(MainLink& link, const std::string& command, bool autoResponseOn,
                        const std::function<void()>& showFailure) {
    ReentryScope busy(link.exchangeUnderWay);
    std::string reply, failure;
    const Attempt attempt =
        MainExchange(link, commandText::RemoveControlCharacters(command), autoResponseOn, reply, failure);
    if (attempt == Attempt::Answered)
        return reply;
    return Failed(link, attempt, failure, showFailure);
}

bool PollQuery(MainLink& link, const std::string& command, bool autoResponseOn, std::string& reply,
               const std::function<void()>& showFailure) {
    ReentryScope busy(link.exchangeUnderWay);
    std::string failure;
    const Attempt attempt =
        MainExchange(link, commandText::RemoveControlCharacters(command), autoResponseOn, reply, failure);
    if (attempt == Attempt::Answered)
        return true;
    if (attempt == Attempt::Silent && !link.state.PortClosedByFailure()) {
        // A device that answers late may still owe this reply and queue the next frames behind it:
        // the link is unusable until the device is identified again, which the poll does at once.
        link.state.LineUnsettled = true;
        link.state.ExchangeFailed();
        reply = "0";
        return false;
    }
    reply = Failed(link, attempt, failure, showFailure);
    return false;
}

void SettleBeforeNextFrame(MainLink& link) {
    link.state.LineUnsettled = true;
}

void LosePort(MainLink& link, const std::string& description) {
    link.state.LineUnsettled = false;  // a port opened again starts with an empty input
    link.state.PortFailed(description);
}

std::string ChildSendReceive(commLink::LinkState& state, const std::string& command,
                             const std::vector<linkFrame::CommandWait>& waits, bool retryUnlinked) {
    // A polling window asks a lost device again only when a probe is due, at most once a second.
    if (state.PortClosedByFailure() || (!state.Open() && !(retryUnlinked && state.ProbeDue())))
        return {};
    const std::string clean = commandText::RemoveControlCharacters(command);
    linkFrame::SerialRules rules;
    rules.waits = waits;
    rules.unsettled = &state.LineUnsettled;
    if (state.SerialPort == nullptr) {
        state.PortFailed("no serial control");
        return {};
    }
    const linkFrame::Reply r =
        linkFrame::SerialExchange(*state.SerialPort, state.DeviceAddress, clean, rules);
    // One message per lost link: a window polling on after it sends nothing more.
    const auto lost = [&state, &clean](const std::string& message) {
        state.ExchangeFailed();
        state.PollFailed();
        state.ReportLost(message, clean);
        return std::string("0");
    };
    switch (r.status) {
        case linkFrame::ReplyStatus::Answered:
            if (!r.text.empty() || clean.rfind("SA", 0) == 0) {
                state.DeviceIdentified();  // a window asking again after a loss: the device is back
                state.CommandAnswered(clean);
                return r.text;
            }
            return lost("No Response!");
        case linkFrame::ReplyStatus::Failed:
            state.PortFailed(r.failure);
            return {};
        default:
            return lost("No Reply to Command: " + commandText::Quoted(clean));
    }
}

void OpenPort(commLink::LinkState& state) {
    if (state.Open() && state.Transport().windowsSharePort && state.SerialPort != nullptr &&
        !state.SerialPort->PortOpen())
        state.SerialPort->setPortOpen(true);
}

}  // namespace modTcl
