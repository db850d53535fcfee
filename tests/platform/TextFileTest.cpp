/*
 * Checks how text is cut into lines and joined again, and how files are read whole, read up to a
 * bound and replaced by a write. The line tests are tables of a text and the lines it must give.
 * The file tests work on real files under gtest's temporary folder and remove them at the end;
 * some also clear their path first, since a failed assertion in an earlier run skips that removal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <cstdio>

#include "platform/TextFile.h"

using platform::completeLinesCR;
using platform::joinLinesCRLF;
using platform::splitLinesCR;

TEST(TextFile, SplitsAtCarriageReturnAndDropsLineFeeds) {
    // The carriage return alone ends a line and a line feed vanishes wherever it stands, so
    // "A\nB\r" is the single line "AB". Text after the last carriage return still counts as a
    // line, but a final line end adds no empty one.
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

TEST(TextFile, AnyLineEndEndsALine) {
    // CR LF together count as one end, while LF or CR alone is a full end too. "A\n\r\nB" is
    // therefore LF and then a pair: two ends, with an empty line between A and B.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\nB\n", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\n\r\nB", {"A", "", "B"}},
        {"A\r\rB", {"A", "", "B"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::splitLinesAnyEnd(c.text), c.lines) << c.text;
}

TEST(TextFile, CharacterWalkDropsWhatFollowsTheLastCarriageReturn) {
    // Unlike splitLinesCR, a line counts here once its carriage return has come: "A\r\nB" gives
    // just "A", and "A\nB\n" gives nothing at all.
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
    // "C" is a separate literal because \xB0C would be read as one hex escape. The length 2 keeps
    // the zero byte, at which a plain C string would end.
    const std::string bytes = joinLinesCRLF({std::string("\xB0") + "C", std::string("\0\xFF", 2)});
    ASSERT_TRUE(platform::writeFileAtomic(path, bytes));
    EXPECT_EQ(platform::readFile(path), bytes);
    EXPECT_FALSE(platform::readFile(path + ".missing"));
    std::remove(path.c_str());
}

// A FIFO with no writer would block an ordinary open for ever; a folder is no file either.
TEST(TextFile, OnlyARegularFileIsRead) {
    const std::string fifo = ::testing::TempDir() + "/zrn-textfile-fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::readFile(fifo));
    EXPECT_FALSE(platform::readFile(::testing::TempDir()));
    std::remove(fifo.c_str());
}

// A file above the bound is refused by its size, unread; one whose size says less than it holds (a file
// that grows while read) is cut off one byte past the bound.
TEST(TextFile, ABoundedReadTakesAFileUpToItsBoundOnly) {
    const std::string path = ::testing::TempDir() + "/zrn-textfile-bound.txt";
    ASSERT_TRUE(platform::writeFileAtomic(path, "1234"));
    // The bound is inclusive: four bytes pass with bound 4 and are refused with 3. A refused or
    // unreadable file hands over no bytes, not even the part that was read.
    const struct {
        std::string path;
        std::size_t bound;
        platform::BoundedRead::Result result;
        std::string bytes;
    } cases[] = {
        {path, 4, platform::BoundedRead::Read, "1234"},
        {path, 3, platform::BoundedRead::TooLarge, ""},
        {path, 0, platform::BoundedRead::TooLarge, ""},
        {path + ".missing", 4, platform::BoundedRead::Unreadable, ""},
        {::testing::TempDir(), 4, platform::BoundedRead::Unreadable, ""},
        {"/proc/self/status", 8, platform::BoundedRead::TooLarge, ""},  // its size says 0
    };
    for (const auto& c : cases) {
        const platform::BoundedRead read = platform::readFileBounded(c.path, c.bound);
        EXPECT_EQ(read.result, c.result) << c.path << " " << c.bound;
        EXPECT_EQ(read.bytes, c.bytes) << c.path << " " << c.bound;
    }
    // A sparse file of 1 GB is refused at once.
    ASSERT_EQ(::truncate(path.c_str(), 1 << 30), 0);
    EXPECT_EQ(platform::readFileBounded(path, 1 << 20).result, platform::BoundedRead::TooLarge);
    std::remove(path.c_str());
}

TEST(TextFile, AWriteThroughALinkReplacesTheFileItNamesAndKeepsItsMode) {
    const std::string dir = ::testing::TempDir() + "/zrn-textfile-link";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/target.par", link = dir + "/link.par";
    ASSERT_TRUE(platform::writeFileAtomic(target, "old\r\n"));
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, link);

    // Two things could get lost here: a rename onto the link's own path would turn the link into a
    // plain file, and a freshly created file would not have mode 0640 by itself.
    ASSERT_TRUE(platform::writeFileAtomic(link, "new\r\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(platform::readFile(target), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(platform::writeFileAtomic(dir, "x"));  // a folder is not a file
    std::filesystem::remove_all(dir);
}

// The temporary file is created new under a name nobody can plant a link at beforehand.
TEST(TextFile, APlantedLinkBesideTheTargetIsNotFollowed) {
    const std::string dir = ::testing::TempDir() + "/zrn-textfile-planted";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/result.txt", victim = dir + "/victim.txt";
    ASSERT_TRUE(platform::writeFileAtomic(victim, "keep\r\n"));
    // These are easily guessed names for a temporary file; the process id fits because the write
    // runs in this same process. Opening any of them for writing would overwrite victim.txt
    // through the link.
    for (const std::string& name :
         {target + ".tmp" + std::to_string(::getpid()), target + ".tmp", target + "~"})
        std::filesystem::create_symlink(victim, name);
    ASSERT_TRUE(platform::writeFileAtomic(target, "new\r\n"));
    EXPECT_EQ(platform::readFile(target), "new\r\n");
    EXPECT_EQ(platform::readFile(victim), "keep\r\n");
    // A planted link renamed onto the target would show up here.
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    std::filesystem::remove_all(dir);
}

TEST(TextFile, AFailedWriteTellsWhyAndLeavesTheTarget) {
    const std::string dir = ::testing::TempDir() + "/zrn-textfile-failed";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/folder");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomic(dir + "/missing/result.txt", "x", &error));
    EXPECT_FALSE(error.empty());
    // Emptied so that the second check cannot pass or fail on the first call's message.
    error.clear();
    EXPECT_FALSE(platform::writeFileAtomic(dir + "/folder", "x", &error));
    EXPECT_EQ(error, "not a file");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder"));
    // Nothing is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

TEST(TextFile, JoinEndsEveryLineWithCrLf) {
    // The last line gets its end as well, so splitLinesCR gives the same three lines back. No
    // lines give an empty text, not a lone CR LF.
    EXPECT_EQ(joinLinesCRLF({"A", "", "B"}), "A\r\n\r\nB\r\n");
    EXPECT_EQ(joinLinesCRLF({}), "");
}
