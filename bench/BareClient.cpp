// The floor of a paced line, for bench/run: sends frames with nothing in the way, each in one write, and
// reads its reply as it comes, up to its CR.
//     bare_client PORT BAUD [TICK_MS] < commands
// Each line of the input is one frame without its CR. With TICK_MS, a line starting with "|" begins a
// round (the "|" is not sent) that starts no sooner than TICK_MS after the round before began, as a
// console that polls by rounds on a tick does. Prints the seconds from the first write to the last
// reply's CR, the seconds the frames and replies take on the wire (ten bits a byte) and the processor
// seconds this client used.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Line.h"

namespace {

void sleepUntil(const timespec& t) {
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if ((argc != 3 && argc != 4) || !benchLine::KnownBaud(std::atoi(argv[2]))) {
        std::fprintf(stderr, "usage: bare_client PORT BAUD [TICK_MS] < commands\n");
        return 2;
    }
    const int baud = std::atoi(argv[2]);
    const long tickNs = argc == 4 ? std::atol(argv[3]) * 1'000'000L : 0;
    const std::vector<benchLine::Frame> frames = benchLine::ReadFrames(std::cin);
    const int fd = benchLine::Open(argv[1], baud);
    if (fd < 0)
        return 1;
    std::size_t bytes = 0;
    std::string reply;
    const double cpuStart = benchLine::ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    timespec nextRound{};
    ::clock_gettime(CLOCK_MONOTONIC, &nextRound);
    for (const benchLine::Frame& frame : frames) {
        if (tickNs > 0 && frame.round) {
            sleepUntil(nextRound);
            ::clock_gettime(CLOCK_MONOTONIC, &nextRound);
            nextRound.tv_nsec += tickNs;
            nextRound.tv_sec += nextRound.tv_nsec / 1'000'000'000L;
            nextRound.tv_nsec %= 1'000'000'000L;
        }
        if (!benchLine::WriteAll(fd, frame.bytes) || !benchLine::ReadReply(fd, reply)) {
            std::fprintf(stderr, "bare_client: no reply to %s\n", frame.bytes.c_str());
            return 1;
        }
        bytes += frame.bytes.size() + reply.size();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %.6f %.6f\n", took.count(), static_cast<double>(bytes) * 10.0 / baud,
                benchLine::ProcessorSeconds() - cpuStart);
    ::close(fd);
    return 0;
}
