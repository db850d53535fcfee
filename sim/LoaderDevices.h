// zrnsim's devices beyond the ZRN-HV: the loader-only models (StoreDevice) on serial ports and USB, and
// TCP service of any device. The TCP servers run in a thread of their own with its own event loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sim/Bus.h"
#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/FrameLog.h"

class QObject;
class QThread;

namespace sim {

class TcpServer;

class LoaderDevices {
  public:
    static const char* const kUsage;

    LoaderDevices();
    ~LoaderDevices();
    LoaderDevices(LoaderDevices&&) noexcept;

    // Takes one of its options; false when the option is none of them. Throws std::invalid_argument on a
    // malformed value.
    bool take(const std::string& option, const std::string& value);
    bool empty() const { return stores_.empty(); }
    // Serves the device known by this name (an address, or a model's own name) over TCP too.
    void serveTcp(const std::string& name, int port) { tcp_.push_back({name, port, false}); }

    // Makes the store devices and puts the serial ones on their buses (made as needed).
    void build(std::shared_ptr<Clock> clock, std::shared_ptr<FrameLog> log,
               std::map<int, std::unique_ptr<Bus>>& buses);
    std::shared_ptr<Device> device(const std::string& address) const;  // a store device, or nullptr
    std::vector<std::shared_ptr<Device>> usbDevices() const;

    // Serves the devices named by --tcp (looked up by `find`) on the loopback address; returns the lines
    // "ZRN_TCP_<ADDR>=127.0.0.1:<port>". Throws std::runtime_error when a port cannot be served.
    std::vector<std::string> startTcp(const std::function<std::shared_ptr<Device>(const std::string&)>& find,
                                      std::shared_ptr<FrameLog> log);
    void stopTcp();

  private:
    struct Store {
        std::string model, address;
        int baud = 9600;
        int port = 0;
        bool usb = false;
        long long capacity = 0;
        std::shared_ptr<Device> device;
    };
    struct Tcp {
        std::string address;
        int port = 0;
        bool split = false;
    };
    std::map<std::string, Store> stores_;
    std::vector<Tcp> tcp_;
    std::vector<std::tuple<std::string, long long, std::string>> lines_;  // --line: address, index, text
    std::unique_ptr<QThread> thread_;
    QObject* home_ = nullptr;  // lives in thread_: what work is sent to
    std::vector<TcpServer*> servers_;
};

}  // namespace sim
