// A bad reply to one query of a setup window's read, and what the window then shows; a bad reply to
// one write of its download, store or transfer, and where the run then stops.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/core/CommandText.h"
#include "tests/support/ConsoleRig.h"
#include "tests/support/ScriptedUi.h"

namespace testsupport {

struct SetupFault {
    const char* query;
    sim::FaultKind kind;
    const char* text;     // the fault's reply, where it has one
    const char* message;  // the read's one message; "" none
    const char* unread;   // a setting the download then names

    // The fault, once.
    sim::Fault fault() const {
        sim::Fault f = MakeFault(kind, query, 1);
        f.text = text;
        return f;
    }
};

// A setup window's load: each query with the names of the settings it fills.
using LoadQueries = std::vector<std::pair<const char*, std::vector<std::string>>>;

// The settings a read leaves not read after a fault at query k: that query's, and after a lost link
// those of every query after it; in the order of `named` (the download's), or else the queries' order.
inline std::vector<std::string> NotReadAfter(const LoadQueries& load, std::size_t k, bool lost,
                                             const std::vector<std::string>& named = {}) {
    std::vector<std::string> notRead;
    for (std::size_t i = k; i < (lost ? load.size() : k + 1); ++i)
        notRead.insert(notRead.end(), load[i].second.begin(), load[i].second.end());
    if (named.empty())
        return notRead;
    std::vector<std::string> ordered;
    for (const std::string& name : named)
        if (std::find(notRead.begin(), notRead.end(), name) != notRead.end())
            ordered.push_back(name);
    return ordered;
}

// The four faults of one reply: "?", junk, silence and an empty reply (`empty`: the transport's kind);
// the last two lose the link.
struct ReplyFault {
    sim::FaultKind kind;
    const char* text;
    bool losesLink;
};
inline std::vector<ReplyFault> ReplyFaults(sim::FaultKind empty = sim::FaultKind::EmptyReply) {
    return {{sim::FaultKind::ErrorReply, "", false},
            {sim::FaultKind::Garbage, "x7", false},
            {sim::FaultKind::Silence, "", true},
            {empty, "", true}};
}

// The fault `f` at `command`: once, or for good (a query that keeps failing).
inline sim::Fault FaultAt(const ReplyFault& f, const std::string& command, int times = 1) {
    sim::Fault fault = MakeFault(f.kind, command, times);
    fault.text = f.text;
    return fault;
}
// The reply the window gets for a fault that is a reply ("?" and the command, or the junk).
inline std::string FaultReply(const ReplyFault& f, const std::string& command) {
    return f.kind == sim::FaultKind::ErrorReply && !*f.text ? "?" + command : f.text;
}

// ---- the write side: any reply to a write but the device's acknowledgement refuses it

// The refusal of a write names the command and the reply, as the window's message quotes them.
inline ::testing::Matcher<const std::string&> NamesRefusal(const std::string& command, const std::string& reply) {
    return ::testing::AllOf(::testing::HasSubstr(commandText::Quoted(command)),
                            ::testing::HasSubstr(commandText::Quoted(reply)));
}

// The download's question for a device ID (`id`: the new one) or baud change (none), answered Yes, and
// the message when the device does not acknowledge the change.
inline void ExpectChangeNotAcknowledged(ScriptedUi& ui, const std::optional<std::string>& id) {
    if (id)
        ui.expectQuestion("Are you sure you want change Device ID to " + *id + "?", true)
            .expectMessage("Error setting device ID");
    else
        ui.expectQuestion("Are you sure you want change the baudrate?", true).expectMessage("Error setting baudrate.");
}

// The commands a run sends when it stops at `command`: those before it and it, nothing after.
inline std::vector<std::string> SentThrough(const std::vector<std::string>& all, const std::string& command) {
    const auto at = std::find(all.begin(), all.end(), command);
    return {all.begin(), at == all.end() ? at : at + 1};
}

// The writes of a run's commands: each with "=", and the plain ones named.
inline std::vector<std::string> WritesOf(const std::vector<std::string>& sent,
                                         const std::vector<std::string>& plain = {"STORE"}) {
    std::vector<std::string> writes;
    for (const std::string& c : sent)
        if (c.find('=') != std::string::npos || std::find(plain.begin(), plain.end(), c) != plain.end())
            writes.push_back(c);
    return writes;
}

}  // namespace testsupport
