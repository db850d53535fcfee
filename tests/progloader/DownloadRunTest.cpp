// Download and erase runs on the serial and USB links: the lines written, the page fill, the
// capacity, failures, Cancel and DownloadOut.txt.
#include "LoaderFixture.h"
#include "progloader/DownloadRun.h"
#include "tests/support/Printable.h"

using namespace loadertest;
using progloader::DownloadRun;

namespace {

// Both ends are included, so range("SA", 42, 84, ...) gives 43 commands. When from is greater than
// to the loop has no step and the list is empty, which is how a program of 85 lines with page end
// 84 is expected to have no fill.
std::vector<std::string> range(const std::string& prefix, long long from, long long to,
                               const std::string& tail) {
    std::vector<std::string> out;
    for (long long i = from; i <= to; ++i)
        out.push_back(prefix + std::to_string(i) + "=" + tail);
    return out;
}

std::vector<std::string> programCommands(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("SA" + std::to_string(i) + "=L" + std::to_string(i));
    return out;
}

// Takes the left list by value, appends the right one to that copy and returns it, so a test can
// write the program's lines and the fill after them as one expected list, in the order they must
// be sent.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using DownloadTest = LoaderTest;

// Compares the complete list of commands, so a missing, doubled or misplaced fill line fails as
// surely as a wrong program line. With 10 lines on an 85-line page the program takes SA0 to SA9
// and the fill SA10 to SA84; with 171 lines on 170-line pages the fill runs to the end of the
// second page, 2 * 170 - 1 = 339.
TEST_F(DownloadTest, WritesProgramThenFillsThePage) {
    struct Case {
        const char* model;
        int lines;
        std::int32_t capacity;
        long long pageEnd;
    };
    const Case cases[] = {
        {"ZRN-HV", 10, 510, 84},     // 85-line pages
        {"KVX-43", 100, 1785, 169},  // the fill reaches the next page end
        {"KVX-43", 85, 510, 84},     // a whole page: no fill
        {"KVX-42", 10, 1700, 169},   // 170-line pages
        {"ZRN-NW", 171, 1700, 339},
        {"ZRN-HV", 90, 150, 149},  // a page that would pass the capacity stops at it
        {"ZRN-HV", 90, 100, 99},   // no whole page fits: the fill ends at the capacity
    };
    // GoogleTest runs SetUp once for a whole test, so the loop calls it again for each case. The
    // frames are emptied as well, because the expectations below take the list to hold this run's
    // commands and no others.
    for (const Case& c : cases) {
        SetUp();
        frames.clear();
        serialJob(c.model, c.capacity);
        writeFile("CompileOut.txt", textProgram(c.lines));
        DownloadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n") << c.model << c.lines;
        EXPECT_EQ(sentCommands(), programCommands(c.lines) + range("SA", c.lines, c.pageEnd, "      "))
            << c.model << c.lines;
        // sentCommands gives the bare commands, so the framing needs its own check: "@01" stands
        // before the command and a CR ends it.
        EXPECT_EQ(frames.front(), "@01SA0=L0\r");
    }
}

// The tab, the 0x1B and the NUL vanish from the line while 0xE9 stays, so only the low control
// codes are dropped here and not bytes above 0x7F.
TEST_F(DownloadTest, ControlCharactersOfATextLineAreDropped) {
    serialJob("ZRN-HV", 85);
    // The length 13 is given because the literal holds a NUL, at which the string would otherwise
    // end. The literal is split after \x1b so that the digit 3 is not read as part of the
    // hexadecimal escape.
    writeFile("CompileOut.txt", std::string("&1\t2$\x1b"
                                            "3\0\xe9\r\n\r\n",
                                            13));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(sentCommands()[0], "SA0=&12$3\xe9");
}

// 100 lines would need the indexes 0 to 99, but a capacity of 99 ends at index 98. The length is
// checked before the first command, so the device's old program is not half overwritten.
TEST_F(DownloadTest, ProgramLongerThanCapacitySendsNothing) {
    serialJob("KVX-43", 99);
    writeFile("CompileOut.txt", textProgram(100));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nController can only support up to 99 lines of compiled code.\r\n");
    EXPECT_TRUE(frames.empty());
}

// Binary records: all of them are written, the end record included. None holds a CR, which the
// serial frame cannot carry.
std::string binaryProgram(int instructions) {
    std::string s;
    // Each record is six bytes and a line end. The remainder of 13 keeps the third byte within 0
    // to 12, so it is never 13, the CR. It does reach 10, so some records hold a line feed inside
    // them, and a reader that split the file at line feeds would break them.
    for (int i = 0; i < 36; ++i)
        s += std::string("^P") + char(i % 13) + "\xff\xff\xff\r\n";
    // The explicit length 5 keeps the three NULs, which would otherwise end the literal before its
    // line end.
    for (int i = 0; i < instructions; ++i)
        s += std::string("&\x0c") + char(i % 13) + std::string("\0\0\0\r\n", 5);
    // The end record counts as a line too, so a program of n instructions has 36 + n + 1 records:
    // 42 for 5 instructions, 86 for 49.
    return s + "$$$$$$\r\n";
}

// The same file is sent to two models: KVX-44 gets the records alone, while KVX-44F gets its page
// filled after them.
TEST_F(DownloadTest, BinaryRecordsAreWrittenWhole) {
    serialJob("KVX-44", 1275);
    writeFile("CompileOut.txt", binaryProgram(5));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    ASSERT_EQ(frames.size(), 42u);  // 36 headers, 5 instructions, the end record; no fill
    // The first instruction follows the headers 0 to 35. The length 11 is the five characters of
    // "SA36=" and the six bytes of the record, whose last four are NULs and must arrive uncut.
    EXPECT_EQ(sentCommands()[36], std::string("SA36=&\x0c\0\0\0\0", 11));
    EXPECT_EQ(sentCommands()[41], "SA41=$$$$$$");

    SetUp();
    frames.clear();
    serialJob("KVX-44F", 1275);
    writeFile("CompileOut.txt", binaryProgram(5));
    DownloadRun filled(host, job, link, serial, socket);
    runToEnd(filled);
    const auto sent = sentCommands();
    // This has to stop the test on a short list, since the next line steps 42 commands past its
    // beginning. The 43 after that point are the fill, SA42 to SA84.
    ASSERT_EQ(sent.size(), 85u);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 42, sent.end()), range("SA", 42, 84, "      "));
}

