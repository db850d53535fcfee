#include "Netbridge.h"

#include <array>
#include <optional>

#include "common/ReentryScope.h"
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

namespace {
bool messageOpen = false;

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
        Report("Comm Error! Command longer than 64 characters: " + text + ".");
        return;
    }
    std::array<unsigned char, platform::kNetBufferSize> out{}, in{};
    std::copy(text.begin(), text.end(), out.begin());
    platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(NetHandle), out.data(), in.data());
    platform::Sleep(5);
    for (unsigned char c : in) {
        if (c == 0)
            break;
        reply += static_cast<char>(c);
    }
    if (reply.empty() && report)
        Report("Comm Error! No resposne to command: " + text + ".");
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
    return NetHandle != -1;
}

void CloseLink() {
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(NetHandle));
}

}  // namespace Netbridge
