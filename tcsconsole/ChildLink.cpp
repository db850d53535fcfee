#include "tcsconsole/ChildLink.h"

#include "common/LinkFrame.h"
#include "common/LinkState.h"
#include "common/core/CommandText.h"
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

std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        int srWaitMs, Outcome* outcome) {
    Outcome dummy;
    Outcome& result = outcome ? *outcome : dummy;
    if (!fields.ComStatus) {
        result = Outcome::NotSent;
        return "";
    }
    const std::string clean = commandText::RemoveControlCharacters(command);
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(srWaitMs);
    const linkFrame::Reply r = linkFrame::SerialExchange(port, fields.ComAddress, clean, rules);
    if (r.status == linkFrame::ReplyStatus::Failed) {
        result = Outcome::Failed;
        platform::MsgBox("Communication Error! " + r.failure);
        return "";
    }
    if (r.status != linkFrame::ReplyStatus::Answered) {
        result = Outcome::Failed;
        fields.ComStatus = false;
        platform::MsgBox("No Reply to Command: " + clean);
        return "0";
    }
    if (r.text.empty() && clean.rfind("SA", 0) != 0) {
        result = Outcome::Failed;
        fields.ComStatus = false;
        platform::MsgBox("No Response!");
        return "0";
    }
    result = Outcome::Answered;
    return r.text;
}

}  // namespace tcsChild
