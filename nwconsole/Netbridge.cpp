/*
 * Carries the console's commands over one library handle and turns a failed exchange into a lost
 * link. SendReceive refuses what it cannot send, passes the rest to exchange, and on the library's
 * link-lost result calls MarkLost, which closes the handle and runs OnLinkLost. From then on sends
 * stop early until OpenLink or TakeBack connects again. TakeBack goes through the link state,
 * whose ReopenOwnPort calls back into reconnect.
 */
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

// Check starts as Silent, so an empty answer to either query returns that; ver stays filled when
// only "ID" went unanswered. A refused "VER" ends the check before "ID" is asked.
PeerIdentity CheckPeer(const std::string& where, const std::function<std::string(const std::string&)>& ask) {
    PeerIdentity peer;
    peer.ver = ask("VER");
    if (peer.ver.empty())
        return peer;
    if (!nwValues::IsFirmwareReply(peer.ver)) {
        peer.check = PeerIdentity::Check::Refused;
        peer.refusal = nwValues::PeerRefused(where, "VER", peer.ver, std::nullopt);
        return peer;
    }
    peer.id = ask("ID");
    if (peer.id.empty())
        return peer;
    if (const auto model = nwValues::OtherModel(peer.id)) {
        peer.check = PeerIdentity::Check::Refused;
        peer.refusal = nwValues::PeerRefused(where, "ID", peer.id, model);
        return peer;
    }
    peer.check = PeerIdentity::Check::Device;
    return peer;
}

EthernetLink::EthernetLink() {
    state.ReopenOwnPort = [this] { return reconnect(); };
}

void EthernetLink::Report(const std::string& text) {
    // A report that arrives while a box is open is dropped, so repeated failures cannot stack
    // boxes.
    if (messageOpen_)
        return;
    ReentryScope open(messageOpen_);
    platform::MsgBox(text);
}

// The copy has no bound of its own: text must be shorter than the buffer, which also leaves the
// zero byte that ends it. SendReceive checks this, and reconnect sends only the short identity
// queries.
std::int32_t EthernetLink::exchange(const std::string& text, std::string& reply) {
    std::array<unsigned char, platform::kNetBufferSize> out{}, in{};
    std::copy(text.begin(), text.end(), out.begin());
    const std::int32_t result =
        platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(NetHandle), out.data(), in.data());
    platform::Sleep(5);
    reply.clear();
    for (unsigned char c : in) {
        if (c == 0)
            break;
        reply += static_cast<char>(c);
    }
    reply = commandText::WithoutLineEnds(reply);
    return result;
}

void EthernetLink::SendReceive(const std::string& command, std::string& reply, bool report) {
    const std::string text = commandText::RemoveControlCharacters(command);
    reply.clear();
    // Equality is refused too, because one byte must stay zero: 64 characters fit the 65-byte
    // buffer, 65 do not.
    if (text.size() >= static_cast<std::size_t>(platform::kNetBufferSize)) {
        Report("Comm Error! Command longer than 64 characters: " + commandText::Quoted(text) + ".");
        return;
    }
    if (state.PortClosedByFailure()) {
        // The pause stands, so a window's 1 ms timer does not spin on a lost link.
        platform::Sleep(5);
        if (report)
            ReportLinkLost();
        return;
    }
    // Marked before anything is reported, so ReportUnanswered below finds the link lost and names
    // the link instead of the command.
    if (exchange(text, reply) == platform::kNetLinkLost)
        MarkLost(false);
    if (!reply.empty()) {
        state.CommandAnswered(text);
        return;
    }
    if (report)
        ReportUnanswered(text);
}

void EthernetLink::ReportUnanswered(const std::string& command) {
    if (LinkLost())
        return ReportLinkLost();
    // Cleaned as in SendReceive, so this text matches the one CommandAnswered is given when the
    // command is answered later.
    const std::string text = commandText::RemoveControlCharacters(command);
    state.ReportLost("Comm Error! No resposne to command: " + commandText::Quoted(text) + ".", text);
}

void EthernetLink::ReportLinkLost() {
    if (LinkLost())
        state.ReportLost("Comm Error! The link to " + Where() + " was lost.");
}

int EthernetLink::Exchange(const std::string& command, std::string& reply) {
    SendReceive(command, reply);
    return reply.empty() ? -1 : 0;
}

commLink::ConsoleLink EthernetLink::Link() {
    // No port to hand over: the Ethernet link stays open under the child windows.
    return commLink::MakeConsoleLink(
               state, [this](const std::string& command, std::string& reply) { return Exchange(command, reply); },
               {}, {})
        .WithProbe([this](std::optional<usbDevices::ProbeWaits>&) { return TakeBack(); });
}

bool EthernetLink::TakeBack() {
    if (!state.PortClosedByFailure())
        return state.Open();
    if (!state.ReopenFailedPort())
        return false;
    state.DeviceIdentified();
    return true;
}

bool EthernetLink::connect(int waitMs) {
    state.SocketPeer = Where();
    const std::optional<std::int16_t> port = nwValues::PortValue(SocketPort);
    // A port text that does not parse counts as a failed open, without a library call.
    NetHandle = port ? platform::fnNetbridgeOpen(*port, DeviceIP.c_str(), waitMs) : -1;
    return NetHandle != -1;
}

bool EthernetLink::reconnect() {
    if (!connect(kReconnectWaitMs))
        return false;
    // Uses exchange directly: SendReceive sends nothing on a link marked lost, and it would report
    // a failure that must stay quiet here.
    const PeerIdentity peer = CheckPeer(Where(), [this](const std::string& command) {
        std::string reply;
        exchange(command, reply);
        return reply;
    });
    // A silent peer is closed like a refused one; only a completed check keeps the new handle.
    if (peer.check != PeerIdentity::Check::Device) {
        CloseLink();
        return false;
    }
    if (OnTakenBack)
        OnTakenBack(peer);
    return true;
}

bool EthernetLink::OpenLink() {
    const bool opened = connect(platform::kNetConnectTimeoutMs);
    state.PortReopened();
    state.Answered();
    return opened;
}

void EthernetLink::CloseLink() {
    platform::fnNetbridgeClose(static_cast<std::uint32_t>(NetHandle));
}

bool EthernetLink::LinkLost() const {
    return state.PortClosedByFailure();
}

void EthernetLink::MarkLost(bool reported) {
    // Only the first mark closes the handle; a repeated one, or a failed open's -1, has nothing to
    // close.
    if (!state.PortClosedByFailure() && NetHandle != -1)
        CloseLink();
    // The state changes before OnLinkLost runs, so the callback already sees the link as lost.
    state.PortLost();
    if (reported)
        state.LossShown();
    if (OnLinkLost)
        OnLinkLost();
}

}  // namespace Netbridge