// The end record takes a line of the store like the others, so it counts against the capacity, and
// the program is refused as a whole instead of being sent without its end.
TEST_F(DownloadTest, BinaryDownloadNeverWritesLineAtCapacity) {
    // 42 records into a capacity of 41: the last index would be 41 itself.
    serialJob("KVX-44F", 41);
    writeFile("CompileOut.txt", binaryProgram(5));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nController can only support up to 41 lines of compiled code.\r\n");
    EXPECT_TRUE(frames.empty());
}

TEST_F(DownloadTest, BinaryFillCompletesThePageOfTheLastRecord) {
    // 86 records: the end record opens the second page, which the fill completes.
    serialJob("KVX-44F", 1275);
    writeFile("CompileOut.txt", binaryProgram(49));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    const auto sent = sentCommands();
    // The 86 records take SA0 to SA85 and the fill SA86 to SA169. A fill reckoned without the end
    // record would see 85 lines, one whole page, and add nothing.
    ASSERT_EQ(sent.size(), 170u);
    EXPECT_EQ(sent.back(), "SA169=      ");
}

// An erase needs no compiled file and goes by the capacity alone, from index 0 to capacity - 1.
// The text model gets an empty value for each line, the record model KVX-44F six spaces.
TEST_F(DownloadTest, EraseWritesEveryLine) {
    serialJob("KVX-43", 510);
    DownloadRun run(host, job, link, serial, socket);
    // The flag is set after the run was built, so the run has to look at the job when it is loaded
    // or ticked and not only in its constructor.
    job.EraseRequested = true;
    runToEnd(run);
    EXPECT_EQ(sentCommands(), range("SA", 0, 509, ""));
    EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");

    SetUp();
    frames.clear();
    serialJob("KVX-44F", 170);
    job.EraseRequested = true;
    DownloadRun binary(host, job, link, serial, socket);
    runToEnd(binary);
    EXPECT_EQ(sentCommands(), range("SA", 0, 169, "      "));
}

