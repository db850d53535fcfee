/*
 * Cuts CR LF text into lines and joins it again so that a test can alter a single line, and writes
 * two files that a load refuses for their size.
 */
#include "FileLines.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace testsupport {

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only the full pair ends a line: a lone CR or LF stays inside it, and "a\r\n\r\nb" gives "a",
    // "" and "b".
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
    // at() throws for an n past the end, and for 0 too, which wraps to the largest index.
    lines.at(static_cast<std::size_t>(n - 1)) = text;
    return JoinLines(lines);
}

std::string WithoutLf(const std::string& bytes) {
    std::string out = bytes;
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
}

std::vector<RefusedFile> RefusedParameterFiles(const std::string& folder) {
    const std::string empty = folder + "/empty.par", large = folder + "/large.par";
    std::ofstream(empty, std::ios::binary | std::ios::trunc).close();
    // The temporary stream closes at the end of this statement, so its bytes are written before
    // truncate stretches the file to 1048577.
    std::ofstream(large, std::ios::binary | std::ios::trunc) << "1\r\n";
    // Should the file stay small, its load is not refused and the test expecting the message fails.
    [[maybe_unused]] const int grown = ::truncate(large.c_str(), (1 << 20) + 1);
    return {
        {empty, "File " + empty + " is empty: it holds no parameters. Nothing was loaded."},
        {large, "File " + large + " is larger than 1 MB: it is no parameter file. Nothing was loaded."},
    };
}

}  // namespace testsupport
