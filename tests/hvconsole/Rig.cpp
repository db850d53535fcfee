#include "Rig.h"

#include <QDialog>
#include <QDir>
#include <cstring>

#include "common/ProgramEnd.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/ProgramFolder.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"

namespace rig {

HvDevice::HvDevice(std::string addr) : address(std::move(addr)) {
    replies = {{"DN", "HVQ" + address}, {"VER", "V226"}, {"ID", "ZRN-HV-1"}, {"DEC", "500"},  {"SSPDM", "0"},
               {"EO", "1"},             {"HSPD", "1000"}, {"LSPD", "300"},   {"ACC", "300"},  {"EDIO", "0"},
               {"LTS", "0"},            {"SYNS", "0"},    {"MM", "0"},       {"SASTAT", "0"}, {"SPC", "0"},
               {"DX", "0"},             {"PX", "0"},      {"EX", "0"},       {"PS", "0"},     {"MST", "0"},
               {"SLS", "0"},            {"SCV", "0"},     {"AI1", "0"},      {"AI2", "0"},    {"ALM", "0"},
               {"DI", "63"},            {"DO", "0"},      {"LTP", "0"},      {"LTE", "0"}};
}

std::optional<std::string> HvDevice::Answer(const std::string& command) const {
    if (silentOn.count(command)) return std::nullopt;
    if (auto it = replies.find(command); it != replies.end()) return it->second;
    if (command.find('=') != std::string::npos || (!command.empty() && command[0] == 'X')) return "OK";
    return "?" + command;
}

// One open port of the bus.
class Port : public platform::SerialBackend {
public:
    Port(Bus& bus, int port, const platform::SerialSettings& s) : bus_(bus), port_(port), baud_(s.baud) {
        ++bus_.openPorts_;
    }
    ~Port() override { --bus_.openPorts_; }
    void write(const std::string& bytes) override {
        if (bus_.failWrites.count(port_)) throw platform::ControlError("write failed");
        bus_.frames_.push_back(bytes);
        if (bytes.size() < 4 || bytes[0] != '@' || bytes.back() != '\r') return;
        const std::string address = bytes.substr(1, 2);
        const std::string command = bytes.substr(3, bytes.size() - 4);
        for (auto& d : bus_.devices_) {
            if (bus_.devicePort_[d.get()] != port_ || d->baud != std::to_string(baud_)) continue;
            if (address != d->address) continue;
            if (auto reply = d->Answer(command)) {
                delay_ = d->delayReads;
                for (char c : *reply + "\r" + (d->trailingLf ? "\n" : "")) input_.push_back(c);
            }
        }
    }
    int readByte() override {
        if (input_.empty()) return -1;
        if (delay_ > 0) {
            --delay_;
            return -1;
        }
        const int c = static_cast<unsigned char>(input_.front());
        input_.pop_front();
        return c;
    }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings& s) override { baud_ = s.baud; }

private:
    Bus& bus_;
    int port_;
    int baud_;
    int delay_ = 0;
    std::deque<char> input_;
};

Bus::Bus() {
    platform::setSerialOpener([this](int port, const platform::SerialSettings& s, bool) -> std::unique_ptr<platform::SerialBackend> {
        if (!ports_.count(port)) throw platform::ControlError("COM" + std::to_string(port) + " does not exist");
        return std::make_unique<Port>(*this, port, s);
    });
}

Bus::~Bus() { platform::setSerialOpener({}); }

HvDevice& Bus::addDevice(int port, const std::string& address, const std::string& baud) {
    addPort(port);
    devices_.push_back(std::make_unique<HvDevice>(address));
    devices_.back()->baud = baud;
    devicePort_[devices_.back().get()] = port;
    return *devices_.back();
}

std::vector<std::string> Bus::commands() const {
    std::vector<std::string> out;
    for (const auto& f : frames_) out.push_back(f.size() >= 4 ? f.substr(3, f.size() - 4) : f);
    return out;
}

std::vector<std::string> Usb::commands() const {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        std::string s;
        for (unsigned char c : b) {
            if (c == 0) break;
            s += static_cast<char>(c);
        }
        out.push_back(s);
    }
    return out;
}

int Usb::getNumDevices(int& count) {
    count = static_cast<int>(devices.size());
    return countResult;
}

int Usb::getProductString(int index, unsigned char* buffer, int) {
    if (index < 0 || index >= static_cast<int>(devices.size())) return 0;
    const std::string& p = devices[static_cast<size_t>(index)].product;
    std::memset(buffer, 0, 257);
    std::memcpy(buffer, p.data(), std::min<size_t>(p.size(), 256));
    return 1;
}

int Usb::open(int index, platform::UsbHandleT& handle) {
    Entry& e = devices.at(static_cast<size_t>(index));
    if (e.openFailures > 0) {
        --e.openFailures;
        return 0;
    }
    handle = nextHandle++;
    open_[handle] = index;
    return 1;
}

int Usb::sendRecv(platform::UsbHandleT handle, const unsigned char* out, int outLen, int inLen, unsigned char* in) {
    blocks.emplace_back(out, out + outLen);
    std::memset(in, 0, static_cast<size_t>(inLen));
    auto it = open_.find(handle);
    if (it == open_.end()) return 0;
    HvDevice* device = devices[static_cast<size_t>(it->second)].device;
    std::string command;
    for (int k = 0; k < outLen && out[k] != 0; ++k) command += static_cast<char>(out[k]);
    const auto reply = device ? device->Answer(command) : std::nullopt;
    if (reply) std::memcpy(in, reply->data(), std::min<size_t>(reply->size(), static_cast<size_t>(inLen)));
    return 1;
}

int Usb::close(platform::UsbHandleT handle) {
    closed.push_back(handle);
    open_.erase(handle);
    return 1;
}

void Ui::message(const std::string& text, const std::string&) {
    messages.push_back(text);
    if (onMessage) onMessage(text);
}

bool Ui::askYesNo(const std::string& text, const std::string&) {
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
}

int Ui::showModal(QDialog& window) {
    modalShown.push_back(window.objectName().toStdString());
    if (modalActions.empty()) return 0;
    auto action = std::move(modalActions.front());
    modalActions.pop_front();
    return action(window);
}

void Fixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath("EXE");
    platform::setProgramFolder(folder.path().toStdString());
    bus = std::make_unique<Bus>();
    usb = std::make_shared<Usb>();
    ui = std::make_shared<Ui>();
    platform::setUsbBackend(usb);
    platform::setUiBackend(ui);
    platform::setSleepHook([this](int ms) { waits.push_back(ms); });
    programEnd::resetEndRequested();
    programEnd::setEndProgramHook([this] { ++programEnds; });
    modVeltrunic::state = {};
    modVeltrunic::EditorOpen = false;
    modVeltrunic::Loading = false;
}

void Fixture::TearDown() {
    modVeltrunic::state = {};
    programEnd::setEndProgramHook({});
    programEnd::resetEndRequested();
    platform::setSleepHook({});
    platform::setUiBackend(nullptr);
    platform::setUsbBackend(nullptr);
    bus.reset();
    platform::setProgramFolder("");
}

std::string Fixture::exeFile(const std::string& name) const { return platform::ExeFolder() + "/" + name; }

void Fixture::writeExeFile(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::writeFileAtomic(exeFile(name), bytes));
}

std::optional<std::string> Fixture::readExeFile(const std::string& name) const { return platform::readFile(exeFile(name)); }

}  // namespace rig