// silentFrom counts from 0, so 4 lets SA0 to SA3 be stored and leaves the fifth command
// unanswered. Five frames in all show that the line is neither repeated nor followed by another,
// and the link must be closed and the window unloaded once even though the run failed.
TEST_F(DownloadTest, SilentDeviceOnTheFifthLine) {
    serialJob("ZRN-HV", 510);
    writeFile("CompileOut.txt", textProgram(10));
    device.silentFrom = 4;
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nNo Reply to Command: SA4=L4\r\n");
    EXPECT_EQ(frames.size(), 5u);
    EXPECT_EQ(device.lines.size(), 4u);
    EXPECT_FALSE(link.state.Open());
    EXPECT_EQ(host.unloads, 1);
}

TEST_F(DownloadTest, FileFailures) {
    struct Case {
        std::string file;
        std::size_t lines;  // lines written into the file
        std::string line;   // each of them
        std::string result;
    };
    const std::string missing = "DOWNLOAD FAILED!\r\nFile " + folder + "/Other.txt does not exist!\r\n";
    // A failure line quotes 64 characters of a name, without its control characters.
    const std::string longName = std::string(70, 'n') + ".txt";
    const std::string cut = std::string(64, 'n');
    // A count of 0 writes no file, which gives the missing-file cases. The name with CR and LF in
    // it is quoted as Other.txt, so a name cannot break the result file into extra lines. The
    // limit of 3000000 lines is inclusive and counts blank lines too: 3000001 bare CRs are an
    // overflow, not a file without compiled lines.
    const Case cases[] = {
        {"", 0, "", "DOWNLOAD FAILED!\r\nNo file name!\r\n"},
        {"Other.txt", 0, "", missing},
        {"Oth\rer\n.txt", 0, "", missing},
        {std::string(1000000, 'x'), 0, "",
         "DOWNLOAD FAILED!\r\nFile " + folder + "/" + std::string(64, 'x') + " does not exist!\r\n"},
        {longName, 1, "\r",
         "DOWNLOAD FAILED!\r\nFile " + folder + "/" + cut + " holds no compiled line!\r\n"},
        {"CompileOut.txt", 3000001, "\r", "DOWNLOAD FAILED!\r\nMaximum line overflow!\r\n"},
        {"CompileOut.txt", 3000001, "A\n", "DOWNLOAD FAILED!\r\nMaximum line overflow!\r\n"},
        // The most lines a file may hold: read whole, then too long for the device.
        {"CompileOut.txt", 3000000, "A\r\n",
         "DOWNLOAD FAILED!\r\nController can only support up to 510 lines of compiled code.\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        serialJob("ZRN-HV", 510);
        job.CompiledFileName = c.file;
        if (c.lines > 0) {
            std::string bytes;
            for (std::size_t i = 0; i < c.lines; ++i)
                bytes += c.line;
            writeFile(c.file, bytes);
        }
        DownloadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("DownloadOut.txt"), c.result);
    }
    EXPECT_TRUE(frames.empty());
}

// A run that would write nothing is no success.
TEST_F(DownloadTest, NothingToWriteFails) {
    struct Case {
        const char* model;
        std::int32_t capacity;
        bool erase;
        std::string file;
        std::string result;
    };
    const std::string noLine =
        "DOWNLOAD FAILED!\r\nFile " + folder + "/CompileOut.txt holds no compiled line!\r\n";
    // The erase cases also find an empty compiled file, yet the reason names the capacity: an
    // erase does not depend on the file. The last case shows that a record model reports an empty
    // file in the same words as a text model.
    const Case cases[] = {
        {"ZRN-HV", 0, true, "", "DOWNLOAD FAILED!\r\nNothing to erase: the capacity is 0 lines.\r\n"},
        {"ZRN-HV", -5, true, "", "DOWNLOAD FAILED!\r\nNothing to erase: the capacity is -5 lines.\r\n"},
        {"ZRN-HV", 510, false, "", noLine},
        {"ZRN-HV", 510, false, "\n\n\n", noLine},  // empty lines only
        {"ZRN-HV", 510, false, "\r\n", noLine},    // the empty last line alone
        {"KVX-44", 510, false, "", noLine},
    };
    for (const Case& c : cases) {
        SetUp();
        serialJob(c.model, c.capacity);
        job.EraseRequested = c.erase;
        writeFile("CompileOut.txt", c.file);
        DownloadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("DownloadOut.txt"), c.result) << printable::Quoted(c.file);
    }
    EXPECT_TRUE(frames.empty());
}

