#include "TextFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return out.str();
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const auto failErrno = [&] { return fail(std::strerror(errno)); };
    // A link is followed, so the file it names is replaced and the link stays. An existing file that
    // may not be written is refused, and the new file keeps the old one's permissions.
    std::string target = path;
    bool existed = false;
    mode_t mode = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail("not a file");
        if (::access(path.c_str(), W_OK) != 0)
            return failErrno();
        existed = true;
        mode = st.st_mode & 07777;
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    {
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return failErrno();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const int err = errno;
            out.close();
            std::remove(temp.c_str());
            return fail(std::strerror(err));
        }
    }
    if ((existed && ::chmod(temp.c_str(), mode) != 0) || std::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        std::remove(temp.c_str());
        return fail(std::strerror(err));
    }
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

std::string joinLinesCRLF(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace platform
