/*
 * Works through a table of steps in order and reports where and how the run ended. A step is
 * either a routine, which is handed the exchange itself, or a command maker with an optional check
 * of the reply. Run tries the routine first; otherwise it makes the command, sends it and passes
 * the reply to the check.
 */
#include "SetupRun.h"

#include <utility>

#include "common/link/SetupLink.h"
#include "platform/Ui.h"

namespace setupRun {

Step::Step(std::string command, Take take)
    : make([command = std::move(command)] { return std::optional<std::string>(command); }),
      take(std::move(take)) {}

Step::Step(const char* command, Take take) : Step(std::string(command), std::move(take)) {}

Step::Step(Make make, Take take) : make(std::move(make)), take(std::move(take)) {}

Step Step::Own(std::function<bool()> routine) {
    // The lambda takes an Exchange, so this call picks the Routine overload and does not come back
    // here.
    return Own([routine = std::move(routine)](const Exchange&) { return routine(); });
}

Step Step::Own(Routine routine) {
    Step step(Make{}, {});
    step.routine = std::move(routine);
    return step;
}

Step Write(std::string command) {
    return Step(std::move(command), setupLink::OkReply);
}

Step Write(Make make) {
    return Step(std::move(make), setupLink::OkReply);
}

Result Run(const std::vector<Step>& steps, const Exchange& exchange, const Policy& policy) {
    Result result;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        result.at = i;
        if (step.routine) {
            // Cleared so that a failing routine does not end the run with the command and reply of
            // an earlier step.
            result.command.clear();
            result.reply.clear();
            if (!step.routine(exchange)) {
                result.end = Result::End::LinkFailed;
                return result;
            }
            continue;
        }
        // Made only now, so the maker sees what earlier replies filled in. A step without a maker
        // is skipped too.
        const std::optional<std::string> command = step.make ? step.make() : std::nullopt;
        if (!command) {
            result.skipped.push_back(i);
            continue;
        }
        result.command = *command;
        result.reply.clear();
        if (!exchange(result.command, result.reply)) {
            result.end = Result::End::LinkFailed;
            return result;
        }
        if (!step.take || step.take(result.reply))
            continue;
        result.end = Result::End::Refused;
        if (policy.message)
            platform::MsgBox(policy.message(result.command, result.reply));
        return result;
    }
    result.at = steps.size();
    result.command.clear();
    result.reply.clear();
    return result;
}

Exchange LinkExchange(const commLink::ConsoleLink& link) {
    // The link object is copied into the function, so the argument itself need not outlive it.
    return [link](const std::string& command, std::string& reply) {
        return setupLink::Exchange(link, command, reply);
    };
}

}  // namespace setupRun