// A "?" reply to a line is a failed download at that line; nothing is sent after it.
TEST_F(DownloadTest, RefusedLineFailsTheRun) {
    struct Case {
        bool erase;
        std::string refused;  // the command the device answers with "?" and the command
        std::string answer;   // or this answer, when given
        std::string result;
        std::size_t frames;
    };
    // The frame count is the refused index plus one, since the refused line is the last one sent.
    // SA12 lies beyond the 10 program lines, so a refusal during the page fill must fail the run
    // as well.
    const Case cases[] = {
        {false, "SA3=L3", "", "Error Reply to Command: SA3=L3 Reply: ?SA3=L3", 4},
        {false, "SA0=L0", "?", "Error Reply to Command: SA0=L0 Reply: ?", 1},
        {false, "SA12=      ", "",
         "Error Reply to Command: SA12=       Reply: ?SA12=      ", 13},  // page fill
        {true, "SA7=", "", "Error Reply to Command: SA7= Reply: ?SA7=", 8},
    };
    for (const Case& c : cases) {
        SetUp();
        frames.clear();
        // A new device drops the lines and the answerOverride of the case before, which would
        // otherwise refuse a command of this run.
        device = StoreDevice();
        serialJob("ZRN-HV", 510);
        job.EraseRequested = c.erase;
        writeFile("CompileOut.txt", textProgram(10));
        // An empty string leaves the reply to the device itself, so the lines before the refused
        // one are accepted as usual.
        device.answerOverride = [&](const std::string& command) -> std::string {
            if (command == c.refused)
                return c.answer.empty() ? "?" + command : c.answer;
            return "";
        };
        DownloadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD FAILED!\r\n" + c.result + "\r\n") << c.refused;
        EXPECT_EQ(frames.size(), c.frames) << c.refused;
    }
}

// A failure line quotes at most 64 characters of a command and of a reply.
TEST_F(DownloadTest, FailureLinesQuoteTheFirst64Characters) {
    const std::string line(60, 'A');  // the longest command a link carries
    const std::string command = "SA0=" + line;
    const std::string quoted = command.substr(0, 64);
    for (bool silent : {false, true}) {
        SetUp();
        frames.clear();
        device = StoreDevice();
        serialJob("ZRN-HV", 510);
        writeFile("CompileOut.txt", line + "\r\n\r\n");
        // The command is 4 + 60 = 64 characters and is quoted whole. The refusing reply has 66:
        // "?", the command and a control byte. Its quote therefore keeps "?" and the first 63
        // characters of the command.
        if (silent)
            device.silentFrom = 0;
        else
            device.answerOverride = [](const std::string& c) { return "?" + c + std::string("\x01", 1); };
        DownloadRun run(host, job, link, serial, socket);
        runToEnd(run);
        EXPECT_EQ(readResult("DownloadOut.txt"),
                  "DOWNLOAD FAILED!\r\n" +
                      (silent ? "No Reply to Command: " + quoted
                              : "Error Reply to Command: " + quoted + " Reply: ?" + quoted.substr(0, 63)) +
                      "\r\n");
    }
}

// A link that does not open ends the run inside load(): it returns false, the run is already
// finished, and the result file is written without a single tick.
TEST_F(DownloadTest, LinkThatCannotOpen) {
    struct Case {
        std::int16_t link;
        std::int32_t port;
        const char* text;
    };
    const Case cases[] = {{modVeltrunic::kLinkSerial, 2, "Could not open serial port!"},
                          {modVeltrunic::kLinkUsb, 0, "Could not find USB device!"},
                          {0, 0, "Unknown communication method!"}};
    for (const Case& c : cases) {
        serialJob("ZRN-HV", 510);
        job.LinkType = c.link;
        job.LinkPort = c.port;
        // The only USB device on offer does not match the job's model, so the USB case fails by
        // finding none, not by a failed open.
        platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"QMA01"}));
        DownloadRun run(host, job, link, serial, socket);
        EXPECT_FALSE(run.load());
        EXPECT_TRUE(run.finished());
        EXPECT_EQ(readResult("DownloadOut.txt"), std::string("DOWNLOAD FAILED!\r\n") + c.text + "\r\n");
    }
}

