// The frame log file: lines held until their time is due, then written in order; the rest when it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/TextFile.h"
#include "sim/Clock.h"
#include "sim/FrameLog.h"
#include "sim/FrameLogFile.h"
#include "sim/Server.h"
#include "tests/support/TempFolder.h"

namespace {

using sim::monotonicNs;

constexpr std::int64_t kFlushNs = std::int64_t{sim::FrameLogFile::kFlushMs} * 1'000'000;

// A log line as the file's readers (people, the bench, the tests) parse it: stamp, channel, direction,
// the bytes with control characters spelled out, the baud.
TEST(FrameLog, LinesShowTheStampChannelDirectionBytesAndBaud) {
    using D = sim::LoggedFrame::Direction;
    const struct {
        sim::LoggedFrame frame;
        const char* line;
    } rows[] = {
        {{12, "COM1", D::In, "@01PX\r", 9600, 12'000'345}, "12.000345 COM1 < @01PX<CR> (9600)"},
        {{5, "COM2", D::Out, "OK\r\n", 115200, 5'000}, "0.005000 COM2 > OK<CR><LF> (115200)"},
        {{5, "USB0", D::In, "PX", 0, -1}, "0.005 USB0 < PX"},
        {{61'042, "TCP0", D::Out, std::string("?X\x1b\x7f\0", 5), 0, -1}, "61.042 TCP0 > ?X<1B><7F><00>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sim::FrameLog::formatLine(row.frame), row.line);
}

// Written at the first round from half the bound after the first line, and due by the bound at the latest.
TEST(FrameLogFile, HoldsLinesUntilTheFirstIsDueThenWritesThemInOrder) {
    testsupport::TempFolder dir;
    const std::string path = dir.path() + "/frames.log";
    sim::FrameLogFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.writeDue(monotonicNs()), -1) << "nothing held";

    const std::int64_t before = monotonicNs();
    file.add("1.000 COM1 < @01DN<CR>\n1.006 COM1 > HVQ01<CR>");
    file.add("1.010 COM1 < @01PX<CR>");
    const std::int64_t after = monotonicNs();
    const std::int64_t due = file.writeDue(before + kFlushNs / 2 - 1);
    EXPECT_GE(due, before + kFlushNs);
    EXPECT_LE(due, after + kFlushNs);
    EXPECT_EQ(platform::readFile(path).value_or("?"), "");

    EXPECT_EQ(file.writeDue(after + kFlushNs / 2), -1);
    EXPECT_EQ(platform::readFile(path).value_or(""),
              "1.000 COM1 < @01DN<CR>\n1.006 COM1 > HVQ01<CR>\n1.010 COM1 < @01PX<CR>\n");
}

TEST(FrameLogFile, ClosingWritesWhatIsStillHeld) {
    testsupport::TempFolder dir;
    const std::string path = dir.path() + "/frames.log";
    {
        sim::FrameLogFile file(path);
        file.add("1.000 COM1 < @01DN<CR>");
        file.writeDue(monotonicNs() + kFlushNs);
        file.add("2.000 COM1 < @01PX<CR>");
        file.add("2.001 COM1 > 0<CR>");
    }
    EXPECT_EQ(platform::readFile(path).value_or(""),
              "1.000 COM1 < @01DN<CR>\n2.000 COM1 < @01PX<CR>\n2.001 COM1 > 0<CR>\n");
}

// The first line after a write tells the pump a deadline stands; the lines after it until the next write
// do not wake it again.
TEST(FrameLogFile, TellsThePumpOfTheFirstHeldLineOnly) {
    testsupport::TempFolder dir;
    sim::FrameLogFile file(dir.path() + "/frames.log");
    int told = 0;
    file.setOnHeld([&told] { ++told; });
    file.add("a");
    file.add("b");
    EXPECT_EQ(told, 1);
    file.writeDue(monotonicNs() + kFlushNs);
    file.add("c");
    EXPECT_EQ(told, 2);
}

// Lines from another thread reach the file while the server's thread serves, though nothing else wakes it.
TEST(FrameLogFile, TheServingThreadWritesLinesFromOtherThreadsInTime) {
    testsupport::TempFolder dir;
    const std::string path = dir.path() + "/frames.log";
    sim::FrameLogFile file(path);
    sim::Server server;
    file.setOnHeld([&server] { server.nudge(); });
    server.setSideWork([&file](std::int64_t nowNs) { return file.writeDue(nowNs); });
    server.start();
    for (const char* line : {"first", "second"}) {
        const auto start = std::chrono::steady_clock::now();
        std::thread([&file, line] { file.add(line); }).join();
        std::string text;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            text = platform::readFile(path).value_or("");
            if (text.find(line) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
    }
    server.stop();
}

}  // namespace
