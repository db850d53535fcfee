/*
 * Turns command-line options into simulated store devices and TCP servers. take only checks and
 * collects the values; build then makes the devices, puts the serial ones on their buses and fills
 * in the store lines, so options may come in any order. startTcp comes after build when it is to
 * serve these devices, since they do not exist earlier. It runs the servers in a separate Qt
 * thread, which stopTcp or the destructor winds down.
 */
#include "LoaderDevices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <stdexcept>

#include "sim/StoreDevice.h"
#include "sim/TcpServer.h"

namespace sim {

const char* const LoaderDevices::kUsage =
    "  --store MODEL:ADDR:BAUD:COMn[:LINES]\n"
    "                          a loader-only model (KVX-21 .. KVX-44T, XRL-X1, XRL-X2, XRL-E1) with its\n"
    "                          program store on serial port n; LINES: its capacity (default the model's)\n"
    "  --store-usb MODEL:ADDR[:LINES]  the same on USB\n"
    "  --line ADDR:INDEX:TEXT  puts TEXT into line INDEX of that device's program store\n"
    "  --tcp ADDR:PORT[:split] serve the device at ADDR over TCP on 127.0.0.1:PORT (0: any free port);\n"
    "                          split: each reply in two segments\n";

namespace {

// Empty fields are kept: "A::B" gives "A", "" and "B", and an empty text gives one empty part.
// Callers can therefore check the form by the number of parts.
std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(':', start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

// The whole text must be a number: for "12x" stoll uses 2 of 3 characters, so it is refused. An
// empty text makes stoll throw, leaving v at -1, which is below the smallest value the callers
// allow.
long long positive(const std::string& text, const std::string& what, long long min = 1) {
    std::size_t used = 0;
    long long v = -1;
    try {
        v = std::stoll(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || v < min)
        throw std::invalid_argument("bad " + what + ": " + text);
    return v;
}

// Exactly two decimal digits, "01" to "99"; "00" is refused.
void checkAddress(const std::string& a) {
    if (a.size() != 2 || a.find_first_not_of("0123456789") != std::string::npos || a == "00")
        throw std::invalid_argument("bad address: " + a);
}

}  // namespace

LoaderDevices::LoaderDevices() = default;
// The move empties thread_, so the moved-from object's destructor finds nothing to stop although
// its home_ pointer is still set.
LoaderDevices::LoaderDevices(LoaderDevices&&) noexcept = default;
LoaderDevices::~LoaderDevices() {
    stopTcp();
}

bool LoaderDevices::take(const std::string& option, const std::string& value) {
    const auto p = parts(value);
    if (option == "--store" || option == "--store-usb") {
        const bool usb = option == "--store-usb";
        // The fields that must be there, model and address, plus baud rate and port on serial. One
        // more may follow, the capacity, which then stands at position need.
        const std::size_t need = usb ? 2 : 4;
        if (p.size() < need || p.size() > need + 1 || !StoreDevice::knows(p[0]))
            throw std::invalid_argument("bad " + option + " " + value);
        checkAddress(p[1]);
        // Entries are keyed by address, so giving one address to both --store and --store-usb
        // yields a single device reachable both ways. The later option's model wins.
        Store& s = stores_[p[1]];
        s.model = p[0];
        s.address = p[1];
        s.usb = s.usb || usb;
        if (!usb) {
            s.baud = static_cast<int>(positive(p[2], "baud rate"));
            if (p[3].rfind("COM", 0) != 0)
                throw std::invalid_argument("bad port: " + p[3]);
            s.port = static_cast<int>(positive(p[3].substr(3), "port number"));
        }
        if (p.size() > need)
            s.capacity = positive(p[need], "capacity");
        return true;
    }
    if (option == "--line") {
        const std::size_t second = value.find(':', value.find(':') + 1);
        if (p.size() < 3 || second == std::string::npos)
            throw std::invalid_argument("bad --line " + value);
        checkAddress(p[0]);
        lines_.emplace_back(p[0], positive(p[1], "line index", 0), value.substr(second + 1));
        return true;
    }
    if (option == "--tcp") {
        if (p.size() < 2 || p.size() > 3 || (p.size() == 3 && p[2] != "split"))
            throw std::invalid_argument("bad --tcp " + value);
        checkAddress(p[0]);
        const long long port = positive(p[1], "TCP port", 0);
        if (port > 65535)
            throw std::invalid_argument("bad TCP port: " + p[1]);
        tcp_.push_back({p[0], static_cast<int>(port), p.size() == 3});
        return true;
    }
    return false;
}

void LoaderDevices::build(std::shared_ptr<Clock> clock, std::shared_ptr<FrameLog> log,
                          std::map<int, std::unique_ptr<Bus>>& buses) {
    for (auto& [address, s] : stores_) {
        s.device = std::make_shared<StoreDevice>(clock, s.model, address, s.baud, s.capacity);
        // Port 0 means no serial port was given, as for a device on USB only.
        if (s.port == 0)
            continue;
        auto& bus = buses[s.port];
        if (!bus)
            bus = std::make_unique<Bus>(clock, log);
        bus->add(s.device);
    }
    // Lines go in only after every device exists; one for an address without a store is an error
    // here, not in take.
    for (const auto& [address, index, text] : lines_) {
        auto it = stores_.find(address);
        if (it == stores_.end())
            throw std::invalid_argument("no program store at " + address);
        // The cast holds because the loop above puts nothing but a StoreDevice into these entries.
        static_cast<StoreDevice&>(*it->second.device).putLine(index, text);
    }
}

std::shared_ptr<Device> LoaderDevices::device(const std::string& address) const {
    auto it = stores_.find(address);
    return it == stores_.end() ? nullptr : it->second.device;
}

// The map is sorted by address, so the devices come out in address order, not in the order of the
// options.
std::vector<std::shared_ptr<Device>> LoaderDevices::usbDevices() const {
    std::vector<std::shared_ptr<Device>> out;
    for (const auto& [address, s] : stores_) {
        if (s.usb)
            out.push_back(s.device);
    }
    return out;
}

std::vector<std::string> LoaderDevices::startTcp(
    const std::function<std::shared_ptr<Device>(const std::string&)>& find, std::shared_ptr<FrameLog> log) {
    std::vector<std::string> lines;
    if (tcp_.empty())
        return lines;
    // Qt's event handling needs an application object. It keeps referring to argc and argv for as
    // long as it lives, hence the statics.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "zrnsim";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    thread_ = std::make_unique<QThread>();
    thread_->start();
    // Made without a parent, because Qt refuses to move an object that has one to another thread.
    home_ = new QObject;
    home_->moveToThread(thread_.get());
    for (int i = 0; i < static_cast<int>(tcp_.size()); ++i) {
        const Tcp& t = tcp_[i];
        std::shared_ptr<Device> device = find(t.address);
        if (!device)
            throw std::runtime_error("no device at " + t.address);
        TcpServer* server = nullptr;
        // The server is made in its thread, so its sockets belong to that thread's event loop.
        QMetaObject::invokeMethod(
            home_,
            [&] {
                server = new TcpServer(device, log, t.port, "TCP" + std::to_string(i));
                server->setDelivery(t.split ? TcpServer::Delivery::Split : TcpServer::Delivery::Whole);
            },
            Qt::BlockingQueuedConnection);
        // Kept before the port is checked, so that stopTcp also deletes a server that could not
        // listen.
        servers_.push_back(server);
        if (server->port() == 0)
            throw std::runtime_error("cannot serve TCP port " + std::to_string(t.port));
        // Reports the port the server really has, which differs from t.port when 0 asked for any
        // free one.
        lines.push_back("ZRN_TCP_" + t.address + "=127.0.0.1:" + std::to_string(server->port()));
    }
    return lines;
}

void LoaderDevices::stopTcp() {
    // Makes a second call, or one without a start, do nothing.
    if (!thread_)
        return;
    std::vector<TcpServer*> servers = std::move(servers_);
    // The order matters: the servers are deleted in their own thread while its event loop still
    // runs, then the loop is told to quit, and wait comes before the reset because a QThread must
    // not be destroyed while running.
    QMetaObject::invokeMethod(
        home_, [servers] { qDeleteAll(servers); }, Qt::BlockingQueuedConnection);
    home_->deleteLater();
    home_ = nullptr;
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

}  // namespace sim
