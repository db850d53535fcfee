/*
 * Turns lists of device commands into exchanges whose replies land in a window's controls, and
 * gates the commands that change the device. Text, Check and Entry build queries that pair a
 * command with the code showing its reply; Read wraps their steps so that each outcome also
 * updates the control's mark, then hands them to setupRun::Run. Report words the outcome for the
 * user. Write goes the other way and consults the same marks in settings_ before it builds its
 * steps.
 */
#include "common/controls/SetupRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace setting {

Runner::Runner(Controls& settings, setupRun::Exchange exchange)
    : settings_(settings), exchange_(std::move(exchange)) {}

Query Runner::Text(std::string command, QLineEdit* box, TextForm form) const {
    // The lambda captures the Controls object and not this, so a query may outlive the Runner that
    // built it; the Controls object and the box must still exist when the reply comes.
    Controls& settings = settings_;
    return {{std::move(command),
             [&settings, box, form = std::move(form)](const std::string& reply) {
                 const std::optional<std::string> text = form(reply);
                 // ShowText is called for a refused reply too, with an empty optional; the false
                 // returned next is what makes Read mark the box not read.
                 settings.ShowText(box, text);
                 return text.has_value();
             }},
            {box}};
}

Query Runner::Check(std::string command, QCheckBox* box, StateForm form) const {
    Controls& settings = settings_;
    return {{std::move(command),
             [&settings, box, form = std::move(form)](const std::string& reply) {
                 const std::optional<bool> state = form(reply);
                 settings.ShowCheck(box, state);
                 return state.has_value();
             }},
            {box}};
}

Query Runner::Entry(std::string command, QComboBox* list, TextForm form) const {
    Controls& settings = settings_;
    return {{std::move(command),
             [&settings, list, form = std::move(form)](const std::string& reply) {
                 // Without a form the raw reply is the entry text. A refused reply never reaches
                 // ShowEntry, whose own result then decides whether the list counts as read.
                 const std::optional<std::string> text = form ? form(reply) : std::optional(reply);
                 return text && settings.ShowEntry(list, *text);
             }},
            {list}};
}

ReadResult Runner::Read(const std::vector<Query>& queries) const {
    std::vector<QWidget*> filled;
    for (const Query& query : queries) {
        for (QWidget* control : query.fills) {
            // This pass over every query finishes before the first mark changes or command goes
            // out, so a throw leaves the window as it was.
            if (!settings_.Has(control))
                throw std::logic_error("A setup query fills \"" + platform::fromQString(control->objectName()) +
                                       "\", which is no setting of its window.");
            // Two queries may fill the same control; it is kept once, at its first place, so it is
            // named once in notRead.
            if (std::find(filled.begin(), filled.end(), control) == filled.end())
                filled.push_back(control);
        }
    }
    for (QWidget* control : filled)
        settings_.MarkNotRead(control);

    // Each step shows its reply; the runner marks what it filled as read or, for a refused reply, not
    // read, and goes on.
    const auto marked = [this](const std::vector<QWidget*>& fills, bool read) {
        for (QWidget* control : fills) {
            if (read)
                settings_.Mark(control, Origin::Read);
            else
                settings_.MarkNotRead(control);
        }
    };
    std::vector<setupRun::Step> steps;
    for (const Query& query : queries) {
        setupRun::Step step = query.step;
        const std::vector<QWidget*>& fills = query.fills;
        if (step.routine) {
            // A routine runs its own exchanges and its false is passed on unchanged. Its fills are
            // not marked here in that case; the handling after the run does it.
            step.routine = [routine = step.routine, fills, marked](const setupRun::Exchange& exchange) {
                if (!routine(exchange))
                    return false;
                marked(fills, true);
                return true;
            };
        } else {
            // The wrapped take returns true even for a refused reply, because the refusal is
            // recorded in the marks and must not count against the run. A query without a take
            // accepts any reply.
            step.take = [take = step.take, fills, marked](const std::string& reply) {
                marked(fills, !take || take(reply));
                return true;
            };
        }
        steps.push_back(std::move(step));
    }
    const setupRun::Result run = setupRun::Run(steps, exchange_);
    ReadResult result;
    if (!run.done()) {
        // The settings of the queries not reached stay not read, as they were marked at the start; one
        // that an earlier query read in this run keeps that value.
        result.linkFailed = true;
        // Steps and queries have equal indexes, so run.at finds the failed query. If queries 0 and
        // 2 fill the same box and 2 fails, the box ends not read although 0 had read it.
        marked(queries[run.at].fills, false);
    }
    result.notRead = settings_.NotRead({filled.begin(), filled.end()});
    return result;
}

void Runner::Report(const ReadResult& result, const Said& said) {
    if (result.linkFailed || said.quiet)
        return;
    if (!result.notRead.empty())
        platform::MsgBox(NotReadMessage(result.notRead, ""));
    else if (!said.success.empty())
        platform::MsgBox(said.success);
}

bool Runner::ReadAndReport(const std::vector<Query>& queries, const Said& said) const {
    const ReadResult result = Read(queries);
    Report(result, said);
    return result.complete();
}

bool Runner::Write(const std::vector<const QWidget*>& needed, const std::function<bool()>& checks,
                   const std::function<std::vector<setupRun::Step>()>& steps, const setupRun::Policy& refused,
                   const std::string& success, const std::string& action) const {
    if (!settings_.AllKnown(needed, action))
        return false;
    // An empty checks function means there is nothing more to check.
    if (checks && !checks())
        return false;
    // The steps are made only now, after both gates, so they are built from values that have
    // passed them.
    const setupRun::Result result = setupRun::Run(steps(), exchange_, refused);
    // A run can reach its end with steps skipped under the refused policy; that counts as failure
    // and shows no success text.
    if (!result.done() || !result.skipped.empty())
        return false;
    if (!success.empty())
        platform::MsgBox(success);
    return true;
}

}  // namespace setting
