// A bad reply to one query of a setup window's read, and what the window then shows.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ConsoleRig.h"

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

}  // namespace testsupport
