// Serves simulated devices to other programs: a bus on a pseudo-terminal (reached through a symlink that
// ZRN_COM<n> can name) and devices on Unix sockets for the USB library stand-in. One thread runs all of it.
//
// The baud rate a frame came at is the rate the client set on the terminal; a device at another rate does
// not hear it. The terminals are paced as a real line is (unless turned off): a frame is on the line from
// when it is written (or the line is free) at that rate, ten bits a byte; frames and replies share the line,
// one pair of wires that carries one side at a time, so what one side sends waits until the other's bytes
// are through (a device's late reply holds up the next frame); the devices answer a frame as soon as
// it is read whole, and the reply goes back from the moment the frame's last byte has come over the line,
// at the same rate, never a byte before it has come over the line. What has come is written in one burst, at
// the latest a burst time (10 ms) after its first byte came, so the thread does not wake for every byte: a
// short reply goes in one write at its last byte. The last byte of a reply, which ends a program's wait,
// leaves on time: the thread sleeps to an absolute deadline a learned lead before it, the lead set so that
// few wake-ups come early; an early one sleeps again to the moment.
//
// The thread can do side work (zrnsim writes its log file so) in its rounds: work that names the moment
// it is next due and is never done just before a reply's last byte, only after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/Bus.h"
#include "sim/Device.h"
#include "sim/FrameLog.h"

namespace sim {

class Server {
  public:
    explicit Server(std::shared_ptr<FrameLog> usbLog = std::make_shared<FrameLog>());
    ~Server();  // stops and cleans up
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves the bus on a new pseudo-terminal, reachable through `linkPath`; frames are logged in the bus's
    // log under `channel` ("COM1"). Throws std::runtime_error when the terminal or link cannot be made.
    void addSerialPort(Bus& bus, const std::string& linkPath, const std::string& channel);
    // Serves the device on a Unix socket at `socketPath`, logging under `channel` ("USB0").
    void addUsbDevice(std::shared_ptr<Device> device, const std::string& socketPath,
                      const std::string& channel);

    // On by default; off, bytes pass as fast as the machine allows. Set before start().
    void setPaced(bool paced) { paced_ = paced; }

    // Side work, done by the serving thread: called with the monotonic clock's time in nanoseconds when
    // it is due (and after any round the thread was woken for), it does what is due and gives the moment
    // it is next due (-1: not until nudged). Set before start().
    using SideWork = std::function<std::int64_t(std::int64_t nowNs)>;
    void setSideWork(SideWork work) { sideWork_ = std::move(work); }
    // The side work has something new (from another thread): the serving thread asks it again soon.
    // Nothing to do on the serving thread itself, which asks after every round.
    void nudge();

    void start();  // runs the serving thread
    // Ends the thread, closes every terminal and socket and removes the links and socket files.
    void stop();

    // The serial port or USB device disappears (as if unplugged) until the server stops.
    void vanish(const std::string& channel);

    FrameLog& usbLog() const { return *usbLog_; }

  private:
    struct Source;
    struct Pty;
    struct UsbDevice;
    struct Client;
    struct Pending;

    struct Due {
        std::int64_t atNs = -1;  // -1: nothing is due
        bool exact = false;      // the last byte of a reply on a paced line
    };

    void run();
    void wake();
    void takeRequests();
    void watch(int fd, Source& source);
    void unwatch(int fd);
    // Waits as waitFor() says; gives the sources that have something, in the order they are served.
    const std::vector<Source*>& waitFor(const Due& due);
    void doSideWork(std::int64_t nowNs);
    void servePty(Pty& pty);
    void acceptClient(UsbDevice& dev);
    void serveClient(Client& client);
    void closePty(Pty& pty);
    void closeUsb(UsbDevice& dev);
    void closeChannel(const std::string& channel);
    void hear(Pty& pty, std::string_view bytes, int baud, std::int64_t atNs, std::int64_t nowNs);
    void queue(Pending pending);
    void dropPending(int fd);
    void sendDue(std::int64_t nowNs);
    Due nextDue() const;

    std::shared_ptr<FrameLog> usbLog_;
    std::vector<std::unique_ptr<Pty>> ptys_;
    std::vector<std::unique_ptr<UsbDevice>> usb_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<Pending> pending_;  // in the order they are due
    int epoll_ = -1;                // every terminal, listener and client, and the wake pipe
    std::unique_ptr<Source> wakeSource_;
    std::uint64_t sources_ = 0;  // how many sources were ever watched: the next one's place
    std::vector<Source*> ready_;
    bool plainWait_ = false;  // the kernel has no epoll_pwait2: ppoll on the epoll descriptor
    SideWork sideWork_;
    std::int64_t sideDueNs_ = -1;
    std::int64_t sideDoneNs_ = 0;  // when the side work was last asked
    std::atomic<std::thread::id> servingThread_{};
    std::int64_t leadNs_;  // how early the thread wakes for an exact moment
    std::vector<std::string> vanishRequests_;
    std::mutex requestMutex_;
    std::atomic<bool> requested_{false};  // a stop or vanish request waits
    int wakeRead_ = -1, wakeWrite_ = -1;
    bool stopping_ = false;
    bool paced_ = true;
    std::thread thread_;
};

}  // namespace sim
