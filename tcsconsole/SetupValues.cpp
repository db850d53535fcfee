/*
 * Converts the setup window's settings between plain values, the polarity word and the text of the
 * parameter file, without touching a control or the port. The file has no keys: a value is known
 * by its line number alone, so FormatParameterFile and ParseParameterFile must keep the same order
 * of lines. The parser fills a local ParameterValues and hands it over only after the last check,
 * so a refused file yields a line number and no values.
 */
#include "tcsconsole/SetupValues.h"

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/JobFiles.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "platform/TextFile.h"

namespace tcsSetup {

namespace {
constexpr std::size_t kFileLines = 12;

// A list line: one of the list's items, or empty for a list that showed nothing.
bool ListLine(const std::vector<std::string>& items, const std::string& line) {
    return line.empty() || setupLists::Contains(items, line);
}

std::optional<int> CheckLine(const std::string& line) {
    // Text that is no number is refused like one out of range: "3" gives nothing, "2" gives the
    // greyed state.
    const numbers::WholeNumber n = numbers::toInt16(line);
    if (!n || n.value < 0 || n.value > 2)
        return std::nullopt;
    return n.value;
}
}  // namespace

std::int32_t PolarityWord(const std::array<bool, kPolarityRows>& second) {
    std::int32_t word = 0;
    // Row n sets bit n when its second option is chosen: Limits and DO alone give 2 + 8 = 10, and
    // PolarityRows turns 10 back into those two rows.
    for (int row = 0; row < kPolarityRows; ++row) {
        if (second[static_cast<std::size_t>(row)])
            word = bitHelpers::BitOr24(word, 1 << row);
    }
    return word;
}

std::array<bool, kPolarityRows> PolarityRows(std::int32_t word) {
    std::array<bool, kPolarityRows> second{};
    for (int row = 0; row < kPolarityRows; ++row)
        second[static_cast<std::size_t>(row)] = bitHelpers::BitAnd24(word, 1 << row) != 0;
    return second;
}

const std::vector<std::string>& CurrentItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= 15; ++i)
            v.push_back(std::to_string(i * 100));
        return v;
    }();
    return items;
}

const std::vector<std::string>& MicrostepItems() {
    static const std::vector<std::string> items{"1", "2", "4", "16"};
    return items;
}

std::string FormatParameterFile(const ParameterValues& v) {
    return platform::joinLinesCRLF({
        numbers::plainText(v.polarity),
        v.deviceId,
        v.microstep,
        v.runCurrent,
        v.idleCurrent,
        v.baud,
        numbers::plainText(v.rt),
        numbers::plainText(v.disableLimit),
        numbers::plainText(v.autostart),
        numbers::plainText(v.autostart1),
        v.lca,
        v.hca,
    });
}

// Lines that are present are checked, all of them, before anything is taken; a file shorter than
// twelve lines (an older program's) gives the lines it holds.
ParseResult ParseParameterFile(const std::string& bytes) {
    std::vector<std::string> lines = platform::splitLinesAnyEnd(bytes);
    ParseResult result;
    // Line numbers are counted from 1. `result.values` is still unset at each call, which tells
    // the caller that the file was refused.
    auto bad = [&](int line) {
        result.badLine = line;
        return result;
    };
    // Lines past the twelfth are dropped before the checks, so their content cannot make the file
    // bad.
    if (lines.size() > kFileLines)
        lines.resize(kFileLines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (commandText::RemoveControlCharacters(lines[i]) != lines[i])
            return bad(static_cast<int>(i) + 1);
    }
    const auto present = [&](std::size_t index) { return index < lines.size(); };
    ParameterValues v;
    if (present(0)) {
        const numbers::WholeNumber polarity = numbers::toInt32(lines[0]);
        if (!polarity)
            return bad(1);
        v.polarity = polarity.value;
    }
    const std::vector<std::string>* lists[] = {&setupLists::DeviceIdItems(), &MicrostepItems(),
                                               &CurrentItems(), &CurrentItems(), &setupLists::BaudItems()};
    std::string* texts[] = {&v.deviceId, &v.microstep, &v.runCurrent, &v.idleCurrent, &v.baud};
    for (std::size_t i = 0; i < 5 && present(i + 1); ++i) {
        if (!ListLine(*lists[i], lines[i + 1]))
            return bad(static_cast<int>(i) + 2);
        *texts[i] = lines[i + 1];
    }
    int* checks[] = {&v.rt, &v.disableLimit, &v.autostart, &v.autostart1};
    for (std::size_t i = 0; i < 4 && present(i + 6); ++i) {
        const std::optional<int> state = CheckLine(lines[i + 6]);
        if (!state)
            return bad(static_cast<int>(i) + 7);
        *checks[i] = *state;
    }
    if (present(10))
        v.lca = lines[10];
    if (present(11))
        v.hca = lines[11];
    result.values = v;
    // Values beyond this count are the defaults of ParameterValues, not the file's.
    result.lines = static_cast<int>(lines.size());
    return result;
}

}  // namespace tcsSetup
