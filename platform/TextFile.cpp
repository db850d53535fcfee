#include "TextFile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

BoundedRead readFileBounded(const std::string& path, std::size_t maxBytes) {
    BoundedRead read;
    // Opened without waiting for a writer, and read only when it is a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return read;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return read;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        read.result = BoundedRead::TooLarge;
        return read;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // One byte past the bound tells a file that grew since its size was taken.
        const std::size_t room = maxBytes - bytes.size();
        const std::size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
        const ssize_t n = ::read(fd, buffer, want);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return read;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {
            ::close(fd);
            read.result = BoundedRead::TooLarge;
            return read;
        }
    }
    ::close(fd);
    read.result = BoundedRead::Read;
    read.bytes = std::move(bytes);
    return read;
}

std::optional<std::string> readFile(const std::string& path) {
    BoundedRead read = readFileBounded(path, SIZE_MAX);
    if (read.result != BoundedRead::Read)
        return std::nullopt;
    return std::move(read.bytes);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string notRegularFileKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISFIFO(st.st_mode))
        return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "not a regular file";
}

bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // An existing file that may not be written is refused.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail("not a file");
        if (::access(path.c_str(), W_OK) != 0)
            return fail(std::strerror(errno));
    }
    // A temporary file of a unique name, created new (a link planted under a guessed name is never
    // followed), written and flushed to disk, then renamed over the target. A link to the target is
    // followed, so the file it names is replaced and the link stays; the new file keeps the old one's
    // permissions.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return fail(reason);
    }
    if (::fsync(file.handle()) != 0) {
        const std::string reason = std::strerror(errno);
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString().toStdString());
    return true;
}

namespace {
// Lines ended by CR, LF dropped; the characters after the last CR go to rest.
std::vector<std::string> walkLines(const std::string& text, std::string& rest) {
    std::vector<std::string> lines;
    rest.clear();
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(std::move(rest));
            rest.clear();
        } else if (c != '\n') {
            rest += c;
        }
    }
    return lines;
}
}  // namespace

std::vector<std::string> splitLinesCR(const std::string& text) {
    std::string rest;
    std::vector<std::string> lines = walkLines(text, rest);
    if (!rest.empty())
        lines.push_back(std::move(rest));
    return lines;
}

std::vector<std::string> completeLinesCR(const std::string& text) {
    std::string rest;
    return walkLines(text, rest);
}

std::vector<std::string> splitLinesAnyEnd(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // characters since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(std::move(line));
    return lines;
}

std::string joinLinesCRLF(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace platform
