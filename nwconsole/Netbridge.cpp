#include "Netbridge.h"

#include <array>
#include <optional>

#include "common/link/ReentryScope.h"
#include "common/core/CommandText.h"
#include "nwconsole/NwValues.h"
#include "platform/Netbridge.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace Netbridge {

std::string DeviceIP;
std::string SocketPort;
std::int32_t NetHandle = -1;
commLink::LinkState state;
std::function<void()> OnLinkLost;

namespace {
bool messageOpen = false;
std::string unanswered;  // the command whose failure was reported last

void Report(const std::string& text) {
    if (messageOpen)
        return;
    ReentryScope open(messageOpen);
    platform::MsgBox(text);
}
}  // namespace

void SendReceive(const std::string& command, std::string& reply, bool report) {
    const std::string text = commandText::RemoveControlCharacters(command);
    reply.clear();
    if (text.size() >= static_cast<std::size_t>(platform::kNetBufferSize)) {
        Report("Comm Error! Command longer than 64 characters: " + commandText::Quoted(text) + ".");
        return;
    }
    if (state.PortFailed) {
        // The pause stands, so a window's 1 ms timer does not spin on a lost link.
        platform::Sleep(5);
        return;
    }
    std::array<unsigned char, platform::kNetBufferSize> out{}, in{};
    std::copy(text.begin(), text.end(), out.begin());
    const std::int32_t result =
        platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(NetHandle), out.data(), in.data());
    platform::Sleep(5);
    for (unsigned char c : in) {
        if (c == 0)
            break;
        reply += static_cast<char>(c);
    }
    if (result == platform::kNetLinkLost) {
        MarkLost(false);
        if (OnLinkLost)
            OnLinkLost();
    }
    if (!reply.empty()) {
        if (text == unanswered)
            commLink::Answered(state);
        return;
    }
    if (report)
        ReportUnanswered(text);
}

void ReportUnanswered(const std::string& command) {
    const std::string text = commandText::RemoveControlCharacters(command);
    if (!state.LossReported)
        unanswered = text;
    commLink::ReportLost(state, "Comm Error! No resposne to command: " + commandText::Quoted(text) + ".");
}

int Exchange(const std::string& command, std::string& reply) {
    SendReceive(command, reply);
    return reply.empty() ? -1 : 0;
}

commLink::ConsoleLink Link() {
    commLink::ConsoleLink link;
    link.state = &state;
    link.SendReceive = Exchange;
    link.OpenPort = [] {};
    link.ClosePort = [] {};
    return link;
}

bool OpenLink() {
    const std::optional<std::int16_t> port = nwValues::PortValue(SocketPort);
    NetHandle = port ? platform::fnNetbridgeOpen(*port, DeviceIP.c_str()) : -1;
    state.PortFailed = false;
    commLink::Answered(state);
    return NetHandle != -1;
}

void CloseLink() {
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(NetHandle));
}

bool LinkLost() {
    return state.PortFailed;
}

void MarkLost(bool reported) {
    if (!state.PortFailed && NetHandle != -1)
        CloseLink();
    state.LinkOpen = false;
    state.PortFailed = true;
    if (reported)
        state.LossReported = true;
}

}  // namespace Netbridge
