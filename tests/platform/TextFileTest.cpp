#include <gtest/gtest.h>

#include "platform/TextFile.h"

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
    };
    for (const auto& c : cases) EXPECT_EQ(splitLinesCR(c.text), c.lines) << c.text;
}

TEST(TextFile, JoinEndsEveryLineWithCrLf) {
    EXPECT_EQ(joinLinesCRLF({"A", "", "B"}), "A\r\n\r\nB\r\n");
    EXPECT_EQ(joinLinesCRLF({}), "");
}
