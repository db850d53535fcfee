// The Ethernet library on plain TCP: what goes on the wire for a command, how a reply is cut.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Netbridge.h"

namespace {

using Buffer = std::array<unsigned char, platform::kNetBufferSize>;

// Runs the Ethernet library against a real socket on the loopback address. LoopbackPeer listens on
// a thread of its own, collects the bytes it receives and answers each zero byte with the next
// scripted reply. NetbridgeTcp opens a link to it, and exchange sends one command and hands back
// the whole receive buffer. A test must script a reply before the command it belongs to, since a
// command that finds the script empty gets no answer.
Buffer commandBuffer(const std::string& text) {
    Buffer b{};
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}

// A device on the loopback address: takes one connection and answers each command (the bytes up to
// a zero byte) with the next scripted reply; an empty script entry sends nothing.
class LoopbackPeer {
  public:
    LoopbackPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one, which getsockname then reads back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        // Started last, when the port is known and the members declared after thread_, such as the
        // mutex, already exist.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        {
            // client_ is set by the serving thread, hence the lock. Shutting the socket down wakes
            // a blocked recv, without which the join below would not return.
            std::lock_guard lock(mutex_);
            if (client_ >= 0)
                ::shutdown(client_, SHUT_RDWR);
        }
        thread_.join();
    }

    std::uint16_t port() const { return port_; }
    void script(std::string bytes) {
        std::lock_guard lock(mutex_);
        replies_.push_back(std::move(bytes));
    }
    std::string received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // The device ends the connection (pulled, or a peer that closes after its answer).
    void hangUp() {
        // Only shuts the socket down; serve sees its recv end and closes the descriptor itself.
        std::lock_guard lock(mutex_);
        if (client_ >= 0)
            ::shutdown(client_, SHUT_RDWR);
    }

  private:
    void serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        {
            std::lock_guard lock(mutex_);
            client_ = client;
        }
        char c = 0;
        // Reading byte by byte lets a command be recognised by its zero byte however TCP splits or
        // joins the data.
        while (::recv(client, &c, 1, 0) == 1) {
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                received_ += c;
                // The byte is recorded before this check, so received() also shows the zero bytes
                // and the commands left unanswered.
                if (c != 0 || replies_.empty())
                    continue;
                reply = replies_.front();
                replies_.pop_front();
            }
            if (!reply.empty())
                ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(client);
    }

    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::string> replies_;
    std::string received_;
};

struct NetbridgeTcp : ::testing::Test {
    // Must stay before handle, whose initializer asks the peer for its port.
    LoopbackPeer peer;
    // The port is passed as a signed 16-bit value, so 40000 would go in as -25536.
    std::int32_t handle = platform::fnNetbridgeOpen(static_cast<std::int16_t>(peer.port()), "127.0.0.1");
    ~NetbridgeTcp() override { platform::fnNetbridgeClose(static_cast<std::uint32_t>(handle)); }

    std::string exchange(const std::string& command, std::int32_t* result = nullptr) {
        Buffer out = commandBuffer(command);
        Buffer in{};
        const std::int32_t r =
            platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(handle), out.data(), in.data());
        if (result)
            *result = r;
        // Built with the full size, so that zero bytes are kept and a test can check the
        // terminator or an untouched buffer.
        return std::string(reinterpret_cast<const char*>(in.data()), in.size());
    }
};

TEST_F(NetbridgeTcp, ACommandGoesOutAsItsBytesAndOneZeroByte) {
    ASSERT_GT(handle, 0);
    const std::string longest(64, 'A');
    peer.script(std::string("OK") + '\0');
    peer.script(std::string("1000") + '\0');
    const std::string first = exchange(longest);
    EXPECT_EQ(first.substr(0, 3), std::string("OK") + '\0');
    EXPECT_EQ(exchange("PX").substr(0, 5), std::string("1000") + '\0');
    EXPECT_EQ(peer.received(), longest + '\0' + "PX" + '\0');
}

TEST_F(NetbridgeTcp, AnEmptyCommandIsALoneZeroByteAndNoReplyLeavesTheBufferZero) {
    ASSERT_GT(handle, 0);
    std::int32_t result = 0;
    const std::string reply = exchange("", &result);
    EXPECT_EQ(reply, std::string(platform::kNetBufferSize, '\0'));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(peer.received(), std::string(1, '\0'));
}

TEST_F(NetbridgeTcp, AReplyLongerThanTheBufferFillsItWithoutAZeroByteAndTheRestIsDropped) {
    ASSERT_GT(handle, 0);
    std::string longReply;
    for (int i = 0; i < 70; ++i)
        longReply += static_cast<char>('a' + i % 26);
    peer.script(longReply + '\0');
    peer.script(std::string("V220") + '\0');
    EXPECT_EQ(exchange("ID"), longReply.substr(0, platform::kNetBufferSize));
    // The tail of the long reply must be gone by now, or it would be read as the answer to VER.
    EXPECT_EQ(exchange("VER").substr(0, 5), std::string("V220") + '\0');
}

TEST_F(NetbridgeTcp, AReplyThatCameTooLateIsNotTakenForTheNextOne) {
    ASSERT_GT(handle, 0);
    // EX is answered twice: the second reply waits unread in the link.
    peer.script(std::string("5") + '\0' + "7" + '\0');
    EXPECT_EQ(exchange("EX").substr(0, 2), std::string("5") + '\0');
    // Gives the second reply time to arrive, so that it is already waiting when LSPD is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.script(std::string("300") + '\0');
    EXPECT_EQ(exchange("LSPD").substr(0, 4), std::string("300") + '\0');
}

TEST(NetbridgeOpen, FailsForNoListenerAndForAnythingButADottedAddress) {
    // Bound but never listening, the probe finds a free port; once it is closed, a connection
    // there is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length);
    const auto unused = static_cast<std::int16_t>(ntohs(a.sin_port));
    ::close(probe);
    EXPECT_EQ(platform::fnNetbridgeOpen(unused, "127.0.0.1"), -1);
    for (const char* bad : {"", "localhost", "127.0.0", "127.0.0.256", "127.0.0.1 "})
        EXPECT_EQ(platform::fnNetbridgeOpen(5001, bad), -1) << bad;
    EXPECT_EQ(platform::fnNetbridgeOpen(5001, nullptr), -1);
    EXPECT_EQ(platform::fnNetbridgeClose(12345), 0);  // unknown handles are harmless
    Buffer out = commandBuffer("PX"), in{};
    EXPECT_EQ(platform::fnNetbridgeSendRecv(12345, out.data(), in.data()), platform::kNetLinkLost);
}

// A reply that does not come in time leaves the link standing (-1); a link the peer has ended is
// reported lost.
TEST_F(NetbridgeTcp, ALinkThePeerEndedIsLostAndATimeOutIsNot) {
    ASSERT_GT(handle, 0);
    std::int32_t result = 0;
    exchange("PX", &result);
    EXPECT_EQ(result, -1);
    // Scripted only now, as the first PX would otherwise have taken it. The answer to EX shows
    // that the link still works after the time-out.
    peer.script(std::string("7") + '\0');
    EXPECT_EQ(exchange("EX", &result).substr(0, 2), std::string("7") + '\0');
    peer.hangUp();
    // Lets the end of the connection reach the library's side before the next command.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(exchange("PX", &result), std::string(platform::kNetBufferSize, '\0'));
    EXPECT_EQ(result, platform::kNetLinkLost);
}

}  // namespace
