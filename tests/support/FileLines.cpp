#include "FileLines.h"

#include <algorithm>

namespace testsupport {

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::string WithLine(const std::string& bytes, int n, const std::string& text) {
    std::vector<std::string> lines = Lines(bytes);
    lines.at(static_cast<std::size_t>(n - 1)) = text;
    return JoinLines(lines);
}

std::string WithoutLf(const std::string& bytes) {
    std::string out = bytes;
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
}

}  // namespace testsupport
