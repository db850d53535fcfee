#include "PollRound.h"

#include <algorithm>

namespace childWindow {

QueryOutcome OutcomeOf(const commLink::LinkState& link, bool usableBefore, int result) {
    if (usableBefore)
        return result < 0 || !link.Open() ? QueryOutcome::Failed : QueryOutcome::Answered;
    return result >= 0 && link.Open() ? QueryOutcome::Answered : QueryOutcome::Unanswered;
}

PollRound::PollRound(int count, int perTick)
    : count_(std::max(count, 1)), perTick_(std::clamp(perTick, 1, std::max(count, 1))) {}

void PollRound::Tick(const commLink::ConsoleLink& handle,
                     const std::function<QueryOutcome(int query)>& read) {
    commLink::LinkState& link = handle.link();
    std::optional<usbDevices::ProbeWaits> probeWaits;  // a probe's tick waits briefly for each reply
    unlinked_ = false;
    if (link.Open()) {
        if (!link.ProbeDue())
            return;
    } else if (!handle.ProbeForTick(probeWaits)) {
        failing_ = true;
        unlinked_ = true;
        return;
    }
    for (int n = 0; n < perTick_; ++n) {
        const int query = next_;
        const QueryOutcome outcome = read(query);
        if (outcome == QueryOutcome::Unanswered) {
            failing_ = true;
            return;
        }
        next_ = (query + 1) % count_;
        if (outcome == QueryOutcome::Failed) {
            failing_ = true;
            link.PollFailed();
            return;
        }
    }
    if (perTick_ == count_)
        next_ = 0;  // a whole round each tick starts at its first query again
    failing_ = false;
    link.PollTickAnswered(count_ / perTick_);
}

void PollRound::Restart() {
    next_ = 0;
}

}  // namespace childWindow
