/*
 * Converts the setup values between three forms: the polarity word, the download commands and the
 * parameter file. Word builds both polarity words from one bit table each, and the two From
 * functions read them back through the same tables. FormatParameterFile and ParseParameterFile
 * share no list of lines, so a change in the order of one must be made in the other. Parsing works
 * on a copy of the earlier values, and a bad line discards the whole copy.
 */
#include "NwSetupValues.h"

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "common/core/SetupLists.h"
#include "nwconsole/NwValues.h"
#include "platform/TextFile.h"

namespace nwSetup {

namespace {

// Both tables are indexed by polarity group. They part at index 5, because the file word spends
// three bits (8 to 10) on the encoder mode and the device word two (8 and 9): Output is bit 10 for
// the device, 11 in the file.
constexpr std::array<int, kPolarityGroups> kDeviceBits = {1, 4, 5, 6, 7, 10, 11, 12, 13};
constexpr std::array<int, kPolarityGroups> kFileBits = {1, 4, 5, 6, 7, 11, 12, 13, 14};

bool Bit(std::int32_t word, int n) {
    std::int32_t value = 1 << n;
    return bitHelpers::BitAnd24(word, value) == value;
}

// x1, x2 and x4 are the encoder bits of the wanted form, and -1 means that the mode sets no bit.
// An encoder value other than 2 or 4 counts as 1.
std::int32_t Word(const Polarity& p, const std::array<int, kPolarityGroups>& bits, int x1, int x2, int x4) {
    std::int32_t word = 0;
    auto add = [&](int bit) {
        std::int32_t value = 1 << bit;
        word = bitHelpers::BitOr24(word, value);
    };
    for (int g = 0; g < 5; ++g) {
        if (p.high[g])
            add(bits[g]);
    }
    const int encoderBit = p.encoder == 4 ? x4 : p.encoder == 2 ? x2 : x1;
    if (encoderBit >= 0)
        add(encoderBit);
    for (int g = 5; g < kPolarityGroups; ++g) {
        if (p.high[g])
            add(bits[g]);
    }
    return word;
}

std::string CheckLine(int value) {
    return " " + std::to_string(value) + " ";
}

}  // namespace

std::int32_t DeviceWord(const Polarity& p) {
    // Mode 1 has no bit here. Dir high with mode 4 gives bits 1 and 9: 2 + 512 = 514.
    return Word(p, kDeviceBits, -1, 8, 9);
}

std::int32_t FileWord(const Polarity& p) {
    // Each mode has its own bit, so Dir high with mode 1 gives 2 + 256 = 258, where the device
    // word would be 2.
    return Word(p, kFileBits, 8, 9, 10);
}

Polarity FromDeviceWord(std::int32_t word) {
    Polarity p;
    for (int g = 0; g < kPolarityGroups; ++g)
        p.high[g] = Bit(word, kDeviceBits[g]);
    p.encoder = Bit(word, 9) ? 4 : Bit(word, 8) ? 2 : 1;
    return p;
}

// The tests run upwards and the last set bit wins: with bits 8 and 10 both set the mode becomes 4.
// With none set, the copy taken from before keeps its mode.
Polarity FromFileWord(std::int32_t word, const Polarity& before) {
    Polarity p = before;
    for (int g = 0; g < kPolarityGroups; ++g)
        p.high[g] = Bit(word, kFileBits[g]);
    if (Bit(word, 8))
        p.encoder = 1;
    if (Bit(word, 9))
        p.encoder = 2;
    if (Bit(word, 10))
        p.encoder = 4;
    return p;
}

std::vector<std::string> DownloadCommands(const SetupValues& v) {
    // The two boxes become one number: the first adds 1, the second 2, so both checked send
    // "SLOAD=3". A third-state 2 counts as checked, here and in flag.
    const int autoRun = (v.runOnBoot != 0 ? 1 : 0) + (v.runOnBoot2 != 0 ? 2 : 0);
    auto flag = [](int value) { return std::string(value != 0 ? "1" : "0"); };
    // Microstep, the currents, the idle time and the direction are not sent here; they go only
    // into the parameter file.
    return {"SLOAD=" + std::to_string(autoRun),
            "SL=" + flag(v.posicheckEnable),
            "SLT=" + v.tolRange,
            "SLE=" + v.errorRange,
            "SLA=" + v.maxAttempt,
            "SLR=" + v.ratio,
            "IP=" + v.ipAddr,
            "POL=" + std::to_string(DeviceWord(v.polarity)),
            "TOC=" + v.watchdog,
            "DOBOOT=" + v.doBoot,
            "EOBOOT=" + v.eoBoot,
            "EDEC=" + std::to_string(v.enaDec),
            "RZ=" + flag(v.rz),
            "IERR=" + flag(v.ierr),
            "LCA=" + v.lca,
            "HCA=" + v.hca};
}

std::string FormatParameterFile(const SetupValues& v) {
    // The position in this list is the line number ParseParameterFile expects. The blanks around
    // check-box numbers are accepted again there, since ReplyValue allows spaces.
    const std::vector<std::string> lines = {
        std::to_string(FileWord(v.polarity)),
        CheckLine(v.posicheckEnable),
        v.ratio,
        v.maxAttempt,
        v.tolRange,
        v.errorRange,
        v.microstep,
        v.runCurrent,
        v.idleCurrent,
        v.idleTime,
        v.direct,
        CheckLine(v.runOnBoot),
        v.ipAddr,
        CheckLine(v.runOnBoot2),
        CheckLine(v.enaDec),
        v.doBoot,
        v.eoBoot,
        v.watchdog,
        CheckLine(v.rz),
        CheckLine(v.ierr),
        v.lca,
        v.hca,
    };
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

ParseResult ParseParameterFile(const std::string& bytes, const SetupValues& before) {
    const std::vector<std::string> lines = platform::splitLinesAnyEnd(bytes);
    SetupValues v = before;
    int n = 0;
    // A file that ends early, every line of it valid (an older program's), gives the lines it holds.
    bool ended = false;
    // n already counts the missing line when the file ends early, hence n - 1. A file of 20 valid
    // lines stops at n = 21 and returns 20 lines, with lca and hca left as they were before.
    auto fail = [&] { return ended ? ParseResult{v, 0, n - 1} : ParseResult{std::nullopt, n}; };
    auto text = [&](std::string& into) {
        ++n;
        if (n > static_cast<int>(lines.size())) {
            ended = true;
            return false;
        }
        const std::string& line = lines[n - 1];
        // A control character (a NUL or TAB inside a number) makes the line bad.
        if (line != commandText::RemoveControlCharacters(line))
            return false;
        into = line;
        return true;
    };
    auto number = [&](int& into, int max) {
        // Read into a local text first, so the target changes only once the number is known to lie
        // between 0 and max.
        std::string t;
        if (!text(t))
            return false;
        const auto value = nwValues::ReplyValue(t);
        if (!value || *value < 0 || *value > max)
            return false;
        into = *value;
        return true;
    };
    auto entry = [&](std::string& into, const std::vector<std::string>& items) {
        // The text is stored before the list is searched; that does no harm, because a failed
        // entry returns no values.
        return text(into) && setupLists::Contains(items, into);
    };
    int polarity = 0;
    if (!number(polarity, 0x7fffffff))
        return fail();
    v.polarity = FromFileWord(polarity, before.polarity);
    // The || chain reads one line per operand, from left to right, and stops at the first failure,
    // which leaves n at that line. Reordering the operands would assign lines to the wrong
    // settings.
    if (!number(v.posicheckEnable, 1) || !text(v.ratio) || !text(v.maxAttempt) || !text(v.tolRange) ||
        !text(v.errorRange) || !entry(v.microstep, setupLists::MicrostepItems()) ||
        !entry(v.runCurrent, setupLists::CurrentItems()) ||
        !entry(v.idleCurrent, setupLists::CurrentItems()) ||
        !entry(v.idleTime, setupLists::IdleTimeItems()) || !entry(v.direct, setupLists::DirectionItems()) ||
        !number(v.runOnBoot, 1) || !text(v.ipAddr) || !number(v.runOnBoot2, 1) || !number(v.enaDec, 2) ||
        !text(v.doBoot) || !text(v.eoBoot) || !text(v.watchdog) || !number(v.rz, 1) || !number(v.ierr, 1) ||
        !text(v.lca) || !text(v.hca))
        return fail();
    return {v, 0, n};
}

}  // namespace nwSetup
