#include <gtest/gtest.h>

#include "common/core/CommandText.h"
#include "common/core/SerialSettingsText.h"
#include "tests/support/Printable.h"

namespace {

struct PortCase {
    const char* text;
    int port;
};
void PrintTo(const PortCase& c, std::ostream* os) {
    *os << printable::Quoted(c.text);
}

class PortTexts : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortTexts, GiveTheirPortNumber) {
    EXPECT_EQ(serialSettingsText::PortNumberOfText(GetParam().text), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Texts, PortTexts,
                         ::testing::Values(PortCase{"COM1", 1}, PortCase{"COM7", 7}, PortCase{"COM9", 9},
                                           PortCase{"COM10", 10}, PortCase{"COM12", 12},
                                           PortCase{"COM15", 15}, PortCase{"COM", 0}, PortCase{"COMX9", 0},
                                           PortCase{"", 0}, PortCase{"COM1X", 0}));

TEST(SerialSettingsText, UsablePortsAndAddresses) {
    using namespace serialSettingsText;
    EXPECT_FALSE(IsPortNumber(0));
    EXPECT_TRUE(IsPortNumber(1));
    EXPECT_TRUE(IsPortNumber(15));
    EXPECT_FALSE(IsPortNumber(16));
    for (const char* good : {"00", "01", "99"})
        EXPECT_TRUE(IsDeviceAddress(good)) << good;
    for (const char* bad : {"", "1", "100", "a1", " 1", "-1"})
        EXPECT_FALSE(IsDeviceAddress(bad)) << bad;
    EXPECT_EQ(TwoDigits(0), "00");
    EXPECT_EQ(TwoDigits(7), "07");
    EXPECT_EQ(TwoDigits(42), "42");
}

TEST(CommandText, RemovesEveryControlCharacter) {
    EXPECT_EQ(commandText::RemoveControlCharacters(std::string("J\r+\n\0\t\x1b\x7f", 8)), "J+");
    EXPECT_EQ(commandText::RemoveControlCharacters("X-1 000 \xe9"), "X-1 000 \xe9");
}

}  // namespace
