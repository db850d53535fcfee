// Upload runs on the serial and USB links: the stop rules per model, the reply rules of the
// six-byte models, failures and UploadOut.txt.
#include "LoaderFixture.h"
#include "progloader/UploadRun.h"

using namespace loadertest;
using progloader::UploadRun;

namespace {

using UploadTest = LoaderTest;

std::vector<std::string> queries(const std::vector<long long>& indices) {
    std::vector<std::string> out;
    for (long long i : indices)
        out.push_back("SA" + std::to_string(i));
    return out;
}

// The empty reply is asked again, and the index after it, before it is taken for the end.
TEST_F(UploadTest, StopsAtAConfirmedEmptyReply) {
    serialJob("KVX-43", 510);
    device.lines = {{0, "A1"}, {1, "B2"}, {2, "C3"}};
    job.LoaderOperation = modVeltrunic::kOperationUpload;
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(sentCommands(), queries({0, 1, 2, 3, 3, 4}));
    EXPECT_EQ(readResult("UploadOut.txt"), "A1\r\nB2\r\nC3\r\n\r\n");
}

TEST_F(UploadTest, AnswerToEveryQueryRunsToTheCapacity) {
    serialJob("ZRN-HV", 4);
    device.unwritten = "X";
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(sentCommands(), queries({0, 1, 2, 3, 4}));
    EXPECT_EQ(readResult("UploadOut.txt"), "X\r\nX\r\nX\r\nX\r\nX\r\n");
}

TEST_F(UploadTest, SixByteModelStopsAtTheEndMarker) {
    serialJob("KVX-44F", 1275);
    job.LoaderOperation = modVeltrunic::kOperationUpload;
    device.lines = {{0, std::string("&\x0c\r\0\0\0", 6)}, {1, "$$$$$$"}, {2, "AB"}};
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(sentCommands(), queries({0, 1}));
    // The CR among the six bytes is a reply character.
    EXPECT_EQ(readResult("UploadOut.txt"), std::string("&\x0c\r\0\0\0\r\n$$$$$$\r\n", 16));
}

// A KVX-44T upload is its decompile's input: every reply a six-byte record with no line end, the 36
// headers first; an end record after them goes on at the next block.
TEST_F(UploadTest, BlockModelWritesRecordsAndJumpsBlocks) {
    serialJob("KVX-44T", 6291460);
    job.LoaderOperation = modVeltrunic::kOperationUpload;
    const std::string programEnd("XX\0\r\0\0", 6);  // a CR and zero bytes among the six
    device.unwritten = programEnd;
    std::string expectedFile;
    for (long long i = 0; i < 40; ++i) {
        device.lines[i] = std::string(i == 37 ? "\r" : "H") + std::to_string(10000 + i);
        expectedFile += device.lines[i];
    }
    device.lines[2097152] = "B00001";
    device.lines[4194304] = "$$$$$$";
    device.lines[6291456] = "C00001";
    device.lines[6291457] = "      ";
    expectedFile += programEnd + "B00001" + programEnd + "$$$$$$C00001      ";
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    std::vector<long long> expected;
    for (long long i = 0; i <= 40; ++i)
        expected.push_back(i);
    for (long long i : {2097152LL, 2097153LL, 4194304LL, 6291456LL, 6291457LL})
        expected.push_back(i);
    EXPECT_EQ(sentCommands(), queries(expected));
    EXPECT_EQ(readResult("UploadOut.txt"), expectedFile);
}

TEST_F(UploadTest, SerialTimeOutKeepsNoLines) {
    serialJob("ZRN-HV", 510);
    device.unwritten = "X";
    device.silentFrom = 12;
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("UploadOut.txt"), "UPLOAD FAILED!\r\nNo Reply to Command: SA12\r\n");
    EXPECT_GE(waited, 300);
}

