// The setup values: polarity word, parameter file and the download's command list.
#include <gtest/gtest.h>

#include "tclconsole/SetupValues.h"
#include "tests/support/FileLines.h"

namespace {

using tclSetup::SetupValues;

// Pins down the setup values in three outside forms: ten check rows packed into one polarity
// number, a parameter file of 25 text lines, and an ordered command list that varies with the
// firmware number. The file and command tests start from default values, change the fields of
// interest and compare the outcome, in places byte for byte. Parsing takes a second set of values,
// which supplies whatever the file does not hold, and it returns either complete values or the
// number of the bad line.
TEST(SetupValues, PolarityWordAndRows) {
    std::array<bool, 10> rows{};
    EXPECT_EQ(tclSetup::PolarityWord(rows), 0);
    rows[0] = rows[1] = true;  // Dir CCW, Limit High
    // Row 0 is worth 2 and row 1 is worth 16, giving 18, so a row's index is not its bit number.
    EXPECT_EQ(tclSetup::PolarityWord(rows), 18);
    rows.fill(true);
    // The ten rows stand for bit 1 and bits 4 to 12: 2 + (16 + 32 + ... + 4096) = 2 + 8176 = 8178.
    EXPECT_EQ(tclSetup::PolarityWord(rows), 8178);
    EXPECT_EQ(tclSetup::PolarityRows(2), (std::array<bool, 10>{true}));
    // Bits 0, 2, 3 and 13 belong to no row, so a word made of just these leaves all ten rows
    // clear.
    EXPECT_EQ(tclSetup::PolarityRows(8192 + 1 + 4 + 8), (std::array<bool, 10>{}));
    EXPECT_EQ(tclSetup::PolarityRows(4096)[9], true);
}

TEST(ParameterFile, InitialValuesSaveAsTheDeviceToolDoes) {
    EXPECT_EQ(
        tclSetup::FormatParameterFile(SetupValues()),
        "0\r\n0\r\n0\r\n300\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n1\r\n01\r\n9600\r\n1\r\n"
        " 0 \r\n 0 \r\n 0 \r\n0\r\n 0 \r\n300\r\n 0 \r\n");
}

TEST(ParameterFile, EmptyBoxesAndThirdStates) {
    SetupValues v;
    v.lca = "";
    v.watchdog = "";
    v.hca = "";
    v.posicheckEnable = 2;
    v.runOnBoot = 2;
    v.edo = 2;
    v.ena485 = false;
    const std::string file = tclSetup::FormatParameterFile(v);
    const auto back = tclSetup::ParseParameterFile(file, SetupValues());
    ASSERT_TRUE(back.values);
    // An empty lca is written as 0, while an empty watchdog or hca stays an empty line that the
    // parser has to accept.
    EXPECT_EQ(back.values->lca, "0");
    EXPECT_EQ(back.values->watchdog, "");
    EXPECT_EQ(back.values->hca, "");
    EXPECT_EQ(back.values->posicheckEnable, 1);  // an indeterminate box comes back checked
    EXPECT_EQ(back.values->runOnBoot, 0);        // ... or clear
    EXPECT_EQ(back.values->edo, 2);
    EXPECT_FALSE(back.values->ena485);
}

TEST(ParameterFile, RoundTripKeepsEveryValueAndTheRatio) {
    SetupValues v;
    v.polarity = 18 + 4096;
    v.doBoot = "3";
    v.eoBoot = "1";
    v.runCurrent = "1200";
    v.minTol = "7";
    v.runOnBoot = v.runOnBoot2 = v.ierr = v.ar = v.decEnable = v.rt = v.rz = 1;
    v.posicheckEnable = 1;
    v.deviceId = "42";
    v.baud = "115200";
    v.watchdog = "250";
    SetupValues start;
    // The ratio has no line in the file. It comes from the values passed in, which is why v gets
    // 2.5 before the comparison.
    start.ratio = "2.5";
    const auto back = tclSetup::ParseParameterFile(tclSetup::FormatParameterFile(v), start);
    ASSERT_TRUE(back.values);
    v.ratio = "2.5";
    EXPECT_EQ(*back.values, v);
}

TEST(ParameterFile, ABadLineIsNamedAndNothingIsTaken) {
    const std::string good = tclSetup::FormatParameterFile(SetupValues());
    auto withLine = [&](int n, const std::string& text) { return testsupport::WithLine(good, n, text); };
    // Being a number is not enough: 4800 is refused as the baud, and 7 and 00 as the two-digit
    // address. The explicit length 4 keeps the zero byte inside the string, and splitting the
    // literal stops the digits after \0 from being read as part of the escape.
    struct Case {
        int line;
        std::string text;
    } cases[] = {
        {1, "abc"}, {5, "3"},     {12, "x"},   {15, ""},   {16, "7"},
        {16, "00"}, {17, "4800"}, {19, " 5 "}, {25, "-1"},
        // A control character inside a number or a box text.
        {2, std::string("5\0" "12", 4)}, {6, "10\t00"}, {19, " 1\x7f "},
    };
    for (const Case& c : cases) {
        const auto r = tclSetup::ParseParameterFile(withLine(c.line, c.text), SetupValues());
        EXPECT_FALSE(r.values) << c.line << " " << c.text;
        EXPECT_EQ(r.badLine, c.line) << c.text;
    }
    // Spaces are tolerated on reading even where the writer puts none, and a 26th line is ignored.
    const auto spaced = tclSetup::ParseParameterFile(withLine(15, " 1 ") + "extra\r\n", SetupValues());
    ASSERT_TRUE(spaced.values);
    EXPECT_TRUE(spaced.values->ena485);
    EXPECT_EQ(tclSetup::ParseParameterFile(withLine(1, "18"), SetupValues()).values->polarity, 18);
}

// An older version's file of 20 lines, and files with other line ends, give what they hold.
TEST(ParameterFile, ShorterFilesAndOtherLineEnds) {
    SetupValues v;
    v.polarity = 18;
    v.runCurrent = "1200";
    v.minTol = "7";
    v.edo = v.ar = 1;
    v.decEnable = v.rt = 1;
    v.hca = "250";
    const std::string file = tclSetup::FormatParameterFile(v);
    std::string twenty;
    // Copies the first 20 lines with their line ends; adding 2 steps over the CR LF, so the next
    // search starts on the following line.
    for (std::size_t at = 0, n = 0; n < 20; ++n) {
        const std::size_t end = file.find("\r\n", at) + 2;
        twenty += file.substr(at, end - at);
        at = end;
    }
    const SetupValues start;
    // What the 20 lines hold, such as edo and ar, keeps the file's value, while hca falls back
    // from 250 to the starting 300.
    SetupValues fromTwenty = v;
    fromTwenty.decEnable = start.decEnable;  // lines 21 to 25 stay as the window had them
    fromTwenty.watchdog = start.watchdog;
    fromTwenty.rt = start.rt;
    fromTwenty.hca = start.hca;
    fromTwenty.rz = start.rz;
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        // Stepping past the inserted text keeps the loop from finding a match inside its own
        // replacement.
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        SetupValues expected;
    } cases[] = {
        {"20 lines", twenty, fromTwenty},
        {"LF", replace(file, "\r\n", "\n"), v},
        {"CR", replace(file, "\r\n", "\r"), v},
        {"no end after the last line", file.substr(0, file.size() - 2), v},
    };
    for (const auto& c : cases) {
        const auto r = tclSetup::ParseParameterFile(c.bytes, start);
        ASSERT_TRUE(r.values) << c.name << " line " << r.badLine;
        EXPECT_EQ(*r.values, c.expected) << c.name;
    }
    // A bad line in a short file is still named.
    EXPECT_EQ(tclSetup::ParseParameterFile(testsupport::WithLine(twenty, 16, "7"), start).badLine, 16);
}

