// Test rig of the console: simulated ZRN-HV devices on serial ports and USB, a recording message
// double, a fake clock and a fresh program folder.
#pragma once

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/SerialControl.h"
#include "platform/Ui.h"
#include "platform/VeltrunicCom.h"

namespace rig {

// A ZRN-HV that answers from a table of settings; "=" commands and moves answer "OK".
struct HvDevice {
    explicit HvDevice(std::string address = "01");
    std::string address;
    std::string baud = "9600";
    std::map<std::string, std::string> replies;  // query -> reply
    std::set<std::string> silentOn;              // commands that get no reply at all
    bool trailingLf = false;                     // a LF after every CR
    int delayReads = 0;                          // empty reads before a reply arrives
    std::optional<std::string> Answer(const std::string& command) const;
};

// Serial ports 1..15 wired to devices; every frame written is logged.
class Bus {
public:
    Bus();
    ~Bus();
    void addPort(int port) { ports_.insert(port); }
    HvDevice& addDevice(int port, const std::string& address, const std::string& baud = "9600");
    const std::vector<std::string>& frames() const { return frames_; }  // "@01VER\r" ...
    std::vector<std::string> commands() const;                          // "VER" ...
    void clearLog() { frames_.clear(); }
    int openPorts() const { return openPorts_; }
    std::set<int> failWrites;  // ports whose writes fail with a control error

private:
    friend class Port;
    std::set<int> ports_;
    std::vector<std::unique_ptr<HvDevice>> devices_;
    std::map<HvDevice*, int> devicePort_;
    std::vector<std::string> frames_;
    int openPorts_ = 0;
};

// USB devices by library index; handles count up from 100.
class Usb : public platform::UsbBackend {
public:
    struct Entry {
        std::string product;
        HvDevice* device = nullptr;
        int openFailures = 0;  // opens that fail before one succeeds
    };
    std::vector<Entry> devices;
    int countResult = 1;
    std::vector<std::vector<unsigned char>> blocks;  // every block sent
    std::vector<platform::UsbHandleT> closed;
    std::map<platform::UsbHandleT, int> open_;  // handle -> index
    platform::UsbHandleT nextHandle = 100;
    std::vector<std::string> commands() const;

    int getNumDevices(int& count) override;
    int getProductString(int index, unsigned char* buffer, int flags) override;
    int setTimeouts(int, int) override { return 1; }
    int open(int index, platform::UsbHandleT& handle) override;
    int flush(platform::UsbHandleT) override { return 1; }
    int sendRecv(platform::UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override;
    int close(platform::UsbHandleT handle) override;
};

// Records every message; answers questions and runs modal windows from queues.
class Ui : public platform::UiBackend {
public:
    std::vector<std::string> messages;
    std::vector<std::string> modalShown;  // objectName of each window shown modally
    std::deque<std::function<int(QDialog&)>> modalActions;
    std::function<void(const std::string&)> onMessage;  // runs while the message is "open"

    void message(const std::string& text, const std::string&) override;
    bool askYesNo(const std::string& text, const std::string&) override;
    platform::FileChoice showOpen(const platform::FileDialogSpec&) override { return {}; }
    platform::FileChoice showSave(const platform::FileDialogSpec&) override { return {}; }
    int showModal(QDialog& window) override;
};

// Installs the rig for one test and resets the console's module state.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string exeFile(const std::string& name) const;
    void writeExeFile(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> readExeFile(const std::string& name) const;

    std::unique_ptr<Bus> bus;
    std::shared_ptr<Usb> usb;
    std::shared_ptr<Ui> ui;
    std::vector<int> waits;  // every platform::Sleep
    int programEnds = 0;
    QTemporaryDir folder;
};

}  // namespace rig
