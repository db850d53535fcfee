// The run every console's main window goes through, for each query of its poll: the query answered
// with a fault (silence, an empty reply, an error reply, junk), once or for good, while the device
// answers the rest, as a user sees it. Every other query is still asked at least once a second
// (counted in the device's frame log over a stretch of the test clock), no box shows anything but
// what the device gave it, the faulty query's box keeps what was last read, a failure is said in one
// message and a reply of another form in none, the box is read again once the fault is over, and
// Close closes the window at once.
//
// A console's table test gives one MainPollCase a row: the window on its link (RS-485, USB, TCP) and
// the query, crossed with kChildPollFaults and {once, for good}.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/controls/Lamp.h"
#include "platform/Sleep.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "sim/FrameLog.h"
#include "tests/support/ChildPollFaults.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

namespace testsupport {

// One cell of a console's table: the query the fault is on, the fault, once or for good.
struct MainPollCase {
    std::string query;
    ChildPollFault fault;
    bool once = false;
};

inline void PrintTo(const MainPollCase& c, std::ostream* os) {
    *os << c.query << " " << c.fault.name << (c.once ? " once" : " for good");
}

inline std::string MainPollCaseName(const ::testing::TestParamInfo<MainPollCase>& info) {
    std::string name = info.param.query + "_" + info.param.fault.name + (info.param.once ? "_once" : "_for_good");
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Every query of `queries` crossed with the four faults, once and for good.
inline std::vector<MainPollCase> MainPollCases(const std::vector<std::string>& queries) {
    std::vector<MainPollCase> cases;
    for (const std::string& q : queries)
        for (const ChildPollFault& f : kChildPollFaults)
            for (bool once : {true, false})
                cases.push_back({q, f, once});
    return cases;
}

// Lamps as a box's text: "1" lit, "0" dark, in order.
inline std::string LampsShown(std::initializer_list<const Lamp*> lamps) {
    std::string s;
    for (const Lamp* l : lamps)
        s += l->isLit() ? '1' : '0';
    return s;
}

// What the run needs of a main window on its device.
struct MainPollWindow {
    std::function<void()> tick;  // one tick of the status timer
    // What each query's box (or lamps) shows now, by the query as it is sent.
    std::function<std::map<std::string, std::string>()> shown;
    std::function<void()> close;   // the window's Close, as a user clicks it
    std::function<bool()> closed;  // the window is hidden and its status timer stopped
};

struct MainPollDevice {
    std::vector<std::string> queries;  // every query of the poll, as sent
    std::function<void(const sim::Fault&)> addFault;
    std::function<void()> clearFaults;
    // The commands the device received so far, stamped with the device's clock, and that clock now.
    std::function<std::vector<sim::LoggedFrame>()> frames;
    std::function<long long()> nowMs;
    // A query whose box is seen to follow the device while another query fails: `change` gives the
    // device a new value, `changed` is the box's text for it.
    std::string moving;
    std::function<void()> change;
    std::string changed;
    // Kinds that fail the exchange (a message); the others are replies of another form.
    std::set<sim::FaultKind> failing = {sim::FaultKind::Silence, sim::FaultKind::EmptyReply};
    // Queries whose empty reply is an answer on this link (the box is left as it was, no message).
    std::set<std::string> emptyIsAnswer = {};
    // The messages a failing query gives: 0 where the console shows a loss in its status box only.
    std::size_t messagesPerLoss = 1;
};

// The run's device side for one simulated device of a console that shows a loss in its status box
// only and takes an empty reply for one of no query's form: its faults, and the frames `frames` gives
// on the test clock `nowMs`.
inline MainPollDevice QuietConsoleDevice(std::shared_ptr<sim::Device> device,
                                         const std::vector<std::string>& queries,
                                         std::function<std::vector<sim::LoggedFrame>()> frames,
                                         std::function<long long()> nowMs) {
    MainPollDevice d;
    d.queries = queries;
    d.addFault = [device](const sim::Fault& f) { device->faults().add(f); };
    d.clearFaults = [device] { device->faults().clear(); };
    d.frames = std::move(frames);
    d.nowMs = std::move(nowMs);
    d.emptyIsAnswer = {queries.begin(), queries.end()};
    d.messagesPerLoss = 0;
    return d;
}

// How often each command came in the stamps [fromMs, toMs).
inline std::map<std::string, int> CountFrames(const std::vector<sim::LoggedFrame>& frames, long long fromMs,
                                              long long toMs) {
    std::map<std::string, int> counts;
    for (const sim::LoggedFrame& f : frames) {
        if (f.direction != sim::LoggedFrame::Direction::In || f.timeMs < fromMs || f.timeMs >= toMs)
            continue;
        ++counts[sim::commandOfFrame(f.bytes)];
    }
    return counts;
}

// The device was primed with values that differ from the window's design values, and the window has
// loaded and polls.
inline void RunMainPollFault(ScriptedUi& ui, const MainPollCase& c, const MainPollWindow& w,
                             const MainPollDevice& d) {
    ui.allowAnyMessages();
    // Every box read first: two whole cycles.
    TickFor(w.tick, 2000);
    const std::map<std::string, std::string> primed = w.shown();
    ASSERT_TRUE(ui.messages().empty());
    ASSERT_EQ(primed.count(c.query), 1u) << "no box for " << c.query;

    const bool fails = d.failing.count(c.fault.kind) > 0 &&
                       !(c.fault.kind == sim::FaultKind::EmptyReply && d.emptyIsAnswer.count(c.query) > 0);
    sim::Fault f;
    f.kind = c.fault.kind;
    f.command = c.query;
    f.times = c.once ? 1 : 0;
    d.addFault(f);
    // Each box shows what the device gave it: the primed values (the faulty query's box kept).
    std::string foreign;
    const bool moves = !d.moving.empty() && d.moving != c.query;
    bool changed = false;
    const auto ownValues = [&] {
        for (const auto& [query, text] : w.shown()) {
            const bool given = text == primed.at(query) || (changed && query == d.moving && text == d.changed);
            if (!given && foreign.empty())
                foreign = query + "'s box showed \"" + text + "\" for \"" + primed.at(query) + "\"";
        }
    };
    // Over USB the loss itself waits the library's usual time; from then on the stretch is counted.
    TickFor(w.tick, 2000, {}, ownValues);
    const long long from = d.nowMs();
    TickFor(w.tick, 5000, {}, ownValues);
    const long long to = d.nowMs();
    const std::map<std::string, int> counts = CountFrames(d.frames(), from, to);
    const int seconds = static_cast<int>((to - from) / 1000);
    for (const std::string& q : d.queries) {
        if (q == c.query && !c.once)
            continue;
        const auto it = counts.find(q);
        EXPECT_GE(it == counts.end() ? 0 : it->second, seconds) << q << " asked less than once a second";
    }
    if (fails && !c.once) {
        const auto it = counts.find(c.query);
        EXPECT_LE(it == counts.end() ? 0 : it->second, seconds + 1)
            << "the failing query asked more than once a second";
    }
    // Meanwhile another box follows the device.
    if (moves) {
        d.change();
        changed = true;
        EXPECT_TRUE(TickFor(w.tick, 3000, [&] { return w.shown().at(d.moving) == d.changed; }, ownValues))
            << d.moving << " shows \"" << w.shown().at(d.moving) << "\"";
    }
    EXPECT_EQ(foreign, "");
    EXPECT_EQ(ui.messages().size(), fails ? d.messagesPerLoss : 0u);
    if (ui.messages().size() > 1)
        ADD_FAILURE() << "second message: " << ui.messages()[1].text;

    // The device answers again: every box as the device has it, no new message.
    d.clearFaults();
    EXPECT_TRUE(TickFor(w.tick, 3000, [&] { return w.shown().at(c.query) == primed.at(c.query); }))
        << c.query << " shows \"" << w.shown().at(c.query) << "\"";
    const long long again = d.nowMs();
    TickFor(w.tick, 2000);
    const std::map<std::string, int> after = CountFrames(d.frames(), again, d.nowMs() + 1);
    EXPECT_GE(after.count(c.query) ? after.at(c.query) : 0, 2) << "the query at the round's pace again";
    EXPECT_EQ(ui.messages().size(), fails ? d.messagesPerLoss : 0u);

    // Close at once, also while the query fails; nothing goes out after it.
    d.addFault(f);
    TickFor(w.tick, 1500);
    w.close();
    EXPECT_TRUE(w.closed());
}

}  // namespace testsupport
