// The poll of a child window (variables, program threads) under the failing-link rule of the main
// windows: a round of queries, some of them on each tick. After a failed query the poll only probes,
// once a second, and goes on after the query that failed, so one query that keeps failing neither
// stops the others nor costs more than one time-out a second (on USB the short one after the first);
// the lost link's message is the console's exchange's, once per loss.
#pragma once

#include <functional>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"

namespace childWindow {

// What one query of the poll came to.
enum class QueryOutcome {
    Answered,    // the device answered; the reply may still be of another form than its box's
    Failed,      // the exchange failed on a usable link (the console's exchange has said so)
    Unanswered,  // the link was unusable and still is: nothing came (its exchange probes it calmly)
};

// The outcome of one exchange on `link` whose result is `result` (negative: failed), by whether the
// link was usable before it.
QueryOutcome OutcomeOf(const commLink::LinkState& link, bool usableBefore, int result);

// A poll timer's interval while its poll is failing: it only waits for the next probe.
constexpr int kCalmTickMs = 100;

class PollRound {
  public:
    // `count` queries in a round, `perTick` of them (1 to count) on each tick.
    PollRound(int count, int perTick);

    // One tick on `link`: nothing while the link is usable and a probe is not due (LinkState::ProbeDue),
    // nor while it is unusable and not taken back (ConsoleLink::ProbeForTick, whose waits last the
    // tick); then `read(query)` for the queries from the next one on, round the table, until perTick of
    // them have been answered. On a USB link the tick's exchanges wait the short time while the poll
    // is failing (commLink::PollWaits, a cycle being count / perTick ticks). The tick ends at a query
    // that was not answered: after a failed one the poll only probes (LinkState::PollFailed) and goes
    // on after it; an unanswered one is asked again.
    // A tick answered in full counts towards a full cycle (LinkState::PollTickAnswered), after which the
    // next loss is reported again.
    void Tick(const commLink::ConsoleLink& link, const std::function<QueryOutcome(int query)>& read);
    // The next tick begins the round at its first query.
    void Restart();
    int Next() const { return next_; }
    // The last tick ended at a query that was not answered: the window may tick calmly (kCalmTickMs).
    bool Failing() const { return failing_; }
    // The last tick found the link unusable and could not take it back: nothing was read.
    bool Unlinked() const { return unlinked_; }

  private:
    int count_;
    int perTick_;
    int next_ = 0;
    bool failing_ = false;
    commLink::PollWaits waits_;
    bool unlinked_ = false;
};

}  // namespace childWindow
