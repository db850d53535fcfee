/*
 * Runs a window's queries tick by tick and decides from each outcome what to ask next. The
 * constructors lay the rows out in order_, with ticks_ marking where each tick's slice starts and
 * next_ the place reached. Tick goes through Beside, which bars nested runs and absorbs a cut
 * wait, to TickOnce, which checks the link, reads until a query fails and updates the rows'
 * failure marks. Those marks make a failed query wait before it is asked again. The free functions
 * judge replies and build the callbacks that show them.
 */
#include "PollRound.h"

#include <QLineEdit>
#include <algorithm>

#include "common/controls/Controls.h"
#include "common/core/Numbers.h"
#include "common/link/ReentryScope.h"
#include "platform/PollGate.h"
#include "platform/Sleep.h"

namespace pollRound {

// Failure counts against the query only if the link was usable beforehand. A result of 5 with the
// link closed afterwards is Failed when it was open before, Unanswered when it was not.
QueryOutcome OutcomeOf(const commLink::LinkState& link, bool usableBefore, int result) {
    if (usableBefore)
        return result < 0 || !link.Open() ? QueryOutcome::Failed : QueryOutcome::Answered;
    return result >= 0 && link.Open() ? QueryOutcome::Answered : QueryOutcome::Unanswered;
}

// Any outcome but an Answered one with an empty reply passes through untouched.
QueryOutcome EmptyFails(commLink::LinkState& link, QueryOutcome outcome, const std::string& reply,
                        const std::string& command, const std::string& lossMessage) {
    if (outcome != QueryOutcome::Answered || !reply.empty())
        return outcome;
    link.PollFailed();
    // The failure holds the loss before its message shows: the polls that tick under the box do
    // not end it, so the query's next failure is the same loss.
    link.PollQueryFailed(command);
    if (!lossMessage.empty())
        link.ReportLost(lossMessage, command);
    return QueryOutcome::Failed;
}

bool IsErrorReply(const std::string& reply, const std::string& command) {
    if (reply.empty() || reply[0] != '?')
        return false;
    // The command's word ends at the first "=" or blank. For "SR1=2" the replies "?", "?SR1" and
    // "?SR1=2" are errors, while "?SR" is not.
    const std::string word = command.substr(0, command.find_first_of("= "));
    return reply.size() == 1 || reply.substr(1) == word || reply.substr(1) == command;
}

// With `tested` off, ReadRow adds no loss message to a failed exchange; with `emptyIsAnswer` on,
// an empty reply reaches `show`.
Query StatusBoxRow(std::string command, int group, std::function<bool(const std::string&)> show) {
    Query q;
    q.command = std::move(command);
    q.show = std::move(show);
    q.group = group;
    q.tested = false;
    q.emptyIsAnswer = true;
    return q;
}

// `ask` must refill the string that `reply` refers to, as the loop looks at it again after each
// call. A linesMax of 2 allows three asks in total; a "$" line still there after the last is left
// to the caller.
bool AskPastAutoLines(int linesMax, const std::string& reply, const std::function<bool()>& ask) {
    bool answered = ask();
    for (int asked = 0; answered && asked < linesMax && !reply.empty() && reply[0] == '$'; ++asked)
        answered = ask();
    return answered;
}

// The returned false for a reply that is no number is what ReadRow turns into Refused.
std::function<bool(const std::string&)> Number(std::function<void(std::int32_t)> show) {
    return [show = std::move(show)](const std::string& reply) {
        const auto v = numbers::replyInt32(reply);
        if (v)
            show(*v);
        return v.has_value();
    };
}

std::function<bool(const std::string&)> Decimal(QLineEdit* box) {
    return Number([box](std::int32_t v) { controls::SetText(box, std::to_string(v)); });
}

// Keeps the device's own spelling of the number, where Decimal writes the parsed value afresh.
std::function<bool(const std::string&)> AsSent(QLineEdit* box) {
    return [box](const std::string& reply) {
        if (!numbers::replyInt32(reply))
            return false;
        controls::SetText(box, reply);
        return true;
    };
}

// Captures the bare pointer, so the box must outlive the callback.
std::function<void()> Clears(QLineEdit* box) {
    return [box] { box->clear(); };
}

std::function<void()> Darkens(std::vector<Lamp*> lamps) {
    return [lamps = std::move(lamps)] {
        for (Lamp* lamp : lamps)
            lamp->setLit(false);
    };
}

// Group 0 means asked in every tick, which is where all rows go when one tick holds them all. Five
// queries at two per tick get groups 1, 1, 2, 2, 3, hence three ticks.
PollRound::PollRound(int count, int perTick) : waits_(1) {
    count = std::max(count, 1);
    perTick = std::clamp(perTick, 1, count);
    for (int k = 0; k < count; ++k)
        rows_.push_back({"", perTick == count ? 0 : k / perTick + 1});
    Plan();
}

PollRound::PollRound(std::vector<Query> table, std::string lossMessage)
    : table_(std::move(table)), lossMessage_(std::move(lossMessage)), waits_(1) {
    for (const Query& q : table_)
        rows_.push_back({q.command, std::max(q.group, 0)});
    // An empty table still gets one row, so order_ has an entry for Next() and TickOnce to index.
    if (rows_.empty())
        rows_.push_back({});
    Plan();
}

void PollRound::Name(int query, std::string command) {
    if (query >= 0 && query < Count())
        rows_[query].command = std::move(command);
}

// Rows of group 0 are repeated in each slice. Groups 0, 1, 2 give order_ 0, 1, 0, 2 and ticks_ 0,
// 2: the first tick asks rows 0 and 1, the second rows 0 and 2.
void PollRound::Plan() {
    int groups = 0;
    for (const Row& row : rows_)
        groups = std::max(groups, row.group);
    for (int g = groups == 0 ? 0 : 1; g <= groups; ++g) {
        ticks_.push_back(order_.size());
        for (int k = 0; k < Count(); ++k) {
            if (rows_[k].group == 0 || rows_[k].group == g)
                order_.push_back(k);
        }
    }
    waits_ = commLink::PollWaits(static_cast<int>(ticks_.size()));
}

bool PollRound::Due(const Row& row) const {
    return !row.failing || platform::MonotonicMs() - row.failedAtMs >= kRetryFailedMs;
}

bool PollRound::Failing() const {
    return unlinked_ || std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.failing; });
}

