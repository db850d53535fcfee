// The status codes the consoles poll, reply in and text out, as the devices document them. A code
// without a text leaves the display as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/core/Numbers.h"
#include "common/core/StatusCodes.h"

namespace {

using namespace statusCodes;

struct ReplyCase {
    const char* reply;
    // std::nullopt stands for a code without a text. It compares unequal to an empty string, so a
    // decoder that returned "" for such a code would fail its row.
    std::optional<std::string> text;
};

// A reply that replyInt32 cannot parse is reported by a non-fatal check and then goes on as -1, so
// the remaining rows of the table still run.
int codeOf(const char* reply) {
    const auto code = numbers::replyInt32(reply);
    EXPECT_TRUE(code.has_value()) << reply;
    return code.value_or(-1);
}

// "MM"
TEST(StatusCodes, MoveMode) {
    // The 7 shows that INC is not tied to code 1 alone, unlike the other tables here, where a code
    // outside the list has no text.
    const ReplyCase cases[] = {{"0", "ABS"}, {"1", "INC"}, {"7", "INC"}};
    for (const auto& c : cases)
        EXPECT_EQ(MoveModeText(codeOf(c.reply)), c.text) << c.reply;
}

// "SASTAT"
TEST(StatusCodes, ProgramState) {
    // Code 3 is a gap between Paused and Errored, so a check of the range 0 to 4 would not be
    // enough.
    const ReplyCase cases[] = {{"0", "Idle"},       {"1", "Running"}, {"2", "Paused"},
                               {"3", std::nullopt}, {"4", "Errored"}, {"5", std::nullopt},
                               {"-1", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgramStateText(codeOf(c.reply)), c.text) << c.reply;
}

// "SLS"
TEST(StatusCodes, PosicheckState) {
    // The texts run without a gap from 0 to 13; 14 and -1 are the nearest codes outside either
    // end.
    const ReplyCase cases[] = {
        {"0", "IDLE"},      {"1", "MOVING"},    {"2", "CORRECTING"},  {"3", "STOPPING"},
        {"4", "ABORTING"},  {"5", "JOGGING"},   {"6", "HOMING"},      {"7", "Z-HOMING"},
        {"8", "ERR-RANGE"}, {"9", "ERR-ATMPT"}, {"10", "ERR-STALL"},  {"11", "ERR-LIM"},
        {"12", "NA"},       {"13", "LHOMING"},  {"14", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(PosicheckText(codeOf(c.reply)), c.text) << c.reply;
}

// "LTS" and "SYNS"
TEST(StatusCodes, LatchState) {
    const ReplyCase cases[] = {
        {"0", "OFF"}, {"1", "WAITING"}, {"2", "ON"}, {"3", std::nullopt}, {"5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(LatchStateText(codeOf(c.reply)), c.text) << c.reply;
}

}  // namespace
