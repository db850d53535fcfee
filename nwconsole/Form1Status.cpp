// The main window's poll: the seventeen status queries of a 1 ms tick, what each reply shows and what
// an unread value shows; a lost link empties the boxes and is taken back by the tick.
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include "common/core/BitHelpers.h"
#include "common/core/StatusCodes.h"
#include "common/core/StatusDecoders.h"
#include "common/link/ReentryScope.h"
#include "common/windows/ChildWindow.h"
#include "nwconsole/Form1.h"
#include "nwconsole/NwValues.h"

namespace {

using controls::SetText;

bool Bit(int word, int n) {
    return bitHelpers::BitAnd24(word, 1 << n) != 0;
}

}  // namespace

void Form1::showLatchState(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply))
        SetText(Text1, nwValues::LatchText(*v));
}

const std::vector<Form1::PollQuery>& Form1::PollQueries() {
    auto value = [](const std::string& r) { return nwValues::ReplyValue(r); };
    auto text = [value](QLineEdit* Form1::*box) {
        return [box, value](Form1& w, const std::string& r) { SetText(w.*box, std::to_string(*value(r))); };
    };
    auto lamps = [](std::initializer_list<Lamp * Form1::*> list) {
        std::vector<Lamp * Form1::*> all(list);
        return [all](Form1& w) {
            for (Lamp* Form1::*lamp : all)
                (w.*lamp)->setLit(false);
        };
    };
    auto empty = [](std::initializer_list<QLineEdit * Form1::*> list) {
        std::vector<QLineEdit * Form1::*> all(list);
        return [all](Form1& w) {
            for (QLineEdit* Form1::*box : all)
                (w.*box)->clear();
        };
    };
    static const std::vector<PollQuery> queries = {
        {"PX", text(&Form1::Pos), empty({&Form1::Pos})},
        {"EX", text(&Form1::Enc), empty({&Form1::Enc})},
        {"DX", text(&Form1::delta), empty({&Form1::delta})},
        {"PS", text(&Form1::Speed), empty({&Form1::Speed})},
        {"MST", [](Form1& w, const std::string& r) { w.ShowMotorStatus(r); },
         [](Form1& w) {
             w.Stat->clear();
             for (Lamp* l : {w.PosLim, w.Home, w.NegLim, w.LatchIn, w.ZIndex})
                 l->setLit(false);
         }},
        {"SLS", [](Form1& w, const std::string& r) { w.ShowPosicheckStatus(r); },
         empty({&Form1::PosicheckStatus})},
        {"MM",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 SetText(w.MM, statusCodes::MoveModeText(*v));
         },
         empty({&Form1::MM})},
        {"SCV",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 w.Scv->setLit(*v == 1);
         },
         lamps({&Form1::Scv})},
        {"DO", [](Form1& w, const std::string& r) { w.ShowDigitalOutputs(r); },
         [](Form1& w) {
             w.outputsKnown_ = false;
             w.InPosDO->setLit(false);
             w.AlarmDO->setLit(false);
         },
         [](Form1& w) { w.outputsKnown_ = false; }},
        {"DI", [](Form1& w, const std::string& r) { w.ShowDigitalInputs(r); },
         lamps({&Form1::StartDI, &Form1::AbortDI})},
        {"SPC", text(&Form1::ProgIndex), empty({&Form1::ProgIndex})},
        {"SASTAT",
         [](Form1& w, const std::string& r) {
             if (const std::string state = ProcessSASTAT(r); !state.empty())
                 SetText(w.ProgStatus, state);
         },
         empty({&Form1::ProgStatus})},
        {"LTS", [](Form1& w, const std::string& r) { w.showLatchState(r); }, empty({&Form1::Text1})},
        {"LTP", text(&Form1::Text2), empty({&Form1::Text2})},
        {"LTE", text(&Form1::Text3), empty({&Form1::Text3})},
        {"ALM", [](Form1& w, const std::string& r) { w.ShowAlarm(r); }, lamps({&Form1::Alarm})},
        // A change of the box sends the state back, as the box's click does.
        {"EO",
         [value](Form1& w, const std::string& r) {
             if (auto v = value(r))
                 w.EnableStat->setChecked(*v != 0);
         },
         [](Form1&) {}},
    };
    return queries;
}

// One query left unanswered costs only itself: it is asked again once a second while the others go
// on (pollRound::PollRound); its box keeps what was last read. A link a failure closed is taken back
// by the tick's probe (the link's TakeBack: at most once a second); until then the boxes stay empty
// and the tick comes calmly.
void Form1::Timer1_Timer() {
    if (PausePolling || busy_ || !poll_ || (!net_.state.Open() && !net_.LinkLost()))
        return;
    {
        ReentryScope busy(busy_);
        poll_->Tick(net_.Link());
    }
    paceTimer();
}

void Form1::paceTimer() {
    childWindow::PaceTimer(*Timer1, net_.LinkLost() || (poll_ && poll_->Lost()), 1, pollRound::kCalmTickMs);
}

// A reply that is no number of its field leaves its box as it was.
std::unique_ptr<pollRound::PollRound> Form1::MakePoll() {
    std::vector<pollRound::Query> table;
    for (const PollQuery& q : PollQueries()) {
        table.push_back({q.command,
                         [this, &q](const std::string& reply) {
                             if (!nwValues::ReplyValue(reply))
                                 return false;
                             q.show(*this, reply);
                             return true;
                         },
                         0, true, [this, &q] { q.unknown(*this); },
                         [this, &q] {
                             if (q.failed)
                                 q.failed(*this);
                         }});
    }
    return std::make_unique<pollRound::PollRound>(std::move(table), "");
}

// Calm from here on, also while the loss's message is open.
void Form1::linkLost() {
    ShowUnknownStatus();
    paceTimer();
}

void Form1::ShowUnknownStatus() {
    for (const PollQuery& q : PollQueries())
        q.unknown(*this);
}

void Form1::StopPolling() {
    Timer1->stop();
}

void Form1::ResumePolling() {
    Timer1->start();
    PausePolling = false;
}

void Form1::ShowMotorStatus(const std::string& reply) {
    const auto v = nwValues::ReplyValue(reply);
    if (!v)
        return;
    const statusDecoders::MotorStatus m = statusDecoders::DecodeMotorStatus(*v);
    SetText(Stat, m.text);
    PosLim->setLit(m.posLim);
    Home->setLit(m.home);
    NegLim->setLit(m.negLim);
    LatchIn->setLit(m.latchIn);
    ZIndex->setLit(m.zIndex);
}

void Form1::ShowPosicheckStatus(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        if (auto text = nwValues::PosicheckText(*v))
            SetText(PosicheckStatus, *text);
    }
}

void Form1::ShowDigitalOutputs(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        outputsKnown_ = true;
        InPosDO->setLit(Bit(*v, 0));
        AlarmDO->setLit(Bit(*v, 1));
    }
}

void Form1::ShowDigitalInputs(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply)) {
        StartDI->setLit(Bit(*v, 0));
        AbortDI->setLit(Bit(*v, 1));
    }
}

void Form1::ShowAlarm(const std::string& reply) {
    if (auto v = nwValues::ReplyValue(reply))
        Alarm->setLit(Bit(*v, 0));
}

std::string Form1::ProcessSASTAT(const std::string& strData) {
    return nwValues::ProgramStateText(strData);
}
