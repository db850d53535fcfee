// Text files as the suite keeps them: bytes in the 8-bit code page, lines ended by CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The whole file as bytes; nothing for a path that is not a regular file (a FIFO or a device never
// blocks the read).
std::optional<std::string> readFile(const std::string& path);

// A file read only up to a size: one larger than maxBytes is refused by its size, without being read
// whole (nor one that grows past the bound while it is read).
struct BoundedRead {
    enum Result { Read, Unreadable, TooLarge } result = Unreadable;
    std::string bytes;  // the file, when read
};
BoundedRead readFileBounded(const std::string& path, std::size_t maxBytes);
bool fileExists(const std::string& path);
// What a path names that exists but is no regular file: "a folder", "a FIFO", "a device", "a socket"
// or "not a regular file"; empty for a regular file and for a path that names nothing. Only looked up,
// never opened, so a FIFO never blocks.
std::string notRegularFileKind(const std::string& path);

// Writes through a temporary file in the same folder and renames it over the target. On failure the
// target is unchanged, and error (when given) tells why.
bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Reads lines as a line-by-line reader does: each CR ends a line, every LF is dropped, and a last
// line without a line end counts too. A text ending in CR gives no empty last line.
std::vector<std::string> splitLinesCR(const std::string& text);

// Lines ended by CR LF, CR or LF alike (files another program may have written); a last line without
// a line end counts too, and a text ending in a line end gives no empty last line.
std::vector<std::string> splitLinesAnyEnd(const std::string& text);

// The character walk of the writers and loaders: each CR stores the line collected since the
// previous one, every LF is dropped, and characters after the last CR are not stored.
std::vector<std::string> completeLinesCR(const std::string& text);

// Joins lines, each followed by CR LF.
std::string joinLinesCRLF(const std::vector<std::string>& lines);

}  // namespace platform
