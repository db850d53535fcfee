// The least a paced line costs the device's side, for bench/run: a pseudo-terminal that answers each
// frame with the next of the given replies, written whole at the moment its last byte would have come
// over the line (frame and reply ten bits a byte each), and nothing else: one blocking read, one sleep
// and one write an exchange.
//     minimal_pacer BAUD LINK < replies
// Each line of the input is one reply without its CR. Makes LINK a link to the terminal, prints "ready"
// and serves until the client closes the line or it is ended.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::int64_t nowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleepUntil(std::int64_t ns) {
    const timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: minimal_pacer BAUD LINK < replies\n");
        return 2;
    }
    const std::int64_t byteNs = 10'000'000'000LL / std::atoi(argv[1]);
    std::vector<std::string> replies;
    for (std::string line; std::getline(std::cin, line);)
        replies.push_back(line + "\r");
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("minimal_pacer: openpty");
        return 1;
    }
    ::unlink(argv[2]);
    if (::symlink(name, argv[2]) != 0) {
        std::perror("minimal_pacer: symlink");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::size_t next = 0, heard = 0;
    char buffer[512];
    // Until the client closes the line: the terminal keeps the last reply for it.
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const std::int64_t at = nowNs();
        for (ssize_t i = 0; i < n && next < replies.size(); ++i) {
            ++heard;
            if (buffer[i] != '\r')
                continue;
            const std::string& reply = replies[next++];
            sleepUntil(at + static_cast<std::int64_t>(heard + reply.size()) * byteNs);
            heard = 0;
            if (::write(master, reply.data(), reply.size()) < 0)
                return 1;
        }
    }
    ::unlink(argv[2]);
    return 0;
}
