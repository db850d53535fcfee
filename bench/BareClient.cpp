// The floor of a paced line, for bench/run: sends frames with nothing in the way, each in one write, and
// reads its reply as it comes, up to its CR.
//     bare_client PORT BAUD [TICK_MS] < commands
// Each line of the input is one frame without its CR. With TICK_MS, a line starting with "|" begins a
// round (the "|" is not sent) that starts no sooner than TICK_MS after the round before began, as a
// console that polls by rounds on a tick does. Prints the seconds from the first write to the last
// reply's CR, the seconds the frames and replies take on the wire (ten bits a byte) and the processor
// seconds this client used.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

speed_t speedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The reply up to and including its CR; false when nothing comes for a second.
bool readReply(int fd, std::string& reply) {
    reply.clear();
    char buffer[256];
    while (reply.empty() || reply.back() != '\r') {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

double processorSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void sleepUntil(const timespec& t) {
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if ((argc != 3 && argc != 4) || speedOf(std::atoi(argv[2])) == B0) {
        std::fprintf(stderr, "usage: bare_client PORT BAUD [TICK_MS] < commands\n");
        return 2;
    }
    const int baud = std::atoi(argv[2]);
    const long tickNs = argc == 4 ? std::atol(argv[3]) * 1'000'000L : 0;
    struct Frame {
        std::string bytes;
        bool round = false;
    };
    std::vector<Frame> frames;
    for (std::string line; std::getline(std::cin, line);) {
        const bool round = !line.empty() && line[0] == '|';
        frames.push_back({(round ? line.substr(1) : line) + "\r", round});
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) {
        std::fprintf(stderr, "bare_client: cannot open %s\n", argv[1]);
        return 1;
    }
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speedOf(baud));
    ::tcsetattr(fd, TCSANOW, &t);
    // The input starts empty, as a console's port does: a reply left for the program before (ended in
    // the middle of an exchange) is no reply of this client's, and reading it would keep every later
    // frame one reply ahead of its own.
    ::tcflush(fd, TCIFLUSH);
    std::size_t bytes = 0;
    std::string reply;
    const double cpuStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    timespec nextRound{};
    ::clock_gettime(CLOCK_MONOTONIC, &nextRound);
    for (const Frame& frame : frames) {
        if (tickNs > 0 && frame.round) {
            sleepUntil(nextRound);
            ::clock_gettime(CLOCK_MONOTONIC, &nextRound);
            nextRound.tv_nsec += tickNs;
            nextRound.tv_sec += nextRound.tv_nsec / 1'000'000'000L;
            nextRound.tv_nsec %= 1'000'000'000L;
        }
        if (!writeAll(fd, frame.bytes) || !readReply(fd, reply)) {
            std::fprintf(stderr, "bare_client: no reply to %s\n", frame.bytes.c_str());
            return 1;
        }
        bytes += frame.bytes.size() + reply.size();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %.6f %.6f\n", took.count(), static_cast<double>(bytes) * 10.0 / baud,
                processorSeconds() - cpuStart);
    ::close(fd);
    return 0;
}
