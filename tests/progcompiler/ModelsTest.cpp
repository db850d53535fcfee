/*
 * Checks two properties of a model name: which variable numbers it allows and which axis group it
 * belongs to. The range cases try each number around the limits through isVarInRange(). The group
 * tests ask all five group functions about each name, so a model that falls into two groups fails
 * as surely as one that falls into none. Names are compared exactly, with upper and lower case
 * distinct.
 */
#include <gtest/gtest.h>

#include "progcompiler/lib/models.h"
#include "tests/support/Printable.h"

namespace {

struct RangeCase {
    const char* model;
    // Both ends are included. With 1 and 0 no number satisfies the test's condition, so each
    // answer must be false.
    std::int32_t first, last;  // first > last: no variables
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << printable::Quoted(c.model) << " V" << c.first << "..V" << c.last;
}

class VariableRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VariableRange, AllowsExactlyItsRange) {
    const auto& c = GetParam();
    // Runs from below the lowest first number, 0, to above the highest last number, 100, so both
    // ends of each range are crossed.
    for (std::int32_t n = -2; n <= 102; ++n) {
        EXPECT_EQ(compiler::isVarInRange(c.model, n), n >= c.first && n <= c.last) << c.model << " V" << n;
    }
}

// Models differ at both ends: 0 to 49 and 1 to 50 are both fifty variables, but V0 exists only in
// the first. The lower-case zrn-hv must get no variables at all.
INSTANTIATE_TEST_SUITE_P(
    Models, VariableRange,
    ::testing::Values(RangeCase{"ZRN-GB", 0, 49}, RangeCase{"XRL-51", 1, 50}, RangeCase{"XRL-X1", 1, 50},
                      RangeCase{"ZRN-HV", 1, 100}, RangeCase{"KVX-90", 1, 100}, RangeCase{"KVX-43", 0, 99},
                      RangeCase{"KVX-44F", 0, 99}, RangeCase{"ZRN-TC-S", 0, 31}, RangeCase{"XRL-C1", 0, 31},
                      RangeCase{"KVX-41", 0, 63}, RangeCase{"KVX-44T", 1, 0}, RangeCase{"XRL-NW", 1, 0},
                      RangeCase{"zrn-hv", 1, 0}, RangeCase{"XRL-C3", 1, 50}, RangeCase{"ZRN-NW", 1, 100},
                      RangeCase{"XRL-E1", 1, 100}, RangeCase{"XRL-X2", 1, 100}, RangeCase{"XRL-21", 1, 100},
                      RangeCase{"ZRN-TC-L", 0, 99}, RangeCase{"KVX-42", 0, 99}, RangeCase{"KVX-44S", 0, 99},
                      RangeCase{"KVX-21", 0, 63}, RangeCase{"KVX-22", 0, 63}));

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
    // The empty name must be handled as well and belong to no group.
    for (const char* none : {"KVX-44T", "ZRN-hv", ""}) {
        const std::string m = none;
        EXPECT_FALSE(isKvx41Model(m) || isFourAxisModel(m) || isTwoAxisModel(m) || isSingleAxisGroup1(m) ||
                     isSingleAxisGroup2(m))
            << none;
    }
}

// Each model name of the product line and the one group it belongs to ("" for none).
TEST(ModelGroups, EveryModelInItsGroup) {
    using namespace compiler;
    // The group names are labels of this test only. KVX-44 shows that the beginning of a valid
    // name is not enough.
    const std::pair<const char*, const char*> models[] = {
        {"KVX-41", "kvx41"},  {"KVX-42", "four"}, {"KVX-43", "four"}, {"KVX-44S", "four"},
        {"KVX-44F", "four"},  {"KVX-44T", ""},    {"KVX-22", "two"},  {"KVX-21", "two"},
        {"XRL-X2", "one1"},   {"XRL-E1", "one1"}, {"XRL-C1", "one1"}, {"ZRN-TC-S", "one1"},
        {"ZRN-TC-L", "one1"}, {"ZRN-HV", "one1"}, {"ZRN-NW", "one1"}, {"XRL-NW", "one1"},
        {"XRL-51", "one1"},   {"XRL-X1", "one2"}, {"ZRN-GB", "one2"}, {"XRL-C3", "one2"},
        {"XRL-21", "one2"},   {"KVX-90", "one2"}, {"KVX-44", ""},     {"kvx-41", ""},
    };
    for (const auto& [name, group] : models) {
        // Copied into strings so that the comparisons below compare text; on the plain pointers ==
        // would compare addresses.
        const std::string m = name, g = group;
        EXPECT_EQ(isKvx41Model(m), g == "kvx41") << name;
        EXPECT_EQ(isFourAxisModel(m), g == "four") << name;
        EXPECT_EQ(isTwoAxisModel(m), g == "two") << name;
        EXPECT_EQ(isSingleAxisGroup1(m), g == "one1") << name;
        EXPECT_EQ(isSingleAxisGroup2(m), g == "one2") << name;
    }
}

}  // namespace
