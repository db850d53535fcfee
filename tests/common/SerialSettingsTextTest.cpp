/*
 * Pins the text rules for serial settings and for commands built from typed text. Port names are
 * checked from a table of parameters; the range, address and two-digit helpers are called
 * directly. The command tests go from stripping control characters, through accepting a number
 * within given bounds, to the message that quotes a refused text. The functions under test are
 * called with literal input, so the tests share no state and need no order.
 */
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

// Whatever follows "COM" must be digits to its end: "COM1X" gives 0, not 1. That 0 means no port,
// and IsPortNumber refuses it.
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
    // The explicit length of 8 keeps the embedded NUL and what follows it; a plain literal would
    // end there.
    EXPECT_EQ(commandText::RemoveControlCharacters(std::string("J\r+\n\0\t\x1b\x7f", 8)), "J+");
    EXPECT_EQ(commandText::RemoveControlCharacters("X-1 000 \xe9"), "X-1 000 \xe9");
}

struct FieldCase {
    std::string text;
    std::optional<std::int32_t> value;
};

// What a box may put into a numeric command: a number of the field's range, nothing else.
TEST(CommandText, AFieldTakesOnlyANumberOfItsRange) {
    // Both bounds are allowed, and "2.5" loses its fraction. The literal "5\0" "12" is split
    // because \012 would be read as one octal escape.
    const FieldCase cases[] = {
        {"100", 100},        {" -5 ", -5},          {"2.5", 2},           {"0", 0},
        {"1000", 1000},      {"1001", std::nullopt}, {"-6", std::nullopt}, {"", std::nullopt},
        {"100@09J+", std::nullopt}, {std::string("5\0" "12", 4), std::nullopt}, {"5\t", std::nullopt},
        {"1e3", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandText::FieldValue(c.text, -5, 1000), c.value) << testing::PrintToString(c.text);
}

TEST(CommandText, ARefusedFieldIsNamedAndQuotedShort) {
    EXPECT_EQ(commandText::FieldRefused("Position", "100@09J+", -8388607, 8388607),
              "Position: \"100@09J+\" is not a number from -8388607 to 8388607. Nothing was sent.");
    // Of the 102 characters passed in, the line end is removed and 64 of the 100 x's remain.
    const std::string quoted = commandText::Quoted(std::string(100, 'x') + "\r\n");
    EXPECT_EQ(quoted, std::string(64, 'x'));
    EXPECT_EQ(commandText::Quoted("?SA\r1"), "?SA1");
}

}  // namespace
