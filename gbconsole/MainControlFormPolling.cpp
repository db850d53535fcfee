// The main window's status polling: position and program counter on every tick, then one group of
// further reads in turn; the boxes of a lost link.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "common/link/ReentryScope.h"
#include "gbconsole/GbStatus.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/WidgetText.h"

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

// A link that a failed exchange closed is taken back quietly: at once after one query failed while
// the device answered the others, else at most once a second. "COM ERR" shows while the link is lost.
void MainControlForm::Timer1_Timer() {
    if (!started_ || busy_ || usb_.ExchangeUnderWay() || !poll_)
        return;
    if (LinkOpen && state.PortClosedByFailure()) {
        // A child window or a loader job lost the link: said once, for every window.
        ReentryScope busy(busy_);
        LinkOpen = false;
        state.ReportLost("Communication Error!");
    }
    if (PausePolling) {
        if (poll_->Lost())
            ShowComErr();
        return;
    }
    {
        ReentryScope busy(busy_);
        poll_->Tick(link_.WithProbe(
            [this](std::optional<usbDevices::ProbeWaits>& waits) { return TakeLinkBack(waits); }));
    }
    LinkOpen = state.Open();
    if (poll_->Lost())
        ShowComErr();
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

// Position and program counter on every tick, then one group a tick (AuxPhase). The status word is
// read twice, the second reply shown. "PS" only from firmware 300.
std::vector<pollRound::Query> MainControlForm::PollTable() {
    using pollRound::Clears, pollRound::Darkens, pollRound::Decimal, pollRound::Number;
    std::vector<pollRound::Query> table = {
        {"PX", Decimal(Pos), 0, true, Clears(Pos)},
        {"SPC", Decimal(ProgIndex), 0, true, Clears(ProgIndex)},
        {"MM", Number([this](std::int32_t v) { MoveMode->setText(toQString(gbStatus::MoveModeText(v))); }), 1,
         true, Clears(MoveMode)},
        {"MST", Number([](std::int32_t) {}), 1},
        {"MST",
         Number([this](std::int32_t v) {
             const statusDecoders::MotorStatus s = statusDecoders::DecodeMotorStatus(v);
             Stat->setText(toQString(s.text));
             PosLim->setLit(s.posLim);
             Home->setLit(s.home);
             NegLim->setLit(s.negLim);
         }),
         1, true,
         [this] {
             Stat->clear();
             Darkens({PosLim, Home, NegLim})();
         }},
        {"DI",
         Number([this](std::int32_t v) {
             const auto in = statusDecoders::BitLamps(v, 2);
             In1->setLit(in[0]);
             In2->setLit(in[1]);
         }),
         2, true, Darkens({In1, In2})},
        {"DO",
         Number([this](std::int32_t v) {
             const auto out = statusDecoders::BitLamps(v, 2);
             DO1->setLit(out[0]);
             DO2->setLit(out[1]);
         }),
         2, true, Darkens({DO1, DO2})},
        // The link passes an empty reply to an "SA" command on as an answer: the text stays.
        {"SASTAT",
         Number([this](std::int32_t v) {
             if (const auto text = statusCodes::ProgramStateText(v))
                 ProgStatus->setText(toQString(*text));
         }),
         3, true, Clears(ProgStatus), {}, true},
        // The box writes its state back: only a reply of 0 or 1 sets it.
        {"EO",
         [this](const std::string& reply) {
             const auto enabled = numbers::replyInt32(reply);
             if (!enabled || (*enabled != 0 && *enabled != 1))
                 return false;
             SetEnable(*enabled == 1);
             return true;
         },
         4},
        {"CCR", Decimal(curCurrent), 4, true, Clears(curCurrent)},
    };
    if (FirmwareVersion >= 300)
        table.push_back({"PS", Decimal(curSpeed), 4, true, Clears(curSpeed)});
    return table;
}

int MainControlForm::AuxPhase() const {
    return poll_ ? poll_->Group() : 1;
}

void MainControlForm::SetAuxPhase(int phase) {
    if (poll_)
        poll_->StartGroup(phase);
}

// A change of the box runs its click action, as a user's click does.
void MainControlForm::SetEnable(bool checked) {
    Enable->setChecked(checked);
}

void MainControlForm::Enable_Click() {
    SendReceive(Enable->isChecked() ? "EO=1" : "EO=0");
}
