// The About message: the feature lines the firmware lacks, CR-only separators.
#include <gtest/gtest.h>

#include "tclconsole/AboutInfo.h"

namespace {

// Ends in the bare "V": each test appends the firmware number it asked for.
const std::string kHead = "GUI Version: V343\r\rController Firmware: V";
const std::string kListHead = "The following GUI features are not supported by this firmware:\r";

TEST(AboutInfo, TextsPerFirmware) {
    EXPECT_EQ(tclAbout::AboutText("343", 339), kHead + "339\r\r");
    EXPECT_EQ(tclAbout::AboutText("343", 331),
              kHead + "331\r\r" + kListHead +
                  "\r - HL homing routine\r - EO polarity\r - Set enable boot-up state [EOBOOT]"
                  "\r - Ignore Error State (IERR)\r - Jump to line 0 on stand-alone error"
                  "\r - Support for stand-alone command [SR]\r - Multi-thread support (2)");
    const std::string at322 = tclAbout::AboutText("343", 322);
    const std::string last = "\r - Deceleration support [DEC,EDEC]\r - Auto-response feature [AR]";
    EXPECT_EQ(at322.substr(at322.size() - last.size()), last);
    // First and last position agree, so the line occurs once; the check above has already shown
    // that it is there.
    EXPECT_EQ(at322.find("Deceleration"), at322.rfind("Deceleration"));
    EXPECT_EQ(at322.find("SSPD fix"), std::string::npos);
    EXPECT_EQ(at322.find('\n'), std::string::npos);
}

TEST(AboutInfo, OldestFirmwareListsAllTwentyFiveOnce) {
    const std::string text = tclAbout::AboutText("343", 314);
    // Cuts off the head and the list heading by length, so the rest starts at the first "\r - "
    // and holds feature lines only.
    const std::string list = text.substr((kHead + "314\r\r" + kListHead).size());
    int lines = 0;
    // Searching from at + 1 steps past the match just counted, else the loop would find it
    // forever.
    for (std::size_t at = list.find("\r - "); at != std::string::npos; at = list.find("\r - ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 25);
    EXPECT_EQ(list.substr(list.rfind('\r')), "\r - Response Type [RT]");
    // One version later the line is gone: 314 lacks the feature, 315 has it.
    EXPECT_EQ(tclAbout::AboutText("343", 315).find("Response Type"), std::string::npos);
}

}  // namespace
