/*
 * Turns the setup window's values into the text of the parameter file and back, and into the
 * commands of a download. FormatParameterFile and ParseParameterFile share one fixed line order.
 * For a download, CheckForDownload gives back a copy with its numbers rewritten as plain text, and
 * DownloadCommands puts the text it is given straight into commands, so the check has to come
 * first, with the same firmware and left-out names. Nothing here keeps state between calls.
 */
#include "SetupValues.h"

#include <algorithm>
#include <functional>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "common/core/SerialSettingsText.h"
#include "platform/TextFile.h"

namespace tclSetup {

namespace {
// A full file has this many lines: the entries in FormatParameterFile, the steps in
// ParseParameterFile and the default of Apply's `lines`. A new setting has to change them
// together, at the end, so that older files still load.
constexpr int kFileLines = 25;
constexpr std::int64_t kMinWhole = -2147483648LL;
constexpr std::int64_t kMaxWhole = 2147483647LL;
const char* const kBauds[] = {"9600", "19200", "38400", "57600", "115200"};

// Writes an empty box to the file as 0. Device id, baud rate, watchdog and hca bypass it and are
// written as they stand.
std::string ZeroIfEmpty(const std::string& text) {
    return text.empty() ? "0" : text;
}
std::string OneIfSet(int value) {
    return value == 1 ? "1" : "0";
}
std::string NumberLine(int value) {
    return numbers::blankText(value) + " ";
}
bool IsBaud(const std::string& text) {
    return !BaudSetting(text).empty();
}
}  // namespace

std::int32_t PolarityWord(const std::array<bool, kPolarityRows>& high) {
    std::int32_t word = 0;
    for (int row = 0; row < kPolarityRows; ++row) {
        if (high[static_cast<std::size_t>(row)])
            word = bitHelpers::BitOr24(word, 1 << kPolarityBits[static_cast<std::size_t>(row)]);
    }
    return word;
}

// Reads only the bits listed in kPolarityBits. Other bits set in the word are dropped, and a word
// rebuilt from these rows lacks them.
std::array<bool, kPolarityRows> PolarityRows(std::int32_t word) {
    std::array<bool, kPolarityRows> high{};
    for (int row = 0; row < kPolarityRows; ++row) {
        const int bit = 1 << kPolarityBits[static_cast<std::size_t>(row)];
        high[static_cast<std::size_t>(row)] = bitHelpers::BitAnd24(word, bit) != 0;
    }
    return high;
}

std::string FormatParameterFile(const SetupValues& v) {
    const std::vector<std::string> lines = {
        numbers::plainText(v.polarity),
        ZeroIfEmpty(v.doBoot),
        ZeroIfEmpty(v.eoBoot),
        ZeroIfEmpty(v.lca),
        v.posicheckEnable != 0 ? "1" : "0",
        ZeroIfEmpty(v.runCurrent),
        ZeroIfEmpty(v.idleCurrent),
        ZeroIfEmpty(v.idleTime),
        ZeroIfEmpty(v.tolRange),
        ZeroIfEmpty(v.errorRange),
        ZeroIfEmpty(v.maxAttempt),
        OneIfSet(v.runOnBoot),
        OneIfSet(v.runOnBoot2),
        OneIfSet(v.ierr),
        v.ena485 ? "1" : "0",
        v.deviceId,
        v.baud,
        ZeroIfEmpty(v.minTol),
        NumberLine(v.edo),
        NumberLine(v.ar),
        NumberLine(v.decEnable),
        v.watchdog,
        NumberLine(v.rt),
        v.hca,
        NumberLine(v.rz),
    };
    return platform::joinLinesCRLF(lines);
}

// Works on a copy, so a bad line leaves result.values untouched and sets badLine. Settings the
// file does not reach, and the ratio, which no line holds, keep what `values` gave.
ParseResult ParseParameterFile(const std::string& bytes, const SetupValues& values) {
    const std::vector<std::string> lines = platform::splitLinesAnyEnd(bytes);
    SetupValues v = values;
    ParseResult result;
    int lineNo = 0;
    bool bad = false;
    // A control character makes its line bad: no line of the file holds one.
    auto next = [&]() -> const std::string& {
        // Counts the line before checking it, so after a failure lineNo is the line's number from
        // 1: a bad baud rate gives badLine 17.
        const std::string& line = lines[static_cast<std::size_t>(lineNo++)];
        if (commandText::RemoveControlCharacters(line) != line)
            bad = true;
        return line;
    };
    auto number = [&](int min, int max) -> int {
        const std::string& line = next();
        if (bad)
            return 0;
        const numbers::WholeNumber n = numbers::toInt32(line);
        if (!n || n.value < min || n.value > max) {
            bad = true;
            return 0;
        }
        return n.value;
    };
    constexpr int kAny = 2147483647;
    auto state = [&] { return number(0, 2); };
    auto text = [&](std::string& field) {
        const std::string& line = next();
        if (!bad)
            field = line;
    };
    // Each step stops at the first bad line: lineNo then names it.
    const std::vector<std::function<void()>> steps = {
        [&] { v.polarity = number(-kAny - 1, kAny); },
        [&] { text(v.doBoot); },
        [&] { text(v.eoBoot); },
        [&] { text(v.lca); },
        [&] { v.posicheckEnable = state(); },
        [&] { text(v.runCurrent); },
        [&] { text(v.idleCurrent); },
        [&] { text(v.idleTime); },
        [&] { text(v.tolRange); },
        [&] { text(v.errorRange); },
        [&] { text(v.maxAttempt); },
        [&] { v.runOnBoot = state(); },
        [&] { v.runOnBoot2 = state(); },
        [&] { v.ierr = state(); },
        [&] { v.ena485 = number(-kAny - 1, kAny) != 0; },
        [&] {
            // The length and 00 are tested apart from IsDeviceAddress, so "5" and "00" are refused
            // here whatever it answers.
            text(v.deviceId);
            if (!bad && (v.deviceId.size() != 2 || v.deviceId == "00" ||
                         !serialSettingsText::IsDeviceAddress(v.deviceId)))
                bad = true;
        },
        [&] {
            text(v.baud);
            if (!bad && !IsBaud(v.baud))
                bad = true;
        },
        [&] { text(v.minTol); },
        [&] { v.edo = state(); },
        [&] { v.ar = state(); },
        [&] { v.decEnable = state(); },
        [&] { text(v.watchdog); },
        [&] { v.rt = state(); },
        [&] { text(v.hca); },
        [&] { v.rz = state(); },
    };
    // A shorter file (an older version's) whose lines are all good gives the settings it holds.
    for (const auto& step : steps) {
        // Lines past the 25th are not looked at, since the steps run out first. A 17-line file
        // ends after the baud rate with result.lines at 17, the number of settings that came from
        // the file.
        if (lineNo >= static_cast<int>(lines.size()))
            break;
        step();
        if (bad) {
            result.badLine = lineNo;
            return result;
        }
    }
    static_assert(kFileLines == 25);
    result.values = v;
    result.lines = lineNo;
    return result;
}

// The size test refuses an empty text and a lone minus, since a digit must follow. A plus sign or
// a space fails too, and the last test keeps the number in the 32-bit range.
bool IsWholeNumberText(const std::string& text) {
    const std::size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > from && text.find_first_not_of("0123456789", from) == std::string::npos &&
           commandText::FieldValue(text, kMinWhole, kMaxWhole).has_value();
}

// Digits are needed on both sides of a point: 0.5 passes, .5 and 5. do not. In 1.2.3 the part
// after the first point still holds one and fails. A minus sign is no digit, so negatives are
// refused.
bool IsDecimalText(const std::string& text) {
    const std::size_t point = text.find('.');
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (point == std::string::npos)
        return digits(text) && text.size() <= 10;
    return digits(text.substr(0, point)) && digits(text.substr(point + 1)) && text.size() <= 20;
}

namespace {
bool IsLeftOut(const LeftOut& leftOut, const std::string& name) {
    return std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end();
}
}  // namespace

// The first refused field ends the check, with its message and no values. Fields in the list that
// are not sent or are left out are passed over and come back with their text as it was.
CheckedValues CheckForDownload(const SetupValues& values, int firmware, const LeftOut& leftOut) {
    SetupValues v = values;
    struct Field {
        const char* name;
        std::string* text;
        bool sent;
    };
    const Field fields[] = {
        {"Time-out Counter", &v.watchdog, true},  // sent on every firmware
        {"HCA", &v.hca, firmware >= 339},
        {"LCA", &v.lca, true},
        {"DO Boot", &v.doBoot, true},
        {"EO Boot", &v.eoBoot, true},
        {"Run", &v.runCurrent, true},
        {"Idle", &v.idleCurrent, true},
        {"Time", &v.idleTime, true},
        {"Tolerance", &v.tolRange, true},
        {"Idle Tol", &v.minTol, true},
        {"Error Range", &v.errorRange, true},
        {"Max Attempt", &v.maxAttempt, true},
    };
    for (const Field& f : fields) {
        if (!f.sent || IsLeftOut(leftOut, f.name))
            continue;
        const auto n = commandText::FieldValue(*f.text, kMinWhole, kMaxWhole);
        if (!n)
            return {std::nullopt, commandText::FieldRefused(f.name, *f.text, kMinWhole, kMaxWhole)};
        *f.text = numbers::plainText(*n);
    }
    if (!IsDecimalText(v.ratio))
        return {std::nullopt, commandText::FieldRefused("Ratio", v.ratio, 0, kMaxWhole)};
    return {v, {}};
}

// The baud rate's place in kBauds, counted from 1, is its code: 38400 gives DB=3. Any other text
// gives an empty string, which IsBaud takes as a refusal.
std::string BaudSetting(const std::string& baud) {
    for (int code = 1; code <= 5; ++code) {
        if (baud == kBauds[code - 1])
            return "DB=" + std::to_string(code);
    }
    return {};
}

std::string BaudOfCode(int code) {
    return code >= 1 && code <= 5 ? kBauds[code - 1] : "";
}

std::vector<DownloadStep> DownloadCommands(const SetupValues& v, int firmware, const LeftOut& leftOut) {
    std::vector<DownloadStep> steps = {
        {"SR=0"},
        {"SR0=0"},
        {"SR1=0"},
        {"ABORT"},
    };
    if (firmware >= 332)
        steps.push_back({"TOC=" + v.watchdog, false});
    // The same limit as in CheckForDownload, which passes over HCA below it; a lower limit here
    // would send text that was not checked.
    if (firmware >= 339)
        steps.push_back({"HCA=" + v.hca, false});
    // Bit 0 is auto run 0 and bit 1 is auto run 1: both set send SLOAD= 3, but only 1 below
    // firmware 332, where the second is dropped.
    int autoRun = 0;
    if (v.runOnBoot == 1)
        autoRun = bitHelpers::BitOr24(autoRun, 1);
    if (firmware >= 332 && v.runOnBoot2 == 1)
        autoRun = bitHelpers::BitOr24(autoRun, 2);
    const std::vector<DownloadStep> rest = {
        {"EDO=" + std::to_string(v.edo)},
        {"RZ=" + std::to_string(v.rz)},
        {"POL=" + numbers::plainText(v.polarity)},
        {v.rt != 0 ? "RT=1" : "RT=0"},
        {"LCA=" + v.lca},
        {"DOBOOT=" + v.doBoot},
        {"EOBOOT=" + v.eoBoot},
        {v.posicheckEnable != 0 ? "SL=1" : "SL=0"},
        {"CURR=" + v.runCurrent},
        {"CURI=" + v.idleCurrent},
        {"CURT=" + v.idleTime},
        {"SLT=" + v.tolRange},
        {"SLM=" + v.minTol},
        {"SLE=" + v.errorRange},
        {"SLA=" + v.maxAttempt},
        {"SLR=" + v.ratio},
        {"SLOAD= " + std::to_string(autoRun)},
        {std::string("IERR= ") + (v.ierr == 1 ? "1" : "0"), false},
        {"TOC=" + v.watchdog, false},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const std::pair<const char*, const char*> words[] = {
        {"TOC=", "Time-out Counter"}, {"HCA=", "HCA"},        {"RZ=", "RZ"},
        {"DOBOOT=", "DO Boot"},       {"EOBOOT=", "EO Boot"}, {"IERR=", "IERR"}};
    // Matching on the start of the command removes every copy, so a left-out Time-out Counter
    // takes away both TOC steps. The equals sign in each word stops it from matching a longer
    // command name.
    std::erase_if(steps, [&](const DownloadStep& step) {
        for (auto [word, name] : words) {
            if (step.command.starts_with(word) && IsLeftOut(leftOut, name))
                return true;
        }
        return false;
    });
    return steps;
}

}  // namespace tclSetup
