// The raw serial line the bench's reference clients share: opened raw at a baud, each frame written in
// one piece, its reply read as it comes.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace benchLine {

// One frame of a client's input: each line is one frame without its CR; a line starting with "|" begins
// a round (the "|" is not sent).
struct Frame {
    std::string bytes;  // with its CR
    bool round = false;
};
std::vector<Frame> ReadFrames(std::istream& in);

// The descriptor of the port, raw at the baud, its input emptied; -1 (with a message) when it fails.
int Open(const char* path, int baud);
// True when the baud is one a line can be set to.
bool KnownBaud(int baud);
bool WriteAll(int fd, const std::string& bytes);
// The reply up to and including its CR; false when nothing comes for a second.
bool ReadReply(int fd, std::string& reply);
// Processor seconds this process has used.
double ProcessorSeconds();

}  // namespace benchLine
