/*
 * Carries a child window's serial traffic on two kinds of record: LinkFields, whose ComStatus
 * tells whether commands may go out, and LinkState objects, which track a failed port and how a
 * loss is reported. SendReceive does one exchange and updates both; PollSendReceive first tries to
 * reopen a failed port, then calls it with the rules of a poll.
 */
#include "tcsconsole/ChildLink.h"

#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace tcsChild {

void OpenPort(platform::SerialControl& port, LinkFields& fields) {
    std::string failure;
    if (!TakeBackPort(port, fields, failure))
        platform::MsgBox(failure);
}

bool TakeBackPort(platform::SerialControl& port, LinkFields& fields, std::string& failure) {
    // With no port in use there is nothing to take back, which counts as success, so OpenPort
    // shows no message.
    if (!fields.ComPortStatus)
        return true;
    try {
        commLink::SetUpPort(port, fields.ComPortNumber, fields.Baudrate);
        return true;
    } catch (const platform::ControlError& e) {
        // Clearing this makes later exchanges with needsLink return before anything is written.
        fields.ComStatus = false;
        failure = std::string("Communication Error! ") + e.what();
        return false;
    }
}

void ClosePort(platform::SerialControl& port, const LinkFields& fields) {
    if (!fields.ComPortStatus || !port.PortOpen())
        return;
    try {
        port.setPortOpen(false);
    } catch (const platform::ControlError&) {
    }
}

void LinkAtLoad(commLink::LinkState& link, platform::SerialControl& port, const LinkFields& fields) {
    link.SetLinkType(commLink::kLinkSerial);
    // The starting state follows ComPortStatus, not ComStatus.
    if (fields.ComPortStatus)
        link.Linked();
    else
        link.Unlinked();
    link.DeviceAddress = fields.ComAddress;
    link.SerialPortNumber = fields.ComPortNumber;
    link.SerialBaud = fields.Baudrate;
    link.SerialPort = &port;
}

ExchangeRules StandardRules(commLink::LinkState* ownPort, commLink::LinkState* lossLink) {
    ExchangeRules rules{linkFrame::StandardWaits(1000), true, true};
    rules.ownPort = ownPort;
    rules.lossLink = lossLink;
    return rules;
}

std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        const ExchangeRules& exchange, Outcome* outcome) {
    Outcome dummy;
    Outcome& result = outcome ? *outcome : dummy;
    // An empty return has three causes: nothing sent, a failed port, or an empty answer to an "SA"
    // command. The outcome tells them apart, so it is set before the first return.
    result = Outcome::NotSent;
    if ((exchange.needsLink && !fields.ComStatus) ||
        (exchange.ownPort && exchange.ownPort->PortClosedByFailure()))
        return "";
    const std::string clean = commandText::RemoveControlCharacters(command);
    auto show = [&](const std::string& text) {
        if (!exchange.report)
            return;
        if (exchange.lossLink == nullptr) {
            platform::MsgBox(text);
        } else if (exchange.reportOnce) {
            exchange.lossLink->ReportLost(text, clean);
        } else {
            // Recorded before the box opens, so code that runs while it is up already finds the
            // loss noted.
            exchange.lossLink->LossShown();
            platform::MsgBox(text);
        }
    };
    linkFrame::SerialRules rules;
    rules.waits = exchange.waits;
    // The flag is passed by pointer, so an unsettled line is remembered from one exchange to the
    // next.
    if (exchange.ownPort)
        rules.unsettled = &exchange.ownPort->LineUnsettled;
    const linkFrame::Reply r = linkFrame::SerialExchange(port, fields.ComAddress, clean, rules);
    // Set ahead of the checks so that each loss below returns with it; only a valid answer
    // replaces it.
    result = Outcome::Failed;
    if (r.status == linkFrame::ReplyStatus::Failed) {
        if (exchange.ownPort)
            exchange.ownPort->PortLost();
        fields.ComStatus = false;
        show("Communication Error! " + r.failure);
        return "";
    }
    if (r.status != linkFrame::ReplyStatus::Answered) {
        fields.ComStatus = false;
        show("No Reply to Command: " + commandText::Quoted(clean));
        return "0";
    }
    // The test matches the start of the command only: "SA1" may have an empty reply, "XSA" may
    // not.
    if (r.text.empty() && clean.rfind("SA", 0) != 0) {
        fields.ComStatus = false;
        show("No Response!");
        return "0";
    }
    result = Outcome::Answered;
    if (exchange.lossLink && exchange.reportOnce)
        exchange.lossLink->CommandAnswered(clean);
    else if (exchange.lossLink)
        exchange.lossLink->Answered();
    return r.text;
}

std::string PollSendReceive(platform::SerialControl& port, LinkFields& fields, commLink::LinkState& ownPort,
                            commLink::LinkState& lossLink, const std::string& command, bool needsLink,
                            Outcome& outcome) {
    if (fields.ComPortStatus && ownPort.ReopenFailedPort()) {
        // Both records must be usable again before the call below, or a query with needsLink would
        // return unsent.
        ownPort.Linked();  // as at the load: the window's port is open
        fields.ComStatus = true;
    }
    ExchangeRules rules{{}, needsLink, true};
    rules.ownPort = &ownPort;
    rules.lossLink = &lossLink;
    rules.reportOnce = true;
    return SendReceive(port, fields, command, rules, &outcome);
}

std::string CommandLineAddress(const std::string& box) {
    // The number is rewritten as plain digits and padded to two: "7" gives "07", "123" stays as it
    // is.
    const std::string digits = numbers::plainText(numbers::requireInt16(box));
    return digits.size() < 2 ? "0" + digits : digits;
}

// Returns after the command's wait without reading a reply, and catches no failure itself.
void WriteCommandLine(platform::SerialControl& port, const std::string& address, const std::string& command) {
    linkFrame::WriteFrame(port, address, command);
    linkFrame::WaitAfter(linkFrame::StandardWaits(1000), command);
}

}  // namespace tcsChild