// A "?" reply to a query is a failed upload: no line of it is kept.
TEST_F(UploadTest, ErrorReplyFailsTheUpload) {
    struct Case {
        const char* model;
        std::string reply;
        std::string result;
    };
    const Case cases[] = {
        {"ZRN-HV", "?SA2", "UPLOAD FAILED!\r\nError Reply to Command: SA2 Reply: ?SA2\r\n"},
        {"ZRN-HV", "#01?SA2", "UPLOAD FAILED!\r\nError Reply to Command: SA2 Reply: ?SA2\r\n"},
        {"ZRN-HV", "?", "UPLOAD FAILED!\r\nError Reply to Command: SA2 Reply: ?\r\n"},
        // a program line that merely begins with "?" is not a refusal
        {"ZRN-HV", "?X1", "A\r\nB\r\n?X1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        frames.clear();
        device = StoreDevice();
        serialJob(c.model, 510);
        device.lines = {{0, "A"}, {1, "B"}, {2, c.reply}};
        UploadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("UploadOut.txt"), c.result) << c.reply;
    }
}

TEST_F(UploadTest, ReplyPrefixIsStripped) {
    serialJob("ZRN-HV", 510);
    device.answerOverride = [](const std::string& c) {
        return c == "SA0" ? std::string("#01ABC") : std::string();
    };
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("UploadOut.txt"), "ABC\r\n\r\n");
}

TEST_F(UploadTest, UsbSixByteReplyKeepsItsZeroBytes) {
    serialJob("KVX-44F", 1275);
    job.LoaderOperation = modVeltrunic::kOperationUpload;
    job.LinkType = modVeltrunic::kLinkUsb;
    platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"QMA01"}));
    device.lines = {{0, std::string("\0A\0BCD", 6)}, {1, "$$$$$$"}};
    UploadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("UploadOut.txt"), std::string("\0A\0BCD\r\n$$$$$$\r\n", 16));

    // The same reply for a text model ends at its first zero byte: an empty reply before a line.
    SetUp();
    serialJob("KVX-43", 1275);
    job.LoaderOperation = modVeltrunic::kOperationUpload;
    job.LinkType = modVeltrunic::kLinkUsb;
    platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"QMA01"}));
    UploadRun text(host, job, link, serial, socket);
    runToEnd(text);
    EXPECT_EQ(readResult("UploadOut.txt"),
              "UPLOAD FAILED!\r\nEmpty Reply to Command: SA0, but SA1 holds a line: the program store was not "
              "read to its end.\r\n");
}

TEST_F(UploadTest, UploadWindowKnowsItsOwnModels) {
    serialJob("KVX-44", 1275);
    job.LinkType = modVeltrunic::kLinkUsb;
    platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"QMA01"}));
    UploadRun run(host, job, link, serial, socket);
    EXPECT_FALSE(run.load());
    EXPECT_EQ(readResult("UploadOut.txt"), "UPLOAD FAILED!\r\nCould not find USB device!\r\n");
}

TEST_F(UploadTest, UnknownLinkIsAFailure) {
    serialJob("ZRN-HV", 510);
    job.LinkType = 0;
    UploadRun run(host, job, link, serial, socket);
    EXPECT_FALSE(run.load());
    EXPECT_EQ(readResult("UploadOut.txt"), "UPLOAD FAILED!\r\nUnknown communication method!\r\n");
}

TEST_F(UploadTest, CancelWritesTheFailure) {
    serialJob("ZRN-HV", 5000);
    device.unwritten = "X";
    UploadRun run(host, job, link, serial, socket);
    host.onYield = [&] {
        if (frames.size() >= 2000)
            run.cancel();
    };
    runToEnd(run);
    EXPECT_EQ(frames.size(), 2000u);
    EXPECT_EQ(readResult("UploadOut.txt"),
              "UPLOAD FAILED!\r\nCancelled by the user, at Command: " + sentCommands().back() + "\r\n");
}

}  // namespace
