// The USB socket server against clients that misbehave: one that never reads its replies, one that leaves
// with a reply still due.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/UsbSocketBackend.h"
#include "sim/HvDevice.h"
#include "sim/Server.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace {

namespace usbsocket = platform::usbsocket;

// A raw connection to a device socket.
class RawClient {
  public:
    explicit RawClient(const std::string& path) {
        // SOCK_SEQPACKET keeps message boundaries, so one recv takes exactly one message.
        // SOCK_NONBLOCK makes send fail when the queue is full instead of waiting, which the test
        // of the client that never reads relies on.
        fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            // The value -1 marks the client as not open, so the destructor does not close the
            // descriptor a second time.
            fd_ = -1;
        }
    }
    ~RawClient() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool send(const std::string& message) {
        // MSG_NOSIGNAL turns a send to a closed connection into a failed call; without it, SIGPIPE
        // would end the test program.
        return ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(message.size());
    }
    // The next message within `waitMs`, or "<none>".
    std::string receive(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return "<none>";
        char buffer[256];
        // A result of 0 means that the other end has closed. Both that and an error come back as
        // "<closed>".
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        return n <= 0 ? "<closed>" : std::string(buffer, static_cast<std::size_t>(n));
    }

  private:
    int fd_ = -1;
};

std::string exchangeMessage(const std::string& command) {
    // An exchange message has a fixed size: the kind in byte 0, the sequence from byte 1 and the
    // command from byte 5, with zeros in the rest. "VER" thus fills bytes 5 to 7.
    std::string message(usbsocket::kExchangeMessage, '\0');
    message[0] = usbsocket::kExchange;
    message[1] = 7;  // sequence 7
    // As many bytes are replaced as are put in, so a command that fits leaves the length
    // unchanged.
    message.replace(5, command.size(), command);
    return message;
}

// The server is declared after the folder and the device, so it is destroyed before them.
struct UsbServer : ::testing::Test {
    testsupport::TempFolder dir;
    std::shared_ptr<sim::SteadyClock> clock = std::make_shared<sim::SteadyClock>();
    std::shared_ptr<sim::HvDevice> hv = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    sim::Server server;
    std::string path = dir.path() + "/dev00.sock";

    UsbServer() {
        server.addUsbDevice(hv, path, "USB0");
        server.start();
    }
};

TEST_F(UsbServer, AClientThatNeverReadsDoesNotStallTheOthers) {
    RawClient greedy(path);
    ASSERT_TRUE(greedy.isOpen());
    // Requests until its own queue is full, its replies never read.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Only successful sends count towards the 20000. Once the queue is full, the loop retries
    // every millisecond until the 2 seconds are over, which keeps the pressure on the server.
    for (int sent = 0; sent < 20000 && std::chrono::steady_clock::now() < until;) {
        if (greedy.send(std::string(1, usbsocket::kProduct)))
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform::UsbSocketBackend usb(dir.path());
    unsigned char buffer[257] = {};
    // The second client asks for the same device while the first is still connected with its
    // replies unread.
    EXPECT_EQ(usb.getProductString(0, buffer, 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "ZRN-HV HVQ01");
}

TEST_F(UsbServer, MalformedMessagesGetNoReplyAndTheServerGoesOn) {
    const std::string messages[] = {
        "Q",                                             // an unknown kind
        std::string(1, usbsocket::kExchange) + "VER",    // an exchange too short
        exchangeMessage("VER") + std::string(100, 'x'),  // and too long
        std::string(1, '\0'),
    };
    // All messages use one connection, so the valid exchange at the end shows that the malformed
    // ones did not cost the client its connection either.
    RawClient client(path);
    for (const std::string& m : messages) {
        ASSERT_TRUE(client.send(m));
        EXPECT_EQ(client.receive(100), "<none>") << m.size() << " bytes";
    }
    ASSERT_TRUE(client.send(exchangeMessage("VER")));
    // Nine bytes cover the kind, the sequence and "V226" (5 + 4). The reply must therefore carry
    // the request's sequence 7, and the bytes behind the text are not compared.
    EXPECT_EQ(client.receive(1000).substr(0, 9), exchangeMessage("V226").substr(0, 9));
}

TEST(UsbServerProcess, AReplyDueToAClientThatLeftGoesToNobody) {
    testsupport::TempFolder dir;
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "01", "--fault", "01:delay=300:VER"});
    ASSERT_TRUE(sim.ready());
    const std::string path = sim.env("ZRN_USB_DIR") + "/dev00.sock";
    {
        // The client closes at the end of this block, while its reply is still held back for 300
        // ms.
        RawClient leaving(path);
        ASSERT_TRUE(leaving.send(exchangeMessage("VER")));
    }
    // This gives the simulator time to notice the closed connection before the next client
    // arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RawClient next(path);  // the simulator's end of it takes the number of the one that left
    ASSERT_TRUE(next.send(std::string(1, usbsocket::kProduct)));
    // The reply starts with the letter P, followed by the product string.
    EXPECT_EQ(next.receive(1000), "PZRN-HV HVQ01");
    // The 500 ms wait runs past the moment when the delayed VER reply falls due, so a reply sent
    // to the wrong client would show up here.
    EXPECT_EQ(next.receive(500), "<none>") << "no reply it did not ask for";
}

// Resident memory of a process in kB, from /proc.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // This matches only at the start of a line. The label is six characters long, and stol
        // skips the blanks after it and stops before the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    // The result is -1 when the process is gone or has no such line; the test rejects that with
    // its check on the first reading.
    return -1;
}

TEST(UsbServerProcess, ALongRunDoesNotGrowTheSimulator) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; resident size says nothing";
#endif
    testsupport::TempFolder dir;
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "01"});
    ASSERT_TRUE(sim.ready());
    platform::UsbSocketBackend usb(sim.env("ZRN_USB_DIR"));
    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(0, h), 1);
    unsigned char out[64] = {'P', 'X'}, in[64];
    // A failed ASSERT leaves only this lambda, not the test around it.
    auto poll = [&](int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(usb.sendRecv(h, out, 64, 64, in), 1);
    };
    // The first 2000 exchanges let the simulator make its one-time allocations, so they do not
    // count as growth.
    poll(2000);
    long before = residentKb(sim.pid());
    poll(30000);  // a few minutes of status polling
    long after = residentKb(sim.pid());
    ASSERT_GT(before, 0);
    // 1500 kB over 30000 exchanges is about 51 bytes each, so even a small leak per exchange would
    // exceed the limit.
    EXPECT_LT(after - before, 1500) << "kB grown over 30000 exchanges";
}

}  // namespace
