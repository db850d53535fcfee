/*
 * Converts between the driver's numbers, the texts of the basic setup lists and the lines of the
 * setup file. The list items and the texts made from driver replies come from the same arithmetic,
 * so a reply within the range matches an item exactly. Format writes the header and then the
 * moves; Parse reads them in that order and checks the header against the same lists.
 */
#include "BasicSetupFile.h"

#include <algorithm>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/TextFile.h"

namespace basicSetupFile {

namespace {

// A whole number of tenths or hundredths in its shortest decimal form ("33", "16.5", "1.25").
std::string decimalText(long long scaled, int decimals) {
    // Works on the digits, so no binary fraction can creep in. Short numbers are padded to leave a
    // digit before the point: 5 with two decimals becomes "005", then "0.05". The point stops the
    // removal of zeros, so 330 with one decimal gives "33" and whole tens keep their zero.
    std::string digits = std::to_string(scaled);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string text =
        digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string torque(long long steps) {
    return decimalText(steps * 33, 1);
}  // steps of 3.3 %

const std::vector<std::string>& headerItems(std::size_t line) {
    static const std::vector<std::string> direction{"CW", "CCW"};
    static const std::vector<std::string> onOff{"ON", "OFF"};
    switch (line) {
        case 0:
            return StepItems();
        case 1:
        case 2:
            return TorqueItems();
        case 3:
            return direction;
        default:
            return onOff;
    }
}

}  // namespace

const std::vector<std::string>& StepItems() {
    // Built once, on the first call. The position carries meaning: item 0 is 400 for microstep 2,
    // so the microstep is the index plus 2, which EZSetup relies on when it writes.
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int k = 2; k <= 500; ++k)
            v.push_back(std::to_string(200 * k));
        return v;
    }();
    return items;
}

const std::vector<std::string>& TorqueItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int b = 1; b <= 30; ++b)
            v.push_back(torque(b));
        return v;
    }();
    return items;
}

std::string StepsText(const std::string& reply) {
    const auto microstep = numbers::replyInt32(reply);
    return microstep ? std::to_string(200LL * *microstep) : std::string();
}

std::string TorqueText(const std::string& reply) {
    const auto mA = numbers::replyInt32(reply);
    if (!mA)
        return {};
    // The remainder decides the rounding: 1250 gives 12 and stays, being even, so "39.6"; 1350
    // gives 13, goes up to 14 and shows "46.2".
    long long hundreds = *mA / 100;
    const long long rest = *mA % 100;
    if (rest > 50 || (rest == 50 && hundreds % 2 == 1))
        ++hundreds;
    return torque(hundreds);
}

std::string RatioText(int microstep) {
    // 200 / 4000 is 5 hundredths for each microstep: 10 gives 50 hundredths, "0.5".
    return decimalText(5LL * microstep, 2);
}

std::string Format(const Values& values) {
    std::vector<std::string> lines(values.header.begin(), values.header.end());
    const auto moves = moveTable::FormatLines(values.moves);
    lines.insert(lines.end(), moves.begin(), moves.end());
    return platform::joinLinesCRLF(lines);
}

ParseResult Parse(const std::string& bytes) {
    const auto lines = platform::splitLinesAnyEnd(bytes);
    Values values;
    for (std::size_t i = 0; i < values.header.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // Line numbers count from 1, and a file that ends early reports the first header line it
        // lacks.
        if (i >= lines.size())
            return {std::nullopt, number};
        const auto& items = headerItems(i);
        const std::string& text = lines[i];  // a control character makes it no item
        if (!text.empty() && std::find(items.begin(), items.end(), text) == items.end())
            return {std::nullopt, number};
        values.header[i] = text;
    }
    const auto moves = moveTable::ParseLines(lines, values.header.size());
    if (!moves.table)
        return {std::nullopt, moves.badLine};
    values.moves = *moves.table;
    return {values, 0};
}

}  // namespace basicSetupFile
