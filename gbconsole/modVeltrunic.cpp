#include "modVeltrunic.h"

#include <exception>

#include "common/LinkFrame.h"
#include "common/ReentryScope.h"
#include "common/core/CommandText.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace modVeltrunic {

commLink::LinkState state = [] {
    commLink::LinkState s;
    s.LinkType = commLink::kLinkUsb;
    s.UsbHandle = 1;
    s.ModelName = "ZRN-GB";
    s.CodeSpaceLines = "1275";
    return s;
}();

namespace {
bool exchangeUnderWay = false;

void CloseHandle() {
    platform::fnVeltrunicComClose(state.UsbHandle);
}
}  // namespace

int UsbSendReceive(const std::string& command, std::string& reply) {
    const std::string clean = commandText::RemoveControlCharacters(command);
    linkFrame::UsbRules rules;
    rules.stripPrefix = false;  // the ZRN-GB's replies carry no address prefix
    const linkFrame::Reply r = linkFrame::UsbExchange(state.UsbHandle, clean, rules);
    if (r.status == linkFrame::ReplyStatus::TooLong)
        return -1;
    state.UsbResult = r.libraryResult;
    if (r.status != linkFrame::ReplyStatus::Answered) {
        reply.clear();
        return -2;
    }
    reply = r.text;
    return 1;
}

bool ExchangeUnderWay() {
    return exchangeUnderWay;
}

std::string SendReceive(bool& linkFlag, const std::string& command, bool messageFirst) {
    if (!linkFlag || exchangeUnderWay)
        return {};
    ReentryScope busy(exchangeUnderWay);
    std::string reply;
    std::string failure = "Communication Error!";
    bool failed = false;
    try {
        const int result = UsbSendReceive(command, reply);
        failed = result < 0 || (reply.empty() && command.rfind("SA", 0) != 0);
    } catch (const std::exception& e) {
        failed = true;
        failure = std::string("Communication Error! ") + e.what();
    }
    if (!failed)
        return reply;
    linkFlag = false;
    if (messageFirst) {
        platform::MsgBox(failure);
        CloseHandle();
    } else {
        CloseHandle();
        platform::MsgBox(failure);
    }
    return {};
}

commLink::ConsoleLink WindowLink() {
    commLink::ConsoleLink link =
        commLink::MakeConsoleLink(state, [](const std::string& command, std::string& reply) {
            UsbSendReceive(command, reply);
            return 0;
        });
    link.ExchangeUnderWay = ExchangeUnderWay;
    return link;
}

bool ReopenDevice() {
    state.UsbResult = platform::fnVeltrunicComOpen(state.UsbDeviceIndex, state.UsbHandle);
    return state.UsbResult != 0;
}

}  // namespace modVeltrunic
