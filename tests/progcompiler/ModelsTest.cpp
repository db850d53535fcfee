#include <gtest/gtest.h>

#include "progcompiler/lib/models.h"

namespace {

struct RangeCase {
    const char* model;
    std::int32_t first, last;  // first > last: no variables
};

class VariableRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VariableRange, AllowsExactlyItsRange) {
    const auto& c = GetParam();
    for (std::int32_t n = -2; n <= 102; ++n) {
        EXPECT_EQ(compiler::isVarInRange(c.model, n), n >= c.first && n <= c.last) << c.model << " V" << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, VariableRange,
                         ::testing::Values(RangeCase{"ZRN-GB", 0, 49}, RangeCase{"XRL-51", 1, 50},
                                           RangeCase{"XRL-X1", 1, 50}, RangeCase{"ZRN-HV", 1, 100},
                                           RangeCase{"KVX-90", 1, 100}, RangeCase{"KVX-43", 0, 99},
                                           RangeCase{"KVX-44F", 0, 99}, RangeCase{"ZRN-TC-S", 0, 31},
                                           RangeCase{"XRL-C1", 0, 31}, RangeCase{"KVX-41", 0, 63},
                                           RangeCase{"KVX-44T", 1, 0}, RangeCase{"XRL-NW", 1, 0},
                                           RangeCase{"zrn-hv", 1, 0}));

TEST(ModelGroups, Membership) {
    using namespace compiler;
    EXPECT_TRUE(isFourAxisModel(std::string("KVX-44S")));
    EXPECT_FALSE(isFourAxisModel(std::string("KVX-44T")));
    EXPECT_FALSE(isFourAxisModel(std::string("KVX-41")));
    EXPECT_TRUE(isKvx41Model(std::string("KVX-41")));
    EXPECT_TRUE(isTwoAxisModel(std::string("KVX-21")));
    EXPECT_TRUE(isSingleAxisGroup1(std::string("ZRN-HV")));
    EXPECT_TRUE(isSingleAxisGroup1(std::string("XRL-NW")));
    EXPECT_TRUE(isSingleAxisGroup2(std::string("XRL-X1")));
    EXPECT_TRUE(isSingleAxisGroup2(std::string("ZRN-GB")));
    for (const char* none : {"KVX-44T", "ZRN-hv", ""}) {
        const std::string m = none;
        EXPECT_FALSE(isKvx41Model(m) || isFourAxisModel(m) || isTwoAxisModel(m) || isSingleAxisGroup1(m) ||
                     isSingleAxisGroup2(m))
            << none;
    }
}

}  // namespace
