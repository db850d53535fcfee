#include "Netbridge.h"

#include <array>
#include <optional>

#include "common/core/CommandText.h"
#include "common/link/ReentryScope.h"
#include "nwconsole/NwValues.h"
#include "platform/Netbridge.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace Netbridge {

void EthernetLink::Report(const std::string& text) {
    if (messageOpen_)
        return;
    ReentryScope open(messageOpen_);
    platform::MsgBox(text);
}

void EthernetLink::SendReceive(const std::string& command, std::string& reply, bool report) {
    const std::string text = commandText::RemoveControlCharacters(command);
    reply.clear();
    if (text.size() >= static_cast<std::size_t>(platform::kNetBufferSize)) {
        Report("Comm Error! Command longer than 64 characters: " + commandText::Quoted(text) + ".");
        return;
    }
    if (state.PortClosedByFailure()) {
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
    reply = commandText::WithoutLineEnds(reply);
    if (!reply.empty()) {
        state.CommandAnswered(text);
        return;
    }
    if (report)
        ReportUnanswered(text);
}

void EthernetLink::ReportUnanswered(const std::string& command) {
    const std::string text = commandText::RemoveControlCharacters(command);
    state.ReportLost("Comm Error! No resposne to command: " + commandText::Quoted(text) + ".", text);
}

int EthernetLink::Exchange(const std::string& command, std::string& reply) {
    SendReceive(command, reply);
    return reply.empty() ? -1 : 0;
}

commLink::ConsoleLink EthernetLink::Link() {
    // No port to hand over: the Ethernet link stays open under the child windows.
    return commLink::MakeConsoleLink(
        state, [this](const std::string& command, std::string& reply) { return Exchange(command, reply); },
        {}, {});
}

bool EthernetLink::OpenLink() {
    const std::optional<std::int16_t> port = nwValues::PortValue(SocketPort);
    NetHandle = port ? platform::fnNetbridgeOpen(*port, DeviceIP.c_str()) : -1;
    state.PortReopened();
    state.Answered();
    return NetHandle != -1;
}

void EthernetLink::CloseLink() {
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(NetHandle));
}

bool EthernetLink::LinkLost() const {
    return state.PortClosedByFailure();
}

void EthernetLink::MarkLost(bool reported) {
    if (!state.PortClosedByFailure() && NetHandle != -1)
        CloseLink();
    state.PortLost();
    if (reported)
        state.LossShown();
}

}  // namespace Netbridge
