// The floor of a paced line, for bench/run: sends frames with nothing in the way, each in one write, and
// reads its reply as it comes, up to its CR.
//     bare_client PORT BAUD < commands
// Each line of the input is one frame without its CR. Prints the seconds from the first write to the last
// reply's CR and the seconds the frames and replies take on the wire, ten bits a byte.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || speedOf(std::atoi(argv[2])) == B0) {
        std::fprintf(stderr, "usage: bare_client PORT BAUD < commands\n");
        return 2;
    }
    const int baud = std::atoi(argv[2]);
    std::vector<std::string> frames;
    for (std::string line; std::getline(std::cin, line);)
        frames.push_back(line + "\r");
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) {
        std::fprintf(stderr, "bare_client: cannot open %s\n", argv[1]);
        return 1;
    }
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speedOf(baud));
    ::tcsetattr(fd, TCSANOW, &t);
    std::size_t bytes = 0;
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& frame : frames) {
        if (!writeAll(fd, frame) || !readReply(fd, reply)) {
            std::fprintf(stderr, "bare_client: no reply to %s\n", frame.c_str());
            return 1;
        }
        bytes += frame.size() + reply.size();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %.6f\n", took.count(), static_cast<double>(bytes) * 10.0 / baud);
    ::close(fd);
    return 0;
}
