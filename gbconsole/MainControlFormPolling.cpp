// The main window's status polling: position and program counter on every tick, then one group of
// further reads in turn; the boxes of a lost link.
#include <optional>

#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "common/link/ReentryScope.h"
#include "gbconsole/GbStatus.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

using gbStatus::IsErrorReply;
using modVeltrunic::kIdentity;
using platform::toQString;

// The boxes of the lost link; set once, so an unlinked tick costs next to nothing.
void MainControlForm::ShowComErr() {
    if (comErrShown_)
        return;
    comErrShown_ = true;
    for (QLineEdit* box : {Pos, Stat, ProgStatus, Text1, ProgIndex, curCurrent}) {
        box->setText("COM ERR");
        box->setStyleSheet("background-color: rgb(255, 0, 0);");
    }
}

// The link is back: the boxes empty until the polling fills them.
void MainControlForm::ClearComErr() {
    if (!comErrShown_)
        return;
    comErrShown_ = false;
    for (QLineEdit* box : {Pos, Stat, ProgStatus, Text1, ProgIndex, curCurrent}) {
        box->clear();
        box->setStyleSheet(box == Text1 ? "" : "background-color: rgb(224, 224, 224);");
    }
}

// A link that a failed exchange closed is taken back quietly, at most once a second; a tick whose
// every exchange worked counts towards the full cycle after which a loss is reported again.
void MainControlForm::Timer1_Timer() {
    if (!started_ || busy_ || usb_.ExchangeUnderWay())
        return;
    if (LinkOpen && state.PortClosedByFailure()) {
        // A child window or a loader job lost the link: said once, for every window.
        ReentryScope busy(busy_);
        LinkOpen = false;
        state.PollFailed();
        state.ReportLost("Communication Error!");
    }
    std::optional<usbDevices::ProbeWaits> probeWaits;  // the probe's tick waits briefly for each reply
    if (!LinkOpen) {
        ShowComErr();
        if (PausePolling || !TakeLinkBack(probeWaits))
            return;
    }
    if (PausePolling)
        return;
    ReentryScope busy(busy_);
    const std::string px = SendReceive("PX");
    ShowNumber(Pos, px);
    if (!IsErrorReply(px, "PX")) {
        ShowNumber(ProgIndex, SendReceive("SPC"));
        PollGroup();
    }
    if (LinkOpen) {
        AuxPhase = AuxPhase % 4 + 1;
        state.PollTickAnswered(4);
    }
}

// A lost link's probe: the device opened again and identified, then the boxes emptied.
// A link refused by its identity stays as it is until the user asks for a new device choice.
bool MainControlForm::TakeLinkBack(std::optional<usbDevices::ProbeWaits>& probeWaits) {
    if (!state.PortClosedByFailure() || !state.ProbeDue())
        return false;
    probeWaits.emplace();
    ReentryScope busy(busy_);
    if (!modVeltrunic::Reidentify(state, kIdentity))
        return false;
    LinkOpen = true;
    ClearComErr();
    return true;
}

// A reply of a number's form shows as that number; anything else shows the value as not read.
void MainControlForm::ShowNumber(QLineEdit* box, const std::string& reply) {
    const auto value = numbers::replyInt32(reply);
    box->setText(value ? toQString(std::to_string(*value)) : QString());
}

// An error reply ends a group where it comes.
void MainControlForm::PollGroup() {
    switch (AuxPhase) {
        case 1:
            PollMotorStatus();
            return;
        case 2:
            PollInputsOutputs();
            return;
        case 3:
            PollProgramState();
            return;
        default:
            PollEnableAndCurrent();
            return;
    }
}

// The move mode, then two reads of the status word; an error reply to either read leaves the state
// text and darkens the lamps. A reply that is no number shows its value as not read.
void MainControlForm::PollMotorStatus() {
    const std::string mm = SendReceive("MM");
    if (IsErrorReply(mm, "MM"))
        return;
    const auto mode = numbers::replyInt32(mm);
    MoveMode->setText(mode ? toQString(gbStatus::MoveModeText(*mode)) : QString());
    if (!mode)
        return;
    std::string mst = SendReceive("MST");
    if (!IsErrorReply(mst, "MST"))
        mst = SendReceive("MST");
    const auto word = numbers::replyInt32(mst);
    if (!word) {
        if (!IsErrorReply(mst, "MST"))
            Stat->clear();
        for (Lamp* lamp : {PosLim, Home, NegLim})
            lamp->setLit(false);
        return;
    }
    const statusDecoders::MotorStatus s = statusDecoders::DecodeMotorStatus(*word);
    Stat->setText(toQString(s.text));
    PosLim->setLit(s.posLim);
    Home->setLit(s.home);
    NegLim->setLit(s.negLim);
}

// A reply that is no number darkens its lamps: not read.
void MainControlForm::PollInputsOutputs() {
    const std::string di = SendReceive("DI");
    if (IsErrorReply(di, "DI"))
        return;
    const auto inputs = numbers::replyInt32(di);
    const auto in = statusDecoders::BitLamps(inputs.value_or(0), 2);
    In1->setLit(in[0]);
    In2->setLit(in[1]);
    if (!inputs)
        return;
    const std::string dout = SendReceive("DO");
    if (IsErrorReply(dout, "DO"))
        return;
    const auto out = statusDecoders::BitLamps(numbers::replyInt32(dout).value_or(0), 2);
    DO1->setLit(out[0]);
    DO2->setLit(out[1]);
}

// An empty reply (the link passes it on for "SA" commands) or no number leaves the text.
void MainControlForm::PollProgramState() {
    const std::string sastat = SendReceive("SASTAT");
    const auto code = numbers::toInt32(sastat);
    if (IsErrorReply(sastat, "SASTAT") || !code)
        return;
    if (const auto text = statusCodes::ProgramStateText(code.value))
        ProgStatus->setText(toQString(*text));
}

// The enable box, the current and, from firmware 300, the speed.
void MainControlForm::PollEnableAndCurrent() {
    const std::string eo = SendReceive("EO");
    if (IsErrorReply(eo, "EO"))
        return;
    // The box writes its state back: only a reply of 0 or 1 sets it.
    const auto enabled = numbers::replyInt32(eo);
    if (enabled && (*enabled == 0 || *enabled == 1))
        SetEnable(*enabled == 1);
    const std::string ccr = SendReceive("CCR");
    if (IsErrorReply(ccr, "CCR"))
        return;
    ShowNumber(curCurrent, ccr);
    if (FirmwareVersion < 300)
        return;
    const std::string ps = SendReceive("PS");
    if (!IsErrorReply(ps, "PS"))
        ShowNumber(curSpeed, ps);
}

// A change of the box runs its click action, as a user's click does.
void MainControlForm::SetEnable(bool checked) {
    Enable->setChecked(checked);
}

void MainControlForm::Enable_Click() {
    SendReceive(Enable->isChecked() ? "EO=1" : "EO=0");
}
