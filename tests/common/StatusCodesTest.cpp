#include <gtest/gtest.h>

#include "common/core/StatusCodes.h"

namespace {

using namespace statusCodes;

TEST(StatusCodes, MoveMode) {
    EXPECT_EQ(MoveModeText(0), "ABS");
    EXPECT_EQ(MoveModeText(1), "INC");
    EXPECT_EQ(MoveModeText(7), "INC");
}

TEST(StatusCodes, ProgramStates) {
    EXPECT_EQ(ProgramStateText(0), "Idle");
    EXPECT_EQ(ProgramStateText(1), "Running");
    EXPECT_EQ(ProgramStateText(2), "Paused");
    EXPECT_EQ(ProgramStateText(4), "Errored");
    for (int other : {3, 5, -1})
        EXPECT_FALSE(ProgramStateText(other)) << other;
}

TEST(StatusCodes, PosicheckStates) {
    const char* texts[] = {"IDLE",      "MOVING",  "CORRECTING", "STOPPING",  "ABORTING",
                           "JOGGING",   "HOMING",  "Z-HOMING",   "ERR-RANGE", "ERR-ATMPT",
                           "ERR-STALL", "ERR-LIM", "NA",         "LHOMING"};
    for (int code = 0; code < 14; ++code)
        EXPECT_EQ(PosicheckText(code), texts[code]) << code;
    EXPECT_FALSE(PosicheckText(14));
    EXPECT_FALSE(PosicheckText(-1));
}

TEST(StatusCodes, LatchStates) {
    EXPECT_EQ(LatchStateText(0), "OFF");
    EXPECT_EQ(LatchStateText(1), "WAITING");
    EXPECT_EQ(LatchStateText(2), "ON");
    EXPECT_FALSE(LatchStateText(5));
}

}  // namespace
