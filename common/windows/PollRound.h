// The poll of every window, main and child alike: a table of queries in the order they go out, some
// of them on every tick and the others in groups that take turns, one group a tick. One rule for a
// query that fails: it is asked again at most once a second while the rest of the table goes on at
// its own pace, the poll goes on after it and never starts over before it, and its box keeps what was
// last read (empty when nothing was). A reply of another form ("?", junk) is an answer: that box alone
// stays as it was. A loss is said once per link (LinkState::ReportLost); only when every query fails
// is the link lost, and then only probed, once a second.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/Lamp.h"
#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"

class QLineEdit;

namespace pollRound {

// What one query of the poll came to.
enum class QueryOutcome {
    Answered,    // the device answered with a reply of the query's form
    Refused,     // the device answered, but not with a reply of the query's form: its box stays
    Failed,      // the exchange failed (no reply, an empty one): the console's exchange or the round said so
    Unanswered,  // the link was unusable and still is: nothing went out
};

// The outcome of one exchange on `link` whose result is `result` (negative: failed), by whether the
// link was usable before it.
QueryOutcome OutcomeOf(const commLink::LinkState& link, bool usableBefore, int result);

// An exchange that came back with an empty reply where the query takes none is a failed query: said
// with `lossMessage` where one is given (the exchange passed the empty reply on without a word).
QueryOutcome EmptyFails(commLink::LinkState& link, QueryOutcome outcome, const std::string& reply,
                        const std::string& command, const std::string& lossMessage);

// A poll timer's interval while its poll is failing: it only waits for the next probe.
constexpr int kCalmTickMs = 100;
// A failed query is asked again this long after its failure, no sooner.
constexpr long long kRetryFailedMs = 1000;

// True for the device's error reply to `command`: "?" alone or "?" and the command's word.
bool IsErrorReply(const std::string& reply, const std::string& command);

// One row of a window's poll table.
struct Query {
    std::string command;  // as it goes out; also the name its failure is reported by
    // Shows the reply in the query's box or lamps; false when the reply is not of the query's form
    // (the box is left as it was). Never called with an error reply nor, unless emptyIsAnswer, an
    // empty one.
    std::function<bool(const std::string& reply)> show;
    // 0: asked on every tick; 1 to n: the group asked on its own tick, the groups in turn.
    int group = 0;
    // The window says a failure with its own message (the round's lossMessage) when the exchange did
    // not say it; an untested query's failure is said only by the exchange.
    bool tested = true;
    // Empties the box (or darkens the lamps): the query failed before anything was read.
    std::function<void()> unread = {};
    // Runs on every failure of the query: what the window decides from its reading is not known now.
    std::function<void()> failed = {};
    // An empty reply is an answer of this query (shown), not a failed exchange.
    bool emptyIsAnswer = false;
    // A query with exchanges of its own (a move, a read asked again while a line of another kind
    // comes): the round calls it instead of sending `command` and showing the reply; it shows what it
    // read itself, and its outcome counts as the query's.
    std::function<QueryOutcome(const commLink::ConsoleLink& link)> ask = {};
};

// A row of a window that shows a silent device in its status box, not in a message (untested), and takes
// an empty reply as a reply (of no query's form unless `show` takes it).
Query StatusBoxRow(std::string command, int group, std::function<bool(const std::string&)> show);

// Asks once (`ask`: true when answered, its reply in `reply`), then again while the reply begins with
// "$" (a line the device sends on its own, not the query's reply), at most `linesMax` times more; past
// them the caller takes the reply as one of another form. The last ask's result.
bool AskPastAutoLines(int linesMax, const std::string& reply, const std::function<bool()>& ask);

// Parts of a row: a reply of the 32-bit integer form handed to `show`; that number in decimal in
// `box`; what an unread box or lamp shows (empty, dark).
std::function<bool(const std::string&)> Number(std::function<void(std::int32_t)> show);
std::function<bool(const std::string&)> Decimal(QLineEdit* box);
// A reply of that form shown in `box` as the device sent it.
std::function<bool(const std::string&)> AsSent(QLineEdit* box);
std::function<void()> Clears(QLineEdit* box);
std::function<void()> Darkens(std::vector<Lamp*> lamps);

class PollRound {
  public:
    // A table of `count` queries read by the caller (Tick's `read`), `perTick` of them (1 to count)
    // on each tick: a whole table a tick, or a group of perTick queries a tick in turn.
    PollRound(int count, int perTick);
    // A window's table, its queries sent on the link by the round; a failure that the exchange did
    // not report is reported with `lossMessage` (and the command), once per loss; with none, the
    // exchange reports every failure itself.
    PollRound(std::vector<Query> table, std::string lossMessage);

