// A setup window's upload or download as a table of steps: each step's command and how its reply fills
// the window or is checked; a refused reply ends the run (the windows run them through setting::Runner).
//
//   std::vector<setupRun::Step> steps = {
//       {"SLOAD", [this](const std::string& r) { return showAutoRun(r); }},   // false: not of its form
//       {"TOC", [this](const std::string& r) { showIfWhole(Watchdog, r); return true; }},  // goes on
//       setupRun::Write([this] { return "HCA=" + text(HCA); }),               // made at its turn
//       setupRun::Step::Own([this](const setupRun::Exchange& ex) { return deviceIdStep(ex); }),
//   };
//   if (fw >= 339)
//       steps.push_back({"IERR", [this](const std::string& r) { return showState(IERR, r); }});
//   const setupRun::Policy stop{[](const std::string& c, const std::string& r) { return "Refused " + c; }};
//   if (setupRun::Run(steps, setupRun::LinkExchange(link_), stop))
//       platform::MsgBox("Settings uploaded!");
//
// The window's exchange reports a failed link itself; the run then ends without a word of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/link/ConsoleLink.h"
#include "common/link/SetupLink.h"

namespace setupRun {

// One command out, its reply back; false when the link failed (the exchange has reported it).
using Exchange = std::function<bool(const std::string& command, std::string& reply)>;
// Fills the window from a reply or checks it; false refuses the reply (not of the step's form, or the
// device's error reply). A step that leaves its control unread on a bad reply returns true.
using Take = std::function<bool(const std::string& reply)>;
// Makes a step's command from the window's values as its turn comes; nothing skips the step (the maker
// shows why, if anything is to be said).
using Make = std::function<std::optional<std::string>()>;
// A step of its own (a question, a command that depends on a reply): false ends the run, the step has
// said why.
using Routine = std::function<bool(const Exchange&)>;

struct Step {
    Step(std::string command, Take take = {});
    Step(const char* command, Take take = {});
    Step(Make make, Take take = {});
    static Step Own(Routine routine);
    // A step of its own that needs no exchange of the run (it uses the window's own routines).
    static Step Own(std::function<bool()> routine);

    Make make;
    Take take;  // none: every reply is taken
    Routine routine;
};

// A write, store or transfer start: any reply but the device's acknowledgement (setupLink::OkReply)
// refuses it.
Step Write(std::string command);
Step Write(Make make);

// A refused reply ends the run at its step: the message once, the steps after it not sent.
struct Policy {
    // The message for a refused reply (command, reply); none shown when empty.
    std::function<std::string(const std::string& command, const std::string& reply)> message;
};

struct Result {
    enum class End { Done, LinkFailed, Refused };
    End end = End::Done;
    std::size_t at = 0;                // the step that ended the run; the number of steps when done
    std::string command, reply;        // that step's
    std::vector<std::size_t> skipped;  // steps not sent (nothing made)

    bool done() const { return end == End::Done; }
    explicit operator bool() const { return done(); }
};

// Runs the steps in order. A failed exchange ends the run (LinkFailed), and so does a refused reply
// (Refused, with the policy's message): one its step's take refuses (for a write, any reply but the
// acknowledgement). The steps before the end have filled the window; none after it ran.
Result Run(const std::vector<Step>& steps, const Exchange& exchange, const Policy& policy = {});

// The setup windows' exchange on a console link (setupLink::Exchange: a failure reported once).
Exchange LinkExchange(const commLink::ConsoleLink& link);

}  // namespace setupRun
