// The maker's Ethernet library, as nwconsole calls it: open a link to an address and port, exchange
// one command for one reply, close. Behind it a backend: by default plain TCP to the address and port
// given (a command goes out as its bytes and one zero byte; the reply is read up to its zero byte).
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The command and reply buffers of one exchange: 64 characters and a zero byte.
inline constexpr int kNetBufferSize = 65;
// How long an exchange waits for the device's reply, and an open for the connection (unless its
// caller bounds the open's wait lower).
inline constexpr int kNetReplyTimeoutMs = 1000;
inline constexpr int kNetConnectTimeoutMs = 2000;
// What sendRecv gives when the link itself failed (closed by the peer, a socket error, an unknown or
// closed handle), as against -1 for a reply that did not come in time on a link that still stands.
inline constexpr std::int32_t kNetLinkLost = -2;

class NetBackend {
  public:
    virtual ~NetBackend() = default;
    // The port is the 16-bit value the caller passes (read as unsigned); -1 when no link could be opened.
    virtual std::int32_t open(std::uint16_t port, const char* address, int connectWaitMs) = 0;
    // command: kNetBufferSize bytes ending at their first zero byte; reply: kNetBufferSize bytes, all zero
    // on entry, left so when no reply came. The number of reply bytes, -1 when no reply came in time,
    // kNetLinkLost when the link failed.
    virtual std::int32_t sendRecv(std::uint32_t handle, const unsigned char* command,
                                  unsigned char* reply) = 0;
    virtual std::int32_t close(std::uint32_t handle) = 0;  // unknown and closed handles are harmless
};

// The backend in use (tests install their own); nullptr restores plain TCP.
void setNetBackend(std::shared_ptr<NetBackend> backend);

std::int32_t fnNetbridgeOpen(std::int16_t port, const char* address, int connectWaitMs = kNetConnectTimeoutMs);
std::int32_t fnNetbridgeSendRecv(std::uint32_t handle, const unsigned char* command, unsigned char* reply);
std::int32_t fnNetbridgeClose(std::uint32_t handle);

// Plain TCP: a link per open, IPv4 dotted addresses only.
class TcpNetBackend : public NetBackend {
  public:
    TcpNetBackend();
    ~TcpNetBackend() override;
    std::int32_t open(std::uint16_t port, const char* address, int connectWaitMs) override;
    std::int32_t sendRecv(std::uint32_t handle, const unsigned char* command, unsigned char* reply) override;
    std::int32_t close(std::uint32_t handle) override;

  private:
    struct Links;
    std::unique_ptr<Links> links_;
};

}  // namespace platform
