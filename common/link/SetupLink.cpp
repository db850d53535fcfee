#include "SetupLink.h"

#include "common/link/LinkState.h"
#include "common/core/CommandText.h"
#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace setupLink {

bool Exchange(const commLink::ConsoleLink& link, const std::string& command, std::string& reply) {
    if (!link.link().Open()) {
        platform::MsgBox("Communication Error!");
        return false;
    }
    if (link.SendReceive(command, reply) >= 0 && link.link().Open())
        return true;
    // Lost on the way: one message per lost link, the exchange's own when it showed one.
    link.link().ExchangeFailed();
    link.link().ReportLost("Communication Error!");
    return false;
}

bool Exchange(const commLink::ConsoleLink& link, const std::string& command) {
    std::string reply;
    return Exchange(link, command, reply);
}

bool OkReply(const std::string& reply) {
    return reply == "OK";
}

bool Write(const commLink::ConsoleLink& link, const std::string& command) {
    std::string reply;
    if (!Exchange(link, command, reply))
        return false;
    if (OkReply(reply))
        return true;
    platform::MsgBox(RefusedMessage(command, reply));
    return false;
}

std::string RefusedMessage(const std::string& command, const std::string& reply) {
    return "The device refused \"" + commandText::Quoted(command) + "\": \"" + commandText::Quoted(reply) +
           "\". Nothing more was sent.";
}

bool TakeLinkForUpload(const commLink::ConsoleLink& link, const std::string& unusable) {
    commLink::LinkState& state = link.link();
    // Only a link that a failure made unusable is taken again; one never linked stays as it is.
    const bool lostByFailure = state.LossReported() || state.PortClosedByFailure();
    if (state.Open() && !state.PortClosedByFailure()) {
        SayNextLoss(link);
        return true;
    }
    if (lostByFailure && link.NewStartByUser())
        return true;
    if (unusable.empty())
        return false;
    // A link a failure left unusable gives its one message; a link never linked says so at each click.
    if (lostByFailure)
        state.ReportLost(unusable);
    else
        platform::MsgBox(unusable);
    return false;
}

void SayNextLoss(const commLink::ConsoleLink& link) {
    commLink::LinkState& state = link.link();
    if (state.Open() && !state.PortClosedByFailure() && state.LossReported())
        state.Answered();
}

void OpenPort(const commLink::ConsoleLink& link) {
    try {
        link.OpenPort();
    } catch (const platform::ControlError& e) {
        link.link().PortFailed(e.what());
    }
}

void ReleasePort(const commLink::ConsoleLink& link) {
    link.link().ReleasePort();
}

}  // namespace setupLink
