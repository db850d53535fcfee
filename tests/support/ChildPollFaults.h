// The run every console's variables and threads windows go through: one query of the window's poll
// answered with a fault (silence, an empty reply, an error reply, junk) while the others answer, as a
// user sees it: one message for a query that fails (over 25 s of it) and none for a reply of another form, every box
// showing a value the device gave, the other boxes refreshed meanwhile, the failing query asked once
// a second, the window closed at once, and the query's box filled again once the device answers it.
// Over USB, after the loss itself no tick waits longer than the short wait while the fault lasts, and
// the usual wait is back once the poll has been answered in full again.
#pragma once

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/windows/MultiThread.h"
#include "common/windows/VariableForm.h"
#include "platform/Sleep.h"
#include "sim/Fault.h"
#include "sim/HvDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

namespace testsupport {

struct ChildPollFault {
    const char* name;
    sim::FaultKind kind;
};

inline const std::vector<ChildPollFault> kChildPollFaults = {
    {"silence", sim::FaultKind::Silence},
    {"empty", sim::FaultKind::EmptyReply},
    {"error", sim::FaultKind::ErrorReply},
    {"junk", sim::FaultKind::Garbage},
};

inline void PrintTo(const ChildPollFault& fault, std::ostream* os) {
    *os << fault.name;
}

inline std::string ChildPollFaultName(const ::testing::TestParamInfo<ChildPollFault>& info) {
    return info.param.name;
}

// What the run needs of a window on its device.
struct ChildPollWindow {
    std::function<void()> tick;                       // one tick of the poll timer (and what runs beside it)
    std::function<std::vector<std::string>()> shown;  // the boxes' texts, in a fixed order
    std::function<void()> close;                      // the window's Close, as a user clicks it
    std::function<bool()> closed;                     // the window is hidden and its poll timer stopped
    // Where set, `unusable` tells a lost link. After the tick that lost it, no tick takes longer than
    // probeTickLimitMs of the program's time while the query keeps failing (the probes and the query
    // asked again alike), so a click on Close is handled between ticks; once the poll has been
    // answered in full again, a new failure of the query waits longer (the usual wait).
    std::function<bool()> unusable = {};
    long long probeTickLimitMs = 0;
};

struct ChildPollDevice {
    // The device takes its n-th set of values; what the window's boxes show for it.
    std::function<void(int set)> setValues;
    std::function<std::vector<std::string>(int set)> expected;
    std::function<void(const sim::Fault&)> addFault;
    std::function<void()> clearFaults;
    std::function<std::size_t(const std::string& command)> framesOf;  // frames of the command so far
    std::string faulty;         // the query the faults are put on, as the window sends it
    std::size_t faultyBox = 0;  // its box's place in `shown`
    std::set<sim::FaultKind> failing = {sim::FaultKind::Silence, sim::FaultKind::EmptyReply};
};

// The shared windows as the run sees them; `beside` runs after each of the window's ticks (a main
// window polling on behind it).
inline ChildPollWindow VariablesWindow(consoleWindows::VariableForm& w, int count,
                                       std::function<void()> beside = {}) {
    w.show();
    return {[&w, beside] {
                w.Timer1_Timer();
                if (beside)
                    beside();
            },
            [&w, count] {
                std::vector<std::string> texts;
                for (int k = 0; k < count; ++k)
                    texts.push_back(w.V0[k]->text().toStdString());
                return texts;
            },
            [&w] { w.Close->click(); }, [&w] { return !w.isVisible() && !w.Timer1->isActive(); }};
}
// The boxes in the order ThreadsDevice gives: the counters, then the states.
inline ChildPollWindow ThreadsWindow(consoleWindows::MultiThread& w, std::function<void()> beside = {}) {
    w.show();
    return {[&w, beside] {
                w.Timer1_Timer();
                if (beside)
                    beside();
            },
            [&w] {
                return std::vector<std::string>{
                    w.ProgIndex[0]->text().toStdString(), w.ProgIndex[1]->text().toStdString(),
                    w.ProgStatus[0]->text().toStdString(), w.ProgStatus[1]->text().toStdString()};
            },
            [&w] { w.Command1->click(); }, [&w] { return !w.isVisible() && !w.Timer1->isActive(); }};
}

// A device of the family whose variables `first` to `first + count - 1` are polled: in the n-th set
// of values variable v holds (n + 1) * 1000 + v. `commands` gives every command it got so far.
inline ChildPollDevice VariablesDevice(std::shared_ptr<sim::HvDevice> device, int first, int count,
                                       std::function<std::vector<std::string>()> commands) {
    ChildPollDevice d;
    d.setValues = [device, first, count](int set) {
        for (int v = first; v < first + count; ++v)
            device->command("V" + std::to_string(v) + "=" + std::to_string((set + 1) * 1000 + v));
    };
    d.expected = [first, count](int set) {
        std::vector<std::string> texts;
        for (int v = first; v < first + count; ++v)
            texts.push_back(std::to_string((set + 1) * 1000 + v));
        return texts;
    };
    d.addFault = [device](const sim::Fault& f) { device->faults().add(f); };
    d.clearFaults = [device] { device->faults().clear(); };
    d.framesOf = [commands](const std::string& command) {
        const auto all = commands();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), command));
    };
    return d;
}

