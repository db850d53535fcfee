/*
 * Starts zrnsim from ZRN_BIN_DIR, waits for its serving line and keeps the ZRN_ variables it
 * printed for env() and exportEnv(). With the folder constructor the frame log is known as well,
 * and logLines() turns it into frames that framesIn() narrows to the received ones. The process is
 * stopped by terminate(), which the destructor also calls.
 */
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/TextFile.h"

namespace testsupport {

namespace {
std::vector<std::string> WithFolder(const std::string& folder, const std::vector<std::string>& options) {
    // The log path must stay the same as the one the constructor puts in logFile_, or logLines()
    // reads nothing.
    std::vector<std::string> all{"--dir", folder + "/sim", "--log", folder + "/frames.log"};
    all.insert(all.end(), options.begin(), options.end());
    return all;
}
}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& options) {
    start(options);
}

// A failed start is a test failure but no exception, so the object still exists and ready() is
// false.
SimProcess::SimProcess(const std::string& folder, const std::vector<std::string>& options)
    : logFile_(folder + "/frames.log") {
    start(WithFolder(folder, options));
    if (!serving_)
        ADD_FAILURE() << "zrnsim did not start: " << process_.readAllStandardError().toStdString();
}

void SimProcess::start(const std::vector<std::string>& options) {
    QStringList args;
    for (const auto& o : options)
        args << QString::fromStdString(o);
    // Standard error stays apart, so it cannot mix with the lines parsed below and can be quoted
    // when the start fails.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QString(ZRN_BIN_DIR) + "/zrnsim", args);
    // A loaded machine can take seconds to start it: up to 30 s for its serving line, as long as it runs.
    std::string out;
    QDeadlineTimer deadline(30000);
    // Waits at most 1 s at a time, so an early exit is noticed without using up the 30 s. The text
    // is gathered in `out` because the serving line can come in pieces.
    while (!serving_ && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        if (process_.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000))) ||
            process_.bytesAvailable() > 0)
            out += process_.readAllStandardOutput().toStdString();
        serving_ = out.find("# zrnsim is serving") != std::string::npos;
    }
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        // Split at the first '=', so a value may contain more of them: "ZRN_A=b=c" gives "b=c" for
        // "ZRN_A".
        const std::size_t eq = line.find('=');
        if (line.rfind("ZRN_", 0) == 0 && eq != std::string::npos)
            env_[line.substr(0, eq)] = line.substr(eq + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

SimProcess::~SimProcess() {
    terminate();
}

int SimProcess::terminate() {
    // After an earlier terminate() this returns at once, so the destructor is harmless then.
    if (process_.state() == QProcess::NotRunning)
        return -1;
    process_.terminate();
    // Five seconds to end by itself, then it is killed and no exit code is given.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

std::string SimProcess::env(const std::string& name) const {
    auto it = env_.find(name);
    return it == env_.end() ? std::string() : it->second;
}

void SimProcess::exportEnv() const {
    // The 1 replaces a value already set; the variables stay set after this object is gone.
    for (const auto& [name, value] : env_)
        ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> SimProcess::logLines() const {
    std::vector<std::string> out;
    if (logFile_.empty())
        return out;
    // zrnsim writes its log out every 50 ms: read it once it has stopped growing, or as far as it has come
    // on a line that stays busy.
    std::string text = platform::readFile(logFile_).value_or("");
    // Up to four looks 80 ms apart, longer than the 50 ms between writes, so a log that still
    // grows shows a difference. A file that cannot be read counts as empty.
    for (int look = 0; look < 4; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        std::string again = platform::readFile(logFile_).value_or("");
        if (again == text)
            break;
        text = std::move(again);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "<seconds> <channel> < <bytes>" or "... > ..."
        const std::size_t in = line.find(" < "), outAt = line.find(" > ");
        // npos is the largest value, so min picks the marker that was found, or the first if the
        // bytes hold the other one. In "0.120 COM1 < @01SA0" it is 10: the sign is at 11 and the
        // bytes start at 13.
        const std::size_t at = std::min(in, outAt);
        if (at != std::string::npos) {
            std::string bytes = line.substr(at + 3);
            // Serial frames carry the rate they came at: " (9600)".
            const std::size_t rate = bytes.rfind(" (");
            // Only digits between the brackets count as a rate: "@01SA0 (9600)" becomes "@01SA0",
            // while a frame ending in " (ab)" is kept whole.
            if (rate != std::string::npos && bytes.back() == ')' &&
                bytes.find_first_not_of("0123456789", rate + 2) == bytes.size() - 1)
                bytes.erase(rate);
            out.push_back(line.substr(at + 1, 1) + bytes);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::vector<std::string> SimProcess::framesIn() const {
    std::vector<std::string> out;
    for (const auto& l : logLines())
        if (l[0] == '<')
            out.push_back(l.substr(1));
    return out;
}

}  // namespace testsupport
