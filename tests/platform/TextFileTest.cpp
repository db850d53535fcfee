#include <gtest/gtest.h>

#include <cstdio>

#include "platform/TextFile.h"

using platform::completeLinesCR;
using platform::joinLinesCRLF;
using platform::splitLinesCR;

TEST(TextFile, SplitsAtCarriageReturnAndDropsLineFeeds) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\nB\r", {"AB"}},
        {"\r\n", {""}},
        {"A\r\nB", {"A", "B"}},
        {"L0\r\nL1\r\n\r\n", {"L0", "L1", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLinesCR(c.text), c.lines) << c.text;
}

TEST(TextFile, CharacterWalkDropsWhatFollowsTheLastCarriageReturn) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"A\r\nB", {"A"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"L0\r\nL1\r\n\r\n", {"L0", "L1", ""}},
        {"A\nB\n", {}},
        {"\r\r", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeLinesCR(c.text), c.lines) << c.text;
}

TEST(TextFile, BytesAboveSevenBitsSurviveAWriteAndRead) {
    const std::string path = ::testing::TempDir() + "/zrn-textfile-bytes.txt";
    const std::string bytes = joinLinesCRLF({std::string("\xB0") + "C", std::string("\0\xFF", 2)});
    ASSERT_TRUE(platform::writeFileAtomic(path, bytes));
    EXPECT_EQ(platform::readFile(path), bytes);
    EXPECT_FALSE(platform::readFile(path + ".missing"));
    std::remove(path.c_str());
}

TEST(TextFile, JoinEndsEveryLineWithCrLf) {
    EXPECT_EQ(joinLinesCRLF({"A", "", "B"}), "A\r\n\r\nB\r\n");
    EXPECT_EQ(joinLinesCRLF({}), "");
}