int PollRound::Group() const {
    if (ticks_.size() < 2)
        return 0;
    // Counts the slices that start at or before next_. With ticks_ 0, 2 a next_ of 1 is group 1
    // and a next_ of 2 is group 2.
    const auto after = std::upper_bound(ticks_.begin(), ticks_.end(), next_);
    return static_cast<int>(after - ticks_.begin());
}

int PollRound::Next() const {
    return order_[next_];
}

void PollRound::StartGroup(int group) {
    if (group >= 1 && group <= static_cast<int>(ticks_.size()))
        next_ = ticks_[group - 1];
}

// The rows' `read` marks stay, so a failure after a restart does not run `unread` on a row already
// read.
void PollRound::Restart() {
    next_ = 0;
    failedInARow_ = 0;
    for (Row& row : rows_)
        row.failing = false;
}

void PollRound::EndTick() {
    // Beside is there to catch the cut only while ticking_ is set.
    if (ticking_)
        platform::CutWaits();
}

void PollRound::Stop(commLink::LinkState& link) {
    EndTick();
    for (Row& row : rows_) {
        // Takes back what TickOnce reported with PollQueryFailed, as this round will not ask the
        // command again to clear it.
        if (row.failing && !row.command.empty())
            link.PollQueryStopped(row.command);
        row.failing = false;
    }
}

QueryOutcome PollRound::ReadRow(const commLink::ConsoleLink& handle, int query) {
    if (query >= static_cast<int>(table_.size()))
        return QueryOutcome::Answered;  // an empty table's stand-in row
    const Query& q = table_[query];
    commLink::LinkState& link = handle.link();
    // A query with its own `ask` bypasses everything below, including the error check and the
    // failure callbacks.
    if (q.ask)
        return q.ask(handle);
    const bool usable = link.Open();
    std::string reply;
    QueryOutcome outcome = OutcomeOf(link, usable, handle.SendReceive(q.command, reply));
    if (!q.emptyIsAnswer && outcome == QueryOutcome::Answered && reply.empty()) {
        outcome = EmptyFails(link, outcome, reply, q.command, lossMessage_);
    } else if (outcome == QueryOutcome::Failed && q.tested && !lossMessage_.empty()) {
        link.PollQueryFailed(q.command);           // held before the message shows
        link.ReportLost(lossMessage_, q.command);  // after the exchange's own: the same loss
    }
    if (outcome == QueryOutcome::Failed) {
        if (q.failed)
            q.failed();
        // Runs only until the row has been read once; after that the last reading stays through
        // failures.
        if (!rows_[query].read && q.unread)
            q.unread();
        return outcome;
    }
    if (outcome != QueryOutcome::Answered)
        return outcome;
    if (IsErrorReply(reply, q.command) || (q.show && !q.show(reply)))
        return QueryOutcome::Refused;
    return QueryOutcome::Answered;
}

