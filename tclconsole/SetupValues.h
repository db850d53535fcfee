// The settings of the ZRN-TC-L setup window as plain values: the parameter file that keeps them and
// the command list that writes them into the device.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tclSetup {

// The ten polarity rows, in their order, and the bit of the polarity word ("POL") each one sets.
constexpr int kPolarityRows = 10;
constexpr std::array<int, kPolarityRows> kPolarityBits = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// The word of the rows whose second option ("High", or "CCW" for Dir) is chosen; bits built with BitOr24.
std::int32_t PolarityWord(const std::array<bool, kPolarityRows>& high);
// Which rows a word selects; bits outside the rows are ignored.
std::array<bool, kPolarityRows> PolarityRows(std::int32_t word);

// Check-box values are 0 (clear), 1 (checked) or 2 (indeterminate). Texts are as the boxes show them.
struct SetupValues {
    std::int32_t polarity = 0;
    std::string doBoot = "0", eoBoot = "0", lca = "300", hca = "300", watchdog = "0";
    int posicheckEnable = 0;
    std::string runCurrent = "1", idleCurrent = "1", idleTime = "1";
    std::string tolRange = "1", errorRange = "1", maxAttempt = "1", ratio = "1", minTol = "1";
    int runOnBoot = 0, runOnBoot2 = 0, ierr = 0, edo = 0, ar = 0, decEnable = 0, rt = 0, rz = 0;
    bool ena485 = true;
    std::string deviceId = "01", baud = "9600";

    bool operator==(const SetupValues&) const = default;
};

// The 25-line parameter file, each line ended by CR LF. The ratio is not in it.
std::string FormatParameterFile(const SetupValues& values);

// The whole file is checked before anything is taken from it. `values` gives what the file does not
// hold (the ratio, and the settings after the last line of a shorter file). Lines end with CR LF, CR
// or LF.
struct ParseResult {
    std::optional<SetupValues> values;
    int badLine = 0;  // the first line that does not hold its value
    int lines = 0;    // the lines it held, at most 25: the settings it gave
};
ParseResult ParseParameterFile(const std::string& bytes, const SetupValues& values);

// Settings a download leaves out, by name ("Time-out Counter", "HCA", "RZ", "DO Boot", "EO Boot",
// "IERR"): a device whose firmware lacks them was never asked for them. Their commands are not sent and
// their boxes not checked.
using LeftOut = std::vector<std::string>;

// The settings part of a download, before the communication method, device id and baud rate: each
// command and whether the sequence stops after it when the link has failed.
struct DownloadStep {
    std::string command;
    bool check = true;
};
std::vector<DownloadStep> DownloadCommands(const SetupValues& values, int firmwareVersion,
                                           const LeftOut& leftOut = {});

// The values a download may send: every box text that goes into a command as its number (the ratio as
// a decimal number), or the message naming the first field whose text is none ("Nothing was sent.").
struct CheckedValues {
    std::optional<SetupValues> values;
    std::string refusal;
};
CheckedValues CheckForDownload(const SetupValues& values, int firmwareVersion, const LeftOut& leftOut = {});
// A reply of a text field's form: digits with an optional minus, in 32 bits (the ratio: digits with an
// optional decimal point).
bool IsWholeNumberText(const std::string& text);
bool IsDecimalText(const std::string& text);

// The "DB=" setting of a baud rate text ("9600" .. "115200"); empty for another text.
std::string BaudSetting(const std::string& baud);
// The baud rate text of a BaudCode 1 .. 5; empty for another code.
std::string BaudOfCode(int code);

}  // namespace tclSetup
