#include "tcsconsole/ChildLink.h"

#include "common/LinkFrame.h"
#include "common/LinkState.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace tcsChild {

void OpenPort(platform::SerialControl& port, LinkFields& fields) {
    if (!fields.ComPortStatus)
        return;
    try {
        commLink::SetUpPort(port, fields.ComPortNumber, fields.Baudrate);
    } catch (const platform::ControlError& e) {
        fields.ComStatus = false;
        platform::MsgBox(std::string("Communication Error! ") + e.what());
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
    link.LinkType = commLink::kLinkSerial;
    link.LinkOpen = fields.ComPortStatus;
    link.DeviceAddress = fields.ComAddress;
    link.SerialPort = &port;
}

ExchangeRules StandardRules() {
    return {linkFrame::StandardWaits(1000), true, true};
}

std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        const ExchangeRules& exchange, Outcome* outcome) {
    Outcome dummy;
    Outcome& result = outcome ? *outcome : dummy;
    if (exchange.needsLink && !fields.ComStatus) {
        result = Outcome::NotSent;
        return "";
    }
    auto show = [&](const std::string& text) {
        if (exchange.report)
            platform::MsgBox(text);
    };
    const std::string clean = commandText::RemoveControlCharacters(command);
    linkFrame::SerialRules rules;
    rules.waits = exchange.waits;
    const linkFrame::Reply r = linkFrame::SerialExchange(port, fields.ComAddress, clean, rules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        result = Outcome::Failed;
        show("Communication Error! " + r.failure);
        return "";
    }
    if (r.status != linkFrame::ReplyStatus::Answered) {
        result = Outcome::Failed;
        fields.ComStatus = false;
        show("No Reply to Command: " + clean);
        return "0";
    }
    if (r.text.empty() && clean.rfind("SA", 0) != 0) {
        result = Outcome::Failed;
        fields.ComStatus = false;
        show("No Response!");
        return "0";
    }
    result = Outcome::Answered;
    return r.text;
}

std::string CommandLineAddress(const std::string& box) {
    const std::string digits = numbers::plainText(numbers::requireInt16(box));
    return digits.size() < 2 ? "0" + digits : digits;
}

void WriteCommandLine(platform::SerialControl& port, const std::string& address, const std::string& command) {
    linkFrame::WriteFrame(port, address, command);
    linkFrame::WaitAfter(linkFrame::StandardWaits(1000), command);
}

}  // namespace tcsChild
