/*
 * Turns command text into frames and exchanges them over a serial descriptor. A client reads its
 * frames, opens the port, then alternates WriteAll and ReadReply on that descriptor, which the
 * caller must close. One speed table serves both KnownBaud and Open, so a baud has to pass
 * KnownBaud first: Open does not check it, and an unlisted one would set the speed to B0, which
 * means hang up.
 */
#include "Line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace benchLine {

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

}  // namespace

std::vector<Frame> ReadFrames(std::istream& in) {
    std::vector<Frame> frames;
    for (std::string line; std::getline(in, line);) {
        const bool round = !line.empty() && line[0] == '|';
        // getline drops only the newline, so the CR is added here: "|AB" becomes "AB" and a CR
        // with round true. An empty line still gives a frame, a lone CR.
        frames.push_back({(round ? line.substr(1) : line) + "\r", round});
    }
    return frames;
}

bool KnownBaud(int baud) {
    return speedOf(baud) != B0;
}

int Open(const char* path, int baud) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY);
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speedOf(baud));
    ::tcsetattr(fd, TCSANOW, &t);
    // The input starts empty, as a console's port does: a reply left for the program before (ended in
    // the middle of an exchange) is no reply of this client's, and reading it would keep every later
    // frame one reply ahead of its own.
    ::tcflush(fd, TCIFLUSH);
    return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // A write may take only part of the bytes: if 5 of 8 go out, the next call offers the last 3.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadReply(int fd, std::string& reply) {
    reply.clear();
    char buffer[256];
    while (reply.empty() || reply.back() != '\r') {
        pollfd p{fd, POLLIN, 0};
        // The second starts afresh for each piece, so a reply that trickles in may take longer in
        // all.
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

double ProcessorSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace benchLine
