// A small program store behind a fake serial port and a fake USB library, a window stand-in that
// records what a run shows, and a fixture that runs one job in a fresh program folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "platform/SerialControl.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "platform/WinsockControl.h"
#include "progloader/LoaderRun.h"
#include "progloader/modVeltrunic.h"

namespace loadertest {

// Answers "SA<n>=<code>" (stores) and "SA<n>" (the stored line, or `unwritten`).
struct StoreDevice {
    std::map<long long, std::string> lines;
    std::string unwritten;
    std::vector<std::string> commands;
    int silentFrom = -1;  // from this command on (counted from 0) nothing is answered
    std::function<std::string(const std::string&)> answerOverride;

    // The reply, or nothing when silent.
    std::optional<std::string> answer(const std::string& command) {
        commands.push_back(command);
        if (silentFrom >= 0 && static_cast<int>(commands.size()) > silentFrom)
            return std::nullopt;
        if (answerOverride)
            return answerOverride(command);
        if (command.rfind("SA", 0) != 0)
            return std::string("OK");
        const auto eq = command.find('=');
        const long long n =
            std::stoll(command.substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
        if (eq != std::string::npos) {
            lines[n] = command.substr(eq + 1);
            return std::string();
        }
        auto it = lines.find(n);
        return it == lines.end() ? unwritten : it->second;
    }
};

// A serial port wired to the store: "@" address command CR out, reply CR back.
class FakePort : public platform::SerialBackend {
  public:
    FakePort(StoreDevice& device, std::vector<std::string>& frames) : device_(device), frames_(frames) {}
    void write(const std::string& bytes) override {
        frames_.push_back(bytes);
        auto reply = device_.answer(bytes.substr(3, bytes.size() - 4));
        if (reply)
            input_ += *reply + "\r";
    }
    int readByte() override {
        if (input_.empty())
            return -1;
        const unsigned char c = static_cast<unsigned char>(input_[0]);
        input_.erase(0, 1);
        return c;
    }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings&) override {}

  private:
    StoreDevice& device_;
    std::vector<std::string>& frames_;
    std::string input_;
};

// The USB library with devices of the given product strings, all wired to the store.
class FakeUsb : public platform::UsbBackend {
  public:
    FakeUsb(StoreDevice& device, std::vector<std::string> products)
        : device_(device), products_(std::move(products)) {}
    int getNumDevices(int& count) override {
        count = static_cast<int>(products_.size());
        return 1;
    }
    int getProductString(int index, unsigned char* buffer, int) override {
        std::copy(products_[index].begin(), products_[index].end(), buffer);
        return 1;
    }
    int setTimeouts(int, int) override { return 1; }
    int open(int index, platform::UsbHandleT& handle) override {
        opened = index;
        handle = 100 + index;
        return 1;
    }
    int flush(platform::UsbHandleT) override { return 1; }
    int sendRecv(platform::UsbHandleT, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override {
        std::string command(reinterpret_cast<const char*>(out), static_cast<std::size_t>(outLen));
        command.resize(command.find('\0') == std::string::npos ? command.size() : command.find('\0'));
        auto reply = device_.answer(command);
        if (!reply)
            return 0;
        std::fill(in, in + inLen, 0);
        std::copy(reply->begin(), reply->begin() + std::min<std::size_t>(reply->size(), inLen), in);
        return 1;
    }
    int close(platform::UsbHandleT) override { return 1; }
    int opened = -1;

  private:
    StoreDevice& device_;
    std::vector<std::string> products_;
};

// The window side of a run.
class RecordingHost : public progloader::RunHost {
  public:
    void refresh(const progloader::RunDisplay& display) override { last = display; }
    void yieldToWindows() override {
        ++yields;
        if (onYield)
            onYield();
    }
    void unload() override { ++unloads; }
    progloader::RunDisplay last;
    int yields = 0;
    int unloads = 0;
    std::function<void()> onYield;
};

class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        job = {};
        link.state = {};
        link.LastErrorText.clear();
        folder = dir.path().toStdString();
        platform::setProgramFolder(folder);
        platform::setSleepHook([this](int ms) { waited += ms; });
        platform::setSerialOpener([this](int port, const platform::SerialSettings&, bool) {
            if (port != 1)
                throw platform::ControlError("no such port");
            return std::unique_ptr<platform::SerialBackend>(new FakePort(device, frames));
        });
    }
    void TearDown() override {
        platform::setSerialOpener(nullptr);
        platform::setSleepHook(nullptr);
        platform::setUsbBackend(nullptr);
        platform::setProgramFolder("");
    }
    void serialJob(const std::string& model, std::int32_t capacity) {
        job.ModelName = model;
        job.CodeSpaceLines = capacity;
        job.LinkType = modVeltrunic::kLinkSerial;
        job.LinkPort = 1;
        job.SerialBaud = "9600";
        job.DeviceAddress = "01";
        job.CompiledFileName = "CompileOut.txt";
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFileAtomic(folder + "/" + name, bytes));
    }
    std::string readResult(const std::string& name) {
        return platform::readFile(folder + "/" + name).value_or("<none>");
    }
    // Loads the run and ticks it to its end.
    template <typename Run>
    void runToEnd(Run& run) {
        if (!run.load())
            return;
        for (int i = 0; i < 100000 && !run.finished(); ++i)
            run.tick();
        run.unloadLink();  // what the window's unload does
        ASSERT_TRUE(run.finished());
    }
    // The commands of the frames, without "@", address and CR.
    std::vector<std::string> sentCommands() const {
        std::vector<std::string> out;
        for (const auto& f : frames)
            out.push_back(f.substr(3, f.size() - 4));
        return out;
    }

    QTemporaryDir dir;
    std::string folder;
    modVeltrunic::LoaderJob job;
    modVeltrunic::LoaderLink link{job};
    StoreDevice device;
    std::vector<std::string> frames;
    long long waited = 0;
    RecordingHost host;
    platform::SerialControl serial;
    platform::WinsockControl socket;
};

// A compiled text program of n instructions, "L0" ... with the empty last line.
inline std::string textProgram(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "L" + std::to_string(i) + "\r\n";
    return s + "\r\n";
}

}  // namespace loadertest
