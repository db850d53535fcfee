// The USB library over the simulator's device sockets: one Unix socket per device in a folder (the folder
// named by $ZRN_USB_DIR), devices numbered in the order of their socket names. Works across processes.
//
// Socket framing (sequenced packets, one message per request or reply, first byte the kind):
//   'P'                          -> 'P' + product string
//   'O'                          -> 'O' + '1' (opened) or '0' (refused)
//   'X' + 4-byte sequence + 64-byte command block -> 'X' + the same sequence + 64-byte reply block
// A device that stays silent sends no 'X' reply; the client's read time-out ends the wait. Handles live
// in the process that opened them: a closed or unknown handle fails at once, and its close is harmless;
// a process that ends closes its sockets, which frees its devices.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/VeltrunicCom.h"

namespace platform {

namespace usbsocket {
constexpr char kProduct = 'P';
constexpr char kOpen = 'O';
constexpr char kExchange = 'X';
constexpr int kBlock = 64;
constexpr int kExchangeMessage = 1 + 4 + kBlock;
}  // namespace usbsocket

class UsbSocketBackend : public UsbBackend {
  public:
    explicit UsbSocketBackend(std::string folder);
    ~UsbSocketBackend() override;

    int getNumDevices(int& count) override;
    int getProductString(int index, unsigned char* buffer, int flags) override;
    int setTimeouts(int readMs, int writeMs) override;
    int open(int index, UsbHandleT& handle) override;
    int flush(UsbHandleT handle) override;
    int sendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override;
    int close(UsbHandleT handle) override;

  private:
    std::vector<std::string> sockets() const;  // the device sockets, sorted by name
    std::string socketOf(int index);
    int connectTo(const std::string& path) const;
    bool request(int fd, const std::string& message) const;
    int receive(int fd, std::string& message, int timeoutMs) const;  // 1 got one, 0 time-out, -1 closed
    void applyWriteTimeout(int fd) const;

    std::string folder_;
    std::vector<std::string> listed_;  // as of the last device count
    std::map<UsbHandleT, int> handles_;
    UsbHandleT nextHandle_ = 1;
    std::uint32_t sequence_ = 0;
    int readTimeoutMs_ = 1000;
    int writeTimeoutMs_ = 1000;
};

}  // namespace platform
