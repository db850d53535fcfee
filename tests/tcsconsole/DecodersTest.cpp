// What the ZRN-TC-S console reads from its device's replies, and its About text.
#include <gtest/gtest.h>

#include "tcsconsole/AboutInfo.h"
#include "tcsconsole/StatusDecoders.h"

namespace {

// Each word is a sum of bits. In 192 (128 + 64) and 129 (128 + 1) the text of bit 7 beats those of
// bits 6 and 0, while 6 (4 + 2) gives "DECEL". The three flags follow bits 3, 4 and 5 whatever the
// text: 64 + 16 lights the second beside "-LIM ERR", and bit 3 alone lights the first beside
// "IDLE".
TEST(TcsMotorStatus, TheLastTextThatAppliesWinsAndLampsFollowTheirBits) {
    struct Case {
        int word;
        tcsStatus::MotorStatus expected;
    } cases[] = {
        {0, {"IDLE", false, false, false}},          {41, {"MOVING", true, false, true}},  // bits 0, 3, 5
        {192, {"+LIM ERR", false, false, false}},    {129, {"+LIM ERR", false, false, false}},
        {64 + 16, {"-LIM ERR", false, true, false}}, {6, {"DECEL", false, false, false}},
        {256 + 8, {"IDLE", true, false, false}},  // bits above 7 are not shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcsStatus::DecodeMotorStatus(c.word), c.expected) << c.word;
}

// A letter after the digits is dropped, and a reply that holds no version gives nullopt rather
// than the number 0.
TEST(TcsReplies, FirmwareAddressAndBaud) {
    EXPECT_EQ(tcsStatus::FirmwareNumber("V315"), 315);
    EXPECT_EQ(tcsStatus::FirmwareNumber("V322B"), 322);
    EXPECT_EQ(tcsStatus::FirmwareNumber("0"), std::nullopt);  // a "VER" that timed out
    EXPECT_EQ(tcsStatus::FirmwareNumber("???"), std::nullopt);

    // The address is the two digits after the tag, and a name that ends before them gives an empty
    // one. "HVQ07" has the same shape as "TCQ07", so the tag decides the model.
    EXPECT_EQ(tcsStatus::AddressOfName("TCQ07"), "07");
    EXPECT_EQ(tcsStatus::AddressOfName("TC"), "");
    EXPECT_TRUE(tcsStatus::IsModelName("TCQ07"));
    EXPECT_FALSE(tcsStatus::IsModelName("0"));
    EXPECT_FALSE(tcsStatus::IsModelName("HVQ07"));

    // The reply is a code, not a rate. One outside the table, such as "7", and an empty one both
    // give an empty text.
    const std::pair<const char*, const char*> bauds[] = {{"1", "9600"}, {"5", "115200"}, {"7", ""}, {"", ""}};
    for (const auto& [reply, baud] : bauds)
        EXPECT_EQ(tcsStatus::BaudOfReply(reply), baud) << reply;
}

// The whole text is compared, so the lone \r after the GUI version counts as much as the \r\n
// pairs below it.
TEST(TcsAbout, ListsTheFeaturesWhateverTheFirmware) {
    EXPECT_EQ(tcsAbout::AboutText("V315"),
              "GUI Version: V315\rFirmware Version: V315\r\n\r\n"
              "The following GUI features are not supported by this firmware:\r\n\r\n"
              " - Standalone multi-threading Capability.\r\n"
              " - HL+/- Commands.\r\n"
              " - Time Out Watchdog (TOC Command).\r\n");
}

}  // namespace
