// The loader's job file: keys, values, numbers with blanks, the last line winning.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "progloader/modVeltrunic.h"

using namespace modVeltrunic;

namespace {

// Makes a fresh temporary directory the program folder, where ReadLoaderJob looks for its file.
// Inside this namespace the fixture's name hides the job type of the same name, so the tests must
// write modVeltrunic::LoaderJob in full.
class LoaderJob : public ::testing::Test {
  protected:
    void SetUp() override { platform::setProgramFolder(dir.path().toStdString()); }
    // The folder setting outlives the fixture while the directory is deleted with it, so the
    // setting is cleared for later tests.
    void TearDown() override { platform::setProgramFolder(""); }
    void writeJob(const std::string& text) {
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(platform::writeFileAtomic(dir.path().toStdString() + "/progloader_setup.txt", text));
    }
    QTemporaryDir dir;
};

TEST_F(LoaderJob, ReadsEveryKey) {
    // "LIN: 510" and "POR: 3" have a blank before the number, which must not disturb the reading.
    writeJob(
        "LIN: 510\r\nCOM:SERIAL\r\nPOR: 3\r\nBAU:9600\r\nDEV:01\r\nIPA:10.0.0.7\r\n"
        "OPE:DOWNLOAD\r\nFIL:CompileOut.txt\r\nMOD:ZRN-HV\r\n");
    const modVeltrunic::LoaderJob job = ReadLoaderJob();
    EXPECT_TRUE(job.JobFileFound);
    EXPECT_EQ(job.JobError, "");
    EXPECT_EQ(job.CodeSpaceLines, 510);
    EXPECT_EQ(job.LinkType, kLinkSerial);
    EXPECT_EQ(job.LinkPort, 3);
    EXPECT_EQ(job.SerialBaud, "9600");
    EXPECT_EQ(job.DeviceAddress, "01");
    EXPECT_EQ(job.DeviceIP, "10.0.0.7");
    EXPECT_EQ(job.LoaderOperation, kOperationDownload);
    EXPECT_FALSE(job.EraseRequested);
    EXPECT_EQ(job.CompiledFileName, "CompileOut.txt");
    EXPECT_EQ(job.ModelName, "ZRN-HV");
}

TEST_F(LoaderJob, LinesAndValues) {
    struct Case {
        const char* job;
        std::int32_t lines;
        std::int16_t link;
        std::int16_t operation;
        bool erase;
    };
    // A zero means that the value was not set. CLEAR sets the erase flag and leaves the operation
    // from the line before, so DOWNLOAD then CLEAR gives both. An unknown value keeps the earlier
    // one, as UPLOAD survives "nonsense", whereas a second valid COM line replaces the first.
    // Empty lines and unknown keys are passed over without an error.
    const Case cases[] = {
        {"LIN:510\r\n", 510, 0, 0, false},
        {"LIN: 510 \r\n", 510, 0, 0, false},
        {"OPE:upload\r\n", 0, 0, 0, false},  // exact case only
        {"OPE:DOWNLOAD\r\nOPE:CLEAR\r\n", 0, 0, kOperationDownload, true},
        {"OPE:UPLOAD\r\nOPE:nonsense\r\n", 0, 0, kOperationUpload, false},
        {"COM:USB\r\n\r\nXYZ:1\r\nCOM:ETHERNET\r\n", 0, kLinkEthernet, 0, false},
        {"COM:usb\r\n", 0, 0, 0, false},
        {"LIN=85\r\nCOM;USB\r\n", 85, kLinkUsb, 0, false},  // the separator is not looked at
    };
    for (const Case& c : cases) {
        writeJob(c.job);
        const modVeltrunic::LoaderJob job = ReadLoaderJob();
        EXPECT_EQ(job.CodeSpaceLines, c.lines) << c.job;
        EXPECT_EQ(job.LinkType, c.link) << c.job;
        EXPECT_EQ(job.LoaderOperation, c.operation) << c.job;
        EXPECT_EQ(job.EraseRequested, c.erase) << c.job;
        EXPECT_EQ(job.JobError, "") << c.job;
    }
}

TEST_F(LoaderJob, ShortLineGivesEmptyValue) {
    // An empty value counts as a value: the second MOD line wipes out "ZRN-HV". A line that ends
    // right after its key reads as empty too, instead of failing.
    writeJob("MOD:ZRN-HV\r\nMOD:\r\nFIL\r\n");
    const modVeltrunic::LoaderJob job = ReadLoaderJob();
    EXPECT_EQ(job.ModelName, "");
    EXPECT_EQ(job.CompiledFileName, "");
}

TEST_F(LoaderJob, NumberThatIsNoneIsReported) {
    // 70000 and -40000 do not fit in signed 16 bits, nor 99999999999 in 32. Blanks around a number
    // are accepted, but "5 1" has one inside it. An empty number is an error, unlike an empty text
    // value.
    const char* bad[] = {"LIN:abc\r\n",    "LIN:\r\n",    "POR:70000\r\n",
                         "POR:-40000\r\n", "LIN:5 1\r\n", "LIN:99999999999\r\n"};
    for (const char* text : bad) {
        writeJob(text);
        const modVeltrunic::LoaderJob job = ReadLoaderJob();
        EXPECT_NE(job.JobError, "") << text;
        // A rejected number must leave its field at 0, so no half-read value such as the 5 of "5
        // 1" gets through.
        EXPECT_EQ(job.CodeSpaceLines, 0) << text;
        EXPECT_EQ(job.LinkPort, 0) << text;
    }
}

TEST_F(LoaderJob, MissingFileLeavesStartValues) {
    // No job is written, so the new directory is empty. JobFileFound is what tells this apart from
    // a file that sets nothing.
    const modVeltrunic::LoaderJob job = ReadLoaderJob();
    EXPECT_FALSE(job.JobFileFound);
    EXPECT_EQ(job.LoaderOperation, 0);
}

// The tag depends on the window as well as the model: KVX-44 has one for download alone, KVX-44T
// for upload alone. An empty tag means that this window finds no USB device for the model.
TEST(LoaderModels, UsbTagsPerWindow) {
    EXPECT_EQ(UsbModelTag("ZRN-HV", UsbWindow::Download), "HVQ");
    EXPECT_EQ(UsbModelTag("KVX-44", UsbWindow::Download), "QMA");
    EXPECT_EQ(UsbModelTag("KVX-44", UsbWindow::Upload), "");
    EXPECT_EQ(UsbModelTag("KVX-44S", UsbWindow::Download), "");
    EXPECT_EQ(UsbModelTag("KVX-44T", UsbWindow::Download), "");
    EXPECT_EQ(UsbModelTag("KVX-44T", UsbWindow::Upload), "QMA");
    EXPECT_EQ(UsbModelTag("ZRN-TC-L", UsbWindow::Upload), "");
    // Models of one family can differ in page size: KVX-42 has 170, KVX-43 has 85.
    EXPECT_EQ(PageSize("ZRN-NW"), 170);
    EXPECT_EQ(PageSize("KVX-42"), 170);
    EXPECT_EQ(PageSize("KVX-43"), 85);
}

}  // namespace
