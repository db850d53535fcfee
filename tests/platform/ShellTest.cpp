/*
 * Runs real programs, mostly /bin/sh, through ShellAndWait and checks that true means the program
 * was started and has ended, whatever its exit code, and false that it could not be started. The
 * scripts leave what they found in a file of a temporary folder, and the test reads it back after
 * the call. With sh -c the first argument after the script becomes $0, which is how the output
 * path gets in.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "tests/support/TempProgramFolder.h"

using platform::ShellAndWait;

namespace {

TEST(ShellAndWait, ReturnsOnlyAfterTheChildEnded) {
    testsupport::TempProgramFolder dir;
    const std::string out = dir.exeFile("done.txt");
    // The child writes its file only after a pause; the file must be there on return.
    ASSERT_TRUE(ShellAndWait("/bin/sh", {"-c", "sleep 0.3; echo finished > \"$0\"", out}));
    EXPECT_EQ(platform::readFile(out), "finished\n");
}

TEST(ShellAndWait, ArgumentsReachTheProgramUnchanged) {
    testsupport::TempProgramFolder dir;
    const std::string out = dir.exeFile("args.txt");
    // "$@" starts after $0, and printf repeats its format for each argument: a split "a b" would
    // show as a|b|, an expanded $HOME as a path.
    ASSERT_TRUE(ShellAndWait("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", ";ls"}));
    EXPECT_EQ(platform::readFile(out), "a b|$HOME|;ls|");
}

TEST(ShellAndWait, RunsInTheGivenWorkingFolder) {
    testsupport::TempProgramFolder dir;
    ASSERT_TRUE(ShellAndWait("/bin/sh", {"-c", "pwd > here.txt"}, dir.exe()));
    auto here = platform::readFile(dir.exeFile("here.txt"));
    ASSERT_TRUE(here);
    char real[4096];
    ASSERT_NE(::realpath(dir.exe().c_str(), real), nullptr);
    EXPECT_EQ(*here, std::string(real) + "\n");
}

TEST(ShellAndWait, NoDescriptorBeyondTheStandardThreeReachesTheChild) {
    testsupport::TempProgramFolder dir;
    const std::string out = dir.exeFile("fd.txt");
    const int fd = ::open("/dev/null", O_RDONLY);  // no close-on-exec, like a stream's file
    ASSERT_GE(fd, 3);
    const std::string probe =
        "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && r=open || r=closed; echo $r > \"$0\"";
    // The result is kept and asserted later, so a failure cannot leave the test with fd still
    // open.
    const bool started = ShellAndWait("/bin/sh", {"-c", probe, out});
    ::close(fd);
    ASSERT_TRUE(started);
    EXPECT_EQ(platform::readFile(out), "closed\n");
}

TEST(ShellAndWait, ExitCodeIsNotAFailure) {
    EXPECT_TRUE(ShellAndWait("/bin/false"));
}

TEST(ShellAndWait, GivesFalseWhenTheProgramCannotStart) {
    EXPECT_FALSE(ShellAndWait("sh", {"-c", "true"}));  // no PATH search
    EXPECT_FALSE(ShellAndWait("bin/sh"));
    EXPECT_FALSE(ShellAndWait(""));
    EXPECT_FALSE(ShellAndWait("/nonexistent/progloader"));
    EXPECT_FALSE(ShellAndWait("/bin/true", {}, "/nonexistent/folder"));
    testsupport::TempProgramFolder dir;
    ASSERT_TRUE(platform::writeFileAtomic(dir.exeFile("notexec"), "#!/bin/sh\n"));
    EXPECT_FALSE(ShellAndWait(dir.exeFile("notexec")));
}

}  // namespace
