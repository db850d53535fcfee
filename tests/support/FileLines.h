// The lines of a parameter or settings file (CR LF after each line), for tests that break one line.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The file's lines without their CR LF; a last line without one counts too.
std::vector<std::string> Lines(const std::string& bytes);
// The lines, each followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
// The file with line n (1-based) replaced by the text.
std::string WithLine(const std::string& bytes, int n, const std::string& text);
// The file with every LF taken out: its lines end at CR alone.
std::string WithoutLf(const std::string& bytes);

// A parameter file the open refuses before any line is parsed, and what it says.
struct RefusedFile {
    std::string path;
    std::string message;
};
// Written into the folder: an empty file and one just over 1 MB (sparse, never read).
std::vector<RefusedFile> RefusedParameterFiles(const std::string& folder);

}  // namespace testsupport
