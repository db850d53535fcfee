// The start window's checks, the status texts, the About message and the loader job files.
#include <gtest/gtest.h>

#include "nwconsole/NwValues.h"

namespace {

// Pins down the text rules of the start window and the loader: which addresses and ports are
// accepted, how status codes and replies become display text, and the exact job lines. These are
// plain calls with no shared state, mostly driven by tables of input and expected result. An empty
// optional means the input was refused or has no text, which is kept apart from a valid value such
// as 0 or -1.
TEST(NwValues, AddressesAreDottedIPv4AndPortsOneTo65535) {
    for (const char* good : {"127.0.0.1", "192.168.1.50", "0.0.0.0", "255.255.255.255", "10.0.0.7"})
        EXPECT_TRUE(nwValues::IsDottedIPv4(good)) << good;
    // The whole text must match. An address followed by CR LF and OPE:CLEAR is refused, which
    // matters because the job lines carry the address as a line of their own.
    for (const char* bad : {"", "127.0.0", "127.0.0.1.", "127.0.0.256", "127.00.0.1", " 127.0.0.1",
                            "127.0.0.1\r\nOPE:CLEAR", "localhost", "1.2.3.4.5", "1..2.3", "-1.2.3.4"})
        EXPECT_FALSE(nwValues::IsDottedIPv4(bad)) << bad;
    // A port is returned in a signed 16-bit value, so the upper half comes out negative: 32768
    // gives -32768 and 65535 gives -1. Callers must test the optional and not the sign.
    const std::pair<const char*, std::optional<std::int16_t>> ports[] = {
        {"5001", 5001},          {"1", 1},
        {"32767", 32767},        {"32768", -32768},
        {"65535", -1},           {"0", std::nullopt},
        {"65536", std::nullopt}, {"", std::nullopt},
        {"-5", std::nullopt},    {" 5001", std::nullopt},
        {"50 01", std::nullopt}, {"5001\r\nOPE:CLEAR", std::nullopt},
    };
    for (const auto& [text, value] : ports)
        EXPECT_EQ(nwValues::PortValue(text), value) << text;
}

TEST(NwValues, StatusTexts) {
    const std::pair<int, std::optional<std::string>> sls[] = {
        {-1, "NA"},         {0, "IDLE"},      {2, "CORRECTING"},  {7, "Z-HOMING"},
        {8, "ERR-RANGE"},   {9, "ERR-ATMPT"}, {10, "ERR-LIM"},    {11, "ERR-STALL"},
        {12, std::nullopt}, {13, "L-HOMING"}, {14, std::nullopt}, {-2, std::nullopt},
    };
    for (const auto& [code, text] : sls)
        EXPECT_EQ(nwValues::PosicheckText(code), text) << code;
    EXPECT_EQ(nwValues::LatchText(0), "OFF");
    EXPECT_EQ(nwValues::LatchText(1), "WAITING");
    EXPECT_EQ(nwValues::LatchText(2), "ON");
    // A latch code without a word is shown as its number, whereas PosicheckText returns no value
    // for an unknown code.
    EXPECT_EQ(nwValues::LatchText(3), "3");
    const std::pair<const char*, const char*> sastat[] = {
        {"0", "Idle"}, {"1", "Running"}, {"2", "Paused"}, {"4", "Errored"},
        {"3", ""},     {"", ""},         {"?SASTAT", ""},
    };
    for (const auto& [reply, text] : sastat)
        EXPECT_EQ(nwValues::ProgramStateText(reply), text) << reply;
    // Spaces around a number are accepted, but other text after it is not, and neither is a number
    // too large for an int.
    const std::pair<const char*, std::optional<int>> values[] = {
        {"0", 0},
        {"-150", -150},
        {" 12 ", 12},
        {"", std::nullopt},
        {"?PX", std::nullopt},
        {"12 mm", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [reply, value] : values)
        EXPECT_EQ(nwValues::ReplyValue(reply), value) << reply;
}

TEST(NwValues, AboutTextListsTheMissingFeaturesBelowFirmware220) {
    // 220 is the first version without the list. The lines are separated by CR alone, and the last
    // feature has none after it.
    EXPECT_EQ(nwValues::AboutText("321", 220), "GUI Version: V321\r\rController Firmware: V220\r");
    EXPECT_EQ(nwValues::AboutText("321", 219),
              "GUI Version: V321\r\rController Firmware: V219\r\r"
              "The following GUI features are not supported by this firmware:\r\r"
              " - Jump to line 0 on stand-alone error\r - Support for stand-alone command [SR],[DN]\r"
              " - Multi-thread support (2)\r - Digital Input/Output polarity\r - Enable Output polarity\r"
              " - Time out counter\r - On-the-fly target change\r - L homing\r - HL homing");
}

TEST(NwValues, LoaderJobLinesInEachJobsOrder) {
    const nwValues::LoaderJobValues v{"7650", "127.0.0.1", "5001", "ZRN-NW"};
    using nwValues::LoaderJob;
    // The order differs by job and is compared exactly: Clear has DEV before BAU, Download has BAU
    // before DEV, and Upload puts IPA before POR and has no BAU line.
    EXPECT_EQ(nwValues::LoaderJobLines(LoaderJob::Clear, v),
              (std::vector<std::string>{"LIN:7650", "COM:ETHERNET", "POR:5001", "IPA:127.0.0.1",
                                        "DEV:", "BAU:", "OPE:CLEAR", "FIL:CompileOut.txt", "MOD:ZRN-NW"}));
    EXPECT_EQ(nwValues::LoaderJobLines(LoaderJob::Download, v),
              (std::vector<std::string>{"LIN:7650", "COM:ETHERNET", "POR:5001", "IPA:127.0.0.1",
                                        "BAU:", "DEV:", "OPE:DOWNLOAD", "FIL:CompileOut.txt", "MOD:ZRN-NW"}));
    EXPECT_EQ(nwValues::LoaderJobLines(LoaderJob::Upload, v),
              (std::vector<std::string>{"LIN:7650", "COM:ETHERNET", "IPA:127.0.0.1", "POR:5001",
                                        "DEV:", "OPE:UPLOAD", "FIL:CompileOut.txt", "MOD:ZRN-NW"}));
}

}  // namespace