    // One tick on `link`. An unusable link is first taken back (ConsoleLink::ProbeForTick: the
    // console's re-identification, at once after one query failed while the device answered others,
    // in whichever window ticks next; else at most once a second); then
    // the queries of this tick go out from where the last tick ended, a failed query's only when its
    // second is over. The tick ends at a failed query (the next tick goes on after it) and at one left
    // unanswered (asked again next). While every query of the table fails the link counts as lost:
    // each tick then waits for the link's probe (LinkState::ProbeDue) and asks one query.
    // On a USB link the tick's exchanges wait the short time while a query fails (commLink::PollWaits).
    // A tick answered in full counts towards the link's full cycle (LinkState::PollTickAnswered).
    // While it waits for a reply, and between its queries, the window's close is handled at once
    // (platform::PollScope); a tick never starts inside another of the same round.
    void Tick(const commLink::ConsoleLink& link, const std::function<QueryOutcome(int query)>& read);
    void Tick(const commLink::ConsoleLink& link);  // the table's own queries
    // The window's own exchanges of its poll outside the table (a re-identification that the tick
    // waits for): the window's close is handled in their waits as in the tick's.
    void Beside(const std::function<void()>& exchanges);

    // The command of query `query` of a table read by the caller, by which its failure holds the
    // link's loss report (LinkState::PollQueryFailed) and its answer ends it.
    void Name(int query, std::string command);
    // The next tick begins the round at its first query and first group; nothing is failing.
    void Restart();
    // The next tick asks group `group` (1 to n) with the queries of every tick.
    void StartGroup(int group);
    int Group() const;   // the group of the next tick, 1 to n; 0 for a table without groups
    int Next() const;    // the query the next tick begins at
    int Count() const { return static_cast<int>(rows_.size()); }

    // A query is failing (asked again once a second), or the link was not taken back.
    bool Failing() const;
    bool QueryFailing(int query) const { return rows_[query].failing; }
    // The link is lost: the last tick found it unusable and could not take it back, or every query of
    // the table failed since the last answer. The window may tick calmly meanwhile (kCalmTickMs).
    bool Lost() const { return unlinked_ || failedInARow_ >= Count(); }
    // The last tick found the link unusable and could not take it back: nothing was read.
    bool Unlinked() const { return unlinked_; }

    // Every box and lamp of the table shows as not read (its `unread`): the link is lost, and what was
    // read last is no longer live.
    void ShowUnread();

    // The window's poll ends (it closes): its failing queries no longer hold the link's loss report.
    // A tick under way (the window closed while it waited for a reply) ends at once, the exchange
    // under way dropped with whatever it would have shown or reported (platform::CutWaits).
    void Stop(commLink::LinkState& link);
    // The tick under way, if any, ends at once (the window stops reading as it closes).
    void EndTick();

  private:
    struct Row {
        std::string command;
        int group = 0;
        bool failing = false;
        long long failedAtMs = 0;
        bool read = false;  // a reply has been shown
    };
    // The queries of the cycle in the order they go out: each group's tick, the every-tick queries in
    // it; `ticks_` holds where each tick begins in `order_`.
    void Plan();
    bool Due(const Row& row) const;
    QueryOutcome ReadRow(const commLink::ConsoleLink& link, int query);
    void TickOnce(const commLink::ConsoleLink& link, const std::function<QueryOutcome(int query)>& read);

    std::vector<Row> rows_;
    std::vector<Query> table_;
    std::string lossMessage_;
    std::vector<int> order_;
    std::vector<std::size_t> ticks_;
    std::size_t next_ = 0;  // place in order_
    int failedInARow_ = 0;
    bool unlinked_ = false;
    bool ticking_ = false;  // a tick is under way
    commLink::PollWaits waits_;
};

}  // namespace pollRound
