/*
 * Converts one record of setup values to the text of a parameter file and back. A single table,
 * built on first use, ties each line after the first to a field of the record and to the way it is
 * checked, so writing and reading follow the same order. Formatting walks the table and joins the
 * lines. Parsing walks it too, stops at the first line that fails and returns that line's number,
 * and hands out values only when every line has passed.
 */
#include "ParameterFile.h"

#include <functional>
#include <vector>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "platform/TextFile.h"

namespace parameterFile {

namespace {

// State 1 becomes " 1 ", with a space on both sides; the polarity word and the texts are written
// without padding.
std::string stateLine(int state) {
    return " " + std::to_string(state) + " ";
}

// How each line is read: a checked text, or a state.
using TextCheck = std::function<bool(const std::string&)>;
// Exactly one of text and state is set in a row, and a null text selects the state branch. Only
// text rows carry a check: calling the empty one of a state row would throw.
struct Line {
    std::string Values::*text = nullptr;
    int Values::*state = nullptr;
    TextCheck check;
};

TextCheck itemOf(const std::vector<std::string>& items) {
    // The check keeps a reference to the list, not a copy, so the list must live as long as the
    // static table.
    return [&items](const std::string& t) { return setupLists::Contains(items, t); };
}

const TextCheck kNumber = [](const std::string& t) { return numbers::replyInt32(t).has_value(); };

// Lines 2 to 24 in file order; line 1 is the polarity word.
const std::vector<Line>& lines() {
    static const std::vector<Line> table{
        {&Values::baud, nullptr, itemOf(setupLists::BaudItems())},
        {&Values::deviceId, nullptr, itemOf(setupLists::DeviceIdItems())},
        {nullptr, &Values::dioEnable, {}},
        {nullptr, &Values::posicheckEnable, {}},
        {&Values::posicheckRatio, nullptr, kNumber},
        {&Values::posicheckMaxAttempt, nullptr, kNumber},
        {&Values::posicheckTolRange, nullptr, kNumber},
        {&Values::posicheckErrorRange, nullptr, kNumber},
        {&Values::microstep, nullptr, itemOf(setupLists::MicrostepItems())},
        {&Values::runCurrent, nullptr, itemOf(setupLists::CurrentItems())},
        {&Values::idleCurrent, nullptr, itemOf(setupLists::CurrentItems())},
        {&Values::idleTime, nullptr, itemOf(setupLists::IdleTimeItems())},
        {nullptr, &Values::runOnBoot, {}},
        {nullptr, &Values::rt, {}},
        {nullptr, &Values::runOnBoot2, {}},
        {nullptr, &Values::enaDec, {}},
        {&Values::doBoot, nullptr, kNumber},
        {&Values::eoBoot, nullptr, kNumber},
        {&Values::watchdog, nullptr, kNumber},
        {&Values::hca, nullptr, kNumber},
        {&Values::lca, nullptr, kNumber},
        {nullptr, &Values::ierr, {}},
        {nullptr, &Values::rz, {}},
    };
    return table;
}

}  // namespace

std::string FormatParameterFile(const Values& values) {
    std::vector<std::string> out{std::to_string(values.polarity)};
    for (const auto& line : lines())
        out.push_back(line.text ? values.*line.text : stateLine(values.*line.state));
    return platform::joinLinesCRLF(out);
}

ParseResult ParseParameterFile(const std::string& bytes) {
    // Lines end with CR LF, CR or LF; a control character inside a line makes it bad.
    const auto text = platform::splitLinesAnyEnd(bytes);
    auto lineText = [&text](std::size_t index) -> std::optional<std::string> {
        // A line past the end gives nothing, while an empty line gives an empty text that still
        // goes through its check.
        if (index >= text.size())
            return std::nullopt;
        return text[index];
    };
    Values values;
    const auto polarity = lineText(0);
    const auto word = polarity ? numbers::replyInt32(*polarity) : std::nullopt;
    if (!word)
        return {std::nullopt, 1};
    values.polarity = *word;
    for (std::size_t i = 0; i < lines().size(); ++i) {
        const int number = static_cast<int>(i) + 2;
        const auto t = lineText(i + 1);
        if (!t)
            return {std::nullopt, number};
        const Line& line = lines()[i];
        if (line.text) {
            if (!line.check(*t))
                return {std::nullopt, number};
            values.*line.text = *t;
        } else {
            const auto state = numbers::replyInt32(*t);
            if (!state || (*state != 0 && *state != 1))
                return {std::nullopt, number};
            values.*line.state = *state;
        }
    }
    return {values, 0};
}

}  // namespace parameterFile
