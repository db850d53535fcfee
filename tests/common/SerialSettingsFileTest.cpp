// The three-line serial settings file.
#include <gtest/gtest.h>

#include "common/core/SerialSettingsFile.h"
#include "platform/TextFile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Every test runs on a fresh fixture object, so each one constructs its own folder.
class SettingsFile : public ::testing::Test {
  protected:
    std::string path() const { return folder.exeFile("commsetup.ini"); }
    testsupport::TempProgramFolder folder;
};

TEST_F(SettingsFile, WritesThreeLinesEachEndedByCrLf) {
    // The address travels as text, so the leading zero of "07" survives the round trip.
    ASSERT_TRUE(serialSettingsFile::Write(path(), {"COM12", "57600", "07"}));
    EXPECT_EQ(platform::readFile(path()), "COM12\r\n57600\r\n07\r\n");
    const auto back = serialSettingsFile::Read(path());
    EXPECT_EQ(back.port, "COM12");
    EXPECT_EQ(back.baud, "57600");
    EXPECT_EQ(back.address, "07");
    // The CR LF after the third line ends it and starts no fourth, so the count stays 3.
    EXPECT_EQ(back.lines, 3);
}

TEST_F(SettingsFile, MissingLinesReadEmpty) {
    ASSERT_TRUE(platform::writeFileAtomic(path(), "COM3\r\n19200\r\n"));
    const auto short_ = serialSettingsFile::Read(path());
    EXPECT_EQ(short_.baud, "19200");
    EXPECT_EQ(short_.address, "");
    EXPECT_EQ(short_.lines, 2);
    // A file that does not exist gives empty fields and a count of 0, whereas the short file above
    // gives 2; the count tells them apart.
    const auto none = serialSettingsFile::Read(folder.exeFile("missing.ini"));
    EXPECT_EQ(none.port, "");
    EXPECT_EQ(none.lines, 0);
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenIsReported) {
    EXPECT_FALSE(serialSettingsFile::Write(folder.path() + "/no-such-folder/x.ini", {"COM1", "9600", "01"}));
}

}  // namespace