void PollRound::ShowUnread() {
    // Bounded by both sizes, since rows_ can be longer than table_.
    for (std::size_t i = 0; i < rows_.size() && i < table_.size(); ++i) {
        if (table_[i].unread)
            table_[i].unread();
        rows_[i].read = false;
    }
}

void PollRound::Tick(const commLink::ConsoleLink& link) {
    Tick(link, [this, &link](int query) { return ReadRow(link, query); });
}

void PollRound::Tick(const commLink::ConsoleLink& handle, const std::function<QueryOutcome(int query)>& read) {
    Beside([&] { TickOnce(handle, read); });
}

void PollRound::Beside(const std::function<void()>& exchanges) {
    // A message box inside an exchange lets timers fire; a run that starts then is dropped here.
    if (ticking_)
        return;
    ReentryScope ticking(ticking_);
    platform::PollScope poll;
    try {
        exchanges();
    } catch (const platform::WaitCut&) {
        // The window closed: the exchange under way and the rest of the tick are dropped.
        poll.CutCaught();
    }
}

void PollRound::TickOnce(const commLink::ConsoleLink& handle, const std::function<QueryOutcome(int query)>& read) {
    commLink::LinkState& link = handle.link();
    std::optional<usbDevices::ProbeWaits> waits;  // a failing poll's tick waits briefly for each reply
    bool lost = Lost();
    unlinked_ = false;
    // A closed link must be taken back by the probe or the tick ends unlinked. An open link whose
    // poll is lost is tried only when a probe is due.
    if (!link.Open()) {
        if (!handle.ProbeForTick(waits)) {
            unlinked_ = true;
            waits_.TickEnded(false);
            return;
        }
    } else if (lost && !link.ProbeDue()) {
        return;
    }
    waits_.ForTick(link, waits);
    // The slice is found from next_, not from a tick count, so a tick that broke off at a failure
    // is continued by the following one. With ticks_ 0, 2 and next_ at 1, `end` is 2.
    const auto after = std::upper_bound(ticks_.begin(), ticks_.end(), next_);
    const std::size_t end = after == ticks_.end() ? order_.size() : *after;
    bool answered = true;
    while (next_ < end) {
        const int query = order_[next_];
        Row& row = rows_[query];
        // A lost poll ignores the waiting time, because a reply to any row ends the loss.
        if (!lost && !Due(row)) {
            ++next_;  // asked again when its second is over
            continue;
        }
        platform::BetweenExchanges();  // a Close that came since the last query
        const QueryOutcome outcome = read(query);
        // Leaves next_ in place and the row unmarked: the query was not at fault and is the first
        // one asked next time.
        if (outcome == QueryOutcome::Unanswered) {
            answered = false;
            unlinked_ = true;  // the exchange found the link unusable and left it so
            break;
        }
        // Moves on even past a failure, so that one dead query cannot hold up those behind it.
        ++next_;
        if (outcome == QueryOutcome::Failed) {
            // A command asked twice in the table waits its second in both places.
            for (Row& same : rows_) {
                if (&same == &row || (!row.command.empty() && same.command == row.command)) {
                    same.failing = true;
                    same.failedAtMs = platform::MonotonicMs();
                }
            }
            link.PollQueryFailed(row.command);
            ++failedInARow_;
            answered = false;
            if (Lost())
                link.PollFailed();  // every query fails: the link is only probed, once a second
            else if (!link.Open())
                link.ProbeAtOnce();  // the device answered the others: the next tick of any window takes it back
            break;
        }
        // A Refused reply also shows that the link works, so it clears the failure marks below,
        // but it does not count as a reading.
        if (outcome == QueryOutcome::Answered)
            row.read = true;
        if (!row.command.empty())
            link.CommandAnswered(row.command);
        row.failing = false;
        failedInARow_ = 0;
        lost = false;
    }
    if (next_ >= order_.size())
        next_ = 0;
    // A tick that merely skipped waiting rows still has `answered` set, so Failing() is asked as
    // well.
    waits_.TickEnded(answered && !Failing());
    if (answered)
        link.PollTickAnswered(static_cast<int>(ticks_.size()));
}

}  // namespace pollRound
