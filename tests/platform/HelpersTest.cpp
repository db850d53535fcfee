// The test helpers for waits and the program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/ProgramFolder.h"
#include "platform/Sleep.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Checks the helpers that other tests lean on: a clock that records waits instead of spending
// them, and a temporary program folder that replaces the real one. Both work through object
// lifetime, so the inner scopes matter: what follows them sees the state after destruction.
TEST(FakeClock, RecordsEachWaitAndReturnsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    {
        testsupport::FakeClock clock;
        platform::Sleep(1000);
        platform::Sleep(200);
        platform::Sleep(1);
        EXPECT_EQ(clock.waits(), (std::vector<int>{1000, 200, 1}));
        EXPECT_EQ(clock.totalMs(), 1201);
    }
    // The recorded waits add up to 1201 ms, so a real wait would break this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(Sleep, RealWaitTakesItsTime) {
    const auto start = std::chrono::steady_clock::now();
    platform::Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(TempProgramFolder, IsFreshHoldsExeAndIsRemovedAfterwards) {
    const std::string running = platform::ProgramFolder();
    std::string made;
    {
        testsupport::TempProgramFolder a;
        made = a.path();
        EXPECT_EQ(platform::ProgramFolder(), made);
        EXPECT_EQ(platform::ExeFolder(), made + "/EXE");
        EXPECT_TRUE(std::filesystem::is_directory(a.exe()));
        EXPECT_TRUE(std::filesystem::is_empty(a.exe()));
        // A second folder made while the first still exists must get its own path; it is destroyed
        // first, before a.
        testsupport::TempProgramFolder b;
        EXPECT_NE(b.path(), made);
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_EQ(platform::ProgramFolder(), running);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(platform::ProgramFolder(), ZRN_BIN_DIR);
}

}  // namespace