TEST_F(DownloadTest, CancelInTheMiddleEndsTheRunOnce) {
    serialJob("ZRN-HV", 1020);
    writeFile("CompileOut.txt", textProgram(1000));
    DownloadRun run(host, job, link, serial, socket);
    int ticksDuringYield = 0;
    // The yield lets other events in between two lines, so a timer tick or a second click on
    // Cancel can arrive while the run is still inside its own loop. Neither may send a line or
    // unload the window twice.
    host.onYield = [&] {
        if (frames.size() < 300)
            return;
        run.tick();  // a timer tick while the loop yields does nothing
        ++ticksDuringYield;
        run.cancel();
        run.cancel();
    };
    runToEnd(run);
    EXPECT_EQ(frames.size(), 300u);
    // The count stays at 1 because the loop does not yield again after the cancel; the last
    // command sent, SA299=L299, is the one the result names.
    EXPECT_EQ(ticksDuringYield, 1);
    EXPECT_EQ(host.unloads, 1);
    EXPECT_FALSE(run.downloadDone());
    EXPECT_EQ(readResult("DownloadOut.txt"),
              "DOWNLOAD FAILED!\r\nCancelled by the user, at Command: " + sentCommands().back() + "\r\n");
}

// The test ticks by hand because runToEnd would hide the delay: ten ticks send nothing, and the
// eleventh sends exactly one command.
TEST_F(DownloadTest, WaitsTenTicksBeforeTheFirstStep) {
    serialJob("ZRN-HV", 85);
    writeFile("CompileOut.txt", textProgram(1));
    DownloadRun run(host, job, link, serial, socket);
    ASSERT_TRUE(run.load());
    for (int i = 0; i < 10; ++i)
        run.tick();
    EXPECT_TRUE(frames.empty());
    run.tick();
    EXPECT_EQ(frames.size(), 1u);
}

// Of the three names only the third fits the job's model, so the device opened is the one at index
// 2, and the list shown holds that one alone with its index. The 85 commands are 2 program lines
// and 83 of fill.
TEST_F(DownloadTest, OverUsb) {
    serialJob("ZRN-HV", 85);
    job.LinkType = modVeltrunic::kLinkUsb;
    auto usb = std::make_shared<FakeUsb>(device, std::vector<std::string>{"QMA01", "hvq02", "zrn hvq01 x"});
    platform::setUsbBackend(usb);
    writeFile("CompileOut.txt", textProgram(2));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(usb->opened, 2);
    EXPECT_EQ(host.last.deviceList, std::vector<std::string>{"zrn hvq01 x , Index=2"});
    EXPECT_EQ(device.commands.size(), 85u);
    EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
}

// SA0 is answered and the call for SA1 fails. The run reports it in the words used for a silent
// serial device and does not send the line again.
TEST_F(DownloadTest, FailedUsbCallIsAFailedExchange) {
    serialJob("ZRN-HV", 85);
    job.LinkType = modVeltrunic::kLinkUsb;
    platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"HVQ01"}));
    device.silentFrom = 1;
    writeFile("CompileOut.txt", textProgram(2));
    DownloadRun run(host, job, link, serial, socket);
    runToEnd(run);
    EXPECT_EQ(device.commands.size(), 2u);
    EXPECT_EQ(readResult("DownloadOut.txt"), "DOWNLOAD FAILED!\r\nNo Reply to Command: SA1=L1\r\n");
}

// The arguments are the line count, the capacity and the page size; the result is the last index
// to write. 100 lines need two pages of 85, so 2 * 85 - 1 = 169. No lines give -1, which leaves a
// loop from index 0 nothing to do.
TEST(ComputePageEnd, Rounding) {
    EXPECT_EQ(DownloadRun::ComputePageEnd(100, 1785, 85), 169);
    EXPECT_EQ(DownloadRun::ComputePageEnd(85, 510, 85), 84);
    EXPECT_EQ(DownloadRun::ComputePageEnd(0, 510, 85), -1);
    EXPECT_EQ(DownloadRun::ComputePageEnd(200, 212, 85), 211);  // 2.49 pages round to 2: 170 < 200
}

}  // namespace