// The same for the program threads: thread 0 paused at 10 and thread 1 errored at 11 in the first
// set, the other way round at 20 and 21 in the second; the boxes are the counters, then the states.
inline ChildPollDevice ThreadsDevice(std::shared_ptr<sim::HvDevice> device,
                                     std::function<std::vector<std::string>()> commands) {
    ChildPollDevice d = VariablesDevice(device, 0, 0, std::move(commands));
    d.setValues = [device](int set) {
        using State = sim::HvDevice::ThreadState;
        device->setThreadState(0, set == 0 ? State::Paused : State::Errored, set == 0 ? 10 : 20);
        device->setThreadState(1, set == 0 ? State::Errored : State::Paused, set == 0 ? 11 : 21);
    };
    d.expected = [](int set) {
        return set == 0 ? std::vector<std::string>{"10", "11", "Paused", "Errored"}
                        : std::vector<std::string>{"20", "21", "Errored", "Paused"};
    };
    d.faultyBox = 0;
    return d;
}

inline void RunOneFaultyQuery(ScriptedUi& ui, const ChildPollFault& fault, const ChildPollWindow& window,
                              const ChildPollDevice& d) {
    long long longestAfterLoss = 0;  // the longest tick since the link was first lost
    int lostTicks = 0;
    bool lost = false;
    ChildPollWindow w = window;
    w.tick = [&window, &longestAfterLoss, &lostTicks, &lost] {
        const bool probe = window.unusable && window.unusable();
        const bool afterLoss = lost;
        const long long start = platform::MonotonicMs();
        window.tick();
        if (probe)
            ++lostTicks;
        if (afterLoss)
            longestAfterLoss = std::max(longestAfterLoss, platform::MonotonicMs() - start);
        lost = lost || (window.unusable && window.unusable());
    };
    ui.allowAnyMessages();
    d.setValues(0);
    ASSERT_TRUE(TickFor(w.tick, 5000, [&] { return w.shown() == d.expected(0); }))
        << ::testing::PrintToString(w.shown());
    ASSERT_TRUE(ui.messages().empty());

    // The fault on the one query, for good; meanwhile every other value changes.
    sim::Fault f;
    f.kind = fault.kind;
    f.command = d.faulty;
    d.addFault(f);
    d.setValues(1);
    const std::vector<std::string> before = d.expected(0), after = d.expected(1), later = d.expected(2);
    const auto faultedAt = [&](const std::vector<std::string>& values) {
        std::vector<std::string> shown = values;
        shown[d.faultyBox] = before[d.faultyBox];
        return shown;
    };
    const std::vector<std::string> faulted = faultedAt(after);
    // The first box seen showing what the device did not give it, or the faulty query's box changed.
    std::string foreign;
    const auto ownValues = [&] {
        const std::vector<std::string> now = w.shown();
        for (std::size_t k = 0; k < now.size() && foreign.empty(); ++k) {
            const bool given = now[k] == before[k] || now[k] == after[k] || now[k] == later[k];
            if (!given || (k == d.faultyBox && now[k] != before[k]))
                foreign = "box " + std::to_string(k) + " showed \"" + now[k] + "\"";
        }
    };
    const std::size_t faultyAtStart = d.framesOf(d.faulty);
    const long long start = platform::MonotonicMs();
    EXPECT_TRUE(TickFor(
        w.tick, 20000, [&] { return w.shown() == faulted; }, ownValues))
        << ::testing::PrintToString(w.shown());
    // It stays so: 25 s of the fault in all, one message.
    TickFor(w.tick, std::max(5000LL, 25000 - (platform::MonotonicMs() - start)), {}, ownValues);
    EXPECT_EQ(w.shown(), faulted);
    // Seconds later the other boxes still follow the device.
    d.setValues(2);
    EXPECT_TRUE(TickFor(
        w.tick, 5000, [&] { return w.shown() == faultedAt(later); }, ownValues))
        << ::testing::PrintToString(w.shown());
    EXPECT_EQ(foreign, "");
    // A loss is said once; a reply of another form is no loss.
    const bool fails = d.failing.count(fault.kind) > 0;
    EXPECT_EQ(ui.messages().size(), fails ? 1u : 0u);
    if (fails) {
        // A query that keeps failing is asked once a second, no more.
        const long long seconds = (platform::MonotonicMs() - start) / 1000;
        EXPECT_LE(d.framesOf(d.faulty) - faultyAtStart, static_cast<std::size_t>(seconds + 2));
    }

    if (window.probeTickLimitMs > 0) {
        // A failed query may leave the link to be taken back (here or by the window beside); a reply
        // of another form never does.
        EXPECT_TRUE(fails || lostTicks == 0) << "a reply of another form is followed by no probes";
        EXPECT_LE(longestAfterLoss, window.probeTickLimitMs)
            << "while the query keeps failing, every tick waits briefly for each reply";
    }

    // The device answers again: the box shows its value.
    d.clearFaults();
    EXPECT_TRUE(TickFor(w.tick, 5000, [&] { return w.shown() == later; }))
        << ::testing::PrintToString(w.shown());
    EXPECT_EQ(ui.messages().size(), fails ? 1u : 0u);
    TickFor(w.tick, 1000);  // whole rounds answered

    // The query fails again: over USB the short waits went with the last loss, so a new silence waits
    // the usual time. Then the window is closed at once.
    d.addFault(f);
    long long longestTick = 0;
    TickFor(
        [&] {
            const long long start = platform::MonotonicMs();
            w.tick();
            longestTick = std::max(longestTick, platform::MonotonicMs() - start);
        },
        1500);
    if (window.probeTickLimitMs > 0 && fault.kind == sim::FaultKind::Silence) {
        EXPECT_GT(longestTick, window.probeTickLimitMs) << "the usual wait is back";
    }
    w.close();
    EXPECT_TRUE(w.closed());
}

}  // namespace testsupport