// Folds the check flag into the text, so one comparison of string lists covers wording, order and
// flag together.
std::vector<std::string> Commands(const SetupValues& v, int firmware) {
    std::vector<std::string> out;
    for (const auto& s : tclSetup::DownloadCommands(v, firmware))
        out.push_back(s.command + (s.check ? "" : " (no check)"));
    return out;
}

TEST(DownloadCommands, FullListPerFirmware) {
    SetupValues v;
    v.polarity = 18;
    v.runOnBoot = v.runOnBoot2 = 1;
    v.ierr = 1;
    v.edo = 2;
    v.rt = 2;
    v.lca = "";
    v.watchdog = "40";
    v.ratio = "1.5";
    const std::vector<std::string> tail = {"EDO=2",    "RZ=0",  "POL=18", "RT=1",   "LCA=",   "DOBOOT=0",
                                           "EOBOOT=0", "SL=0",  "CURR=1", "CURI=1", "CURT=1", "SLT=1",
                                           "SLM=1",    "SLE=1", "SLA=1",  "SLR=1.5"};
    // From 339 the early part also has TOC and HCA, and SLOAD carries both boot boxes: 1 + 2 = 3.
    // At 331 both early commands are missing and SLOAD is 1 although runOnBoot2 is set.
    std::vector<std::string> at339 = {
        "SR=0", "SR0=0", "SR1=0", "ABORT", "TOC=40 (no check)", "HCA=300 (no check)"};
    at339.insert(at339.end(), tail.begin(), tail.end());
    at339.insert(at339.end(), {"SLOAD= 3", "IERR= 1 (no check)", "TOC=40 (no check)"});
    EXPECT_EQ(Commands(v, 339), at339);
    std::vector<std::string> at331 = {"SR=0", "SR0=0", "SR1=0", "ABORT"};
    at331.insert(at331.end(), tail.begin(), tail.end());
    at331.insert(at331.end(), {"SLOAD= 1", "IERR= 1 (no check)", "TOC=40 (no check)"});
    EXPECT_EQ(Commands(v, 331), at331);
    // 332 lies between the two lists: TOC already follows ABORT, but EDO comes next, so there is
    // no HCA yet.
    EXPECT_EQ(Commands(v, 332)[4], "TOC=40 (no check)");
    EXPECT_EQ(Commands(v, 332)[5], "EDO=2");
}

TEST(DownloadCommands, OnlyCheckedStatesCountAsOnWhereTheSequenceSaysSo) {
    SetupValues v;
    v.runOnBoot = 2;
    v.ierr = 2;
    v.posicheckEnable = 2;
    const auto c = Commands(v, 339);
    // State 2 counts as off for SLOAD and IERR but as on for SL, so the three cannot share one
    // conversion.
    EXPECT_NE(std::find(c.begin(), c.end(), "SLOAD= 0"), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "IERR= 0 (no check)"), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "SL=1"), c.end());
}

}  // namespace
