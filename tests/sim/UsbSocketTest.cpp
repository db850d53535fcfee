// The USB library stand-in in this process, talking to devices that a zrnsim process serves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/UsbSocketBackend.h"
#include "sim/UsbEndpoint.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace {

// Starts a zrnsim process on a temporary folder and talks to its devices through the socket
// backend. A test waits for ready, takes the socket folder from ZRN_USB_DIR, then opens a device
// by its index and exchanges 64-byte blocks over the handle. The helpers turn a failed call into
// "<failed>", so a test can compare results as text. Device state lives in the simulator process
// and outlasts a closed handle, while the sockets disappear when the simulator is terminated or a
// device vanishes. Other tests cover the default backend and the ZRN-GB devices.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string product(platform::UsbBackend& usb, int index) {
    unsigned char buffer[257] = {};
    // These calls return 1 for success.
    if (usb.getProductString(index, buffer, 0) != 1)
        return "<failed>";
    return reinterpret_cast<char*>(buffer);
}

std::string exchange(platform::UsbBackend& usb, platform::UsbHandleT h, const std::string& command) {
    sim::UsbBlock out = sim::usbBlockOf(command), in{};
    // The filler makes sure that zeros in the block come from the reply and not from its
    // initialisation. An empty reply is thus told apart from a block that was never written.
    in.fill(0xAA);
    if (usb.sendRecv(h, out.data(), 64, 64, in.data()) != 1)
        return "<failed>";
    return sim::usbBlockText(in.data(), 64);
}

long long number(platform::UsbBackend& usb, platform::UsbHandleT h, const std::string& command) {
    // stoll throws when the text is "<failed>" or empty, so a failed exchange fails the test and
    // is not taken for a number.
    return std::stoll(exchange(usb, h, command));
}

struct ZrnsimUsb : ::testing::Test {
    testsupport::TempFolder dir;
};

TEST_F(ZrnsimUsb, ListsOpensAndExchangesAcrossProcesses) {
    // The firmware option names a device by its address, so only 03, at index 1, answers V225.
    testsupport::SimProcess sim(
        {"--dir", dir.path(), "--hv-usb", "01", "--hv-usb", "03", "--firmware", "03:225"});
    ASSERT_TRUE(sim.ready());
    std::string usbDir = sim.env("ZRN_USB_DIR");
    ASSERT_EQ(usbDir, dir.path() + "/usb");

    platform::UsbSocketBackend usb(usbDir);
    int count = 0;
    ASSERT_EQ(usb.getNumDevices(count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(product(usb, 0), "ZRN-HV HVQ01");
    EXPECT_EQ(product(usb, 1), "ZRN-HV HVQ03");
    // Two devices have the indexes 0 and 1, so 2 is one past the end.
    EXPECT_EQ(product(usb, 2), "<failed>");

    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(1, h), 1);
    EXPECT_EQ(usb.flush(h), 1);
    EXPECT_EQ(exchange(usb, h, "VER"), "V225");
    EXPECT_EQ(exchange(usb, h, "SA0=ABCDEF"), "OK");

    // A second process (here a second library instance) can open the device once the first closed it,
    // and sees the store.
    platform::UsbSocketBackend loader(usbDir);
    platform::UsbHandleT h2 = 0;
    ASSERT_EQ(loader.getNumDevices(count), 1);
    EXPECT_EQ(loader.open(1, h2), 0) << "held by the first";
    EXPECT_EQ(loader.open(0, h2), 1) << "the other device is free";
    EXPECT_EQ(loader.close(h2), 1);
    EXPECT_EQ(usb.close(h), 1);
    EXPECT_EQ(usb.close(h), 0) << "a stale handle is harmless";
    // The closed handle keeps failing, although the device itself is free again.
    EXPECT_EQ(exchange(usb, h, "VER"), "<failed>");
    ASSERT_EQ(loader.open(1, h2), 1);
    // The line was written through the other library instance; it is still there because the
    // simulator holds the store.
    EXPECT_EQ(exchange(loader, h2, "SA0"), "ABCDEF");
    EXPECT_EQ(exchange(loader, h2, "SA1"), "");
    EXPECT_EQ(loader.close(h2), 1);

    EXPECT_EQ(sim.terminate(), 0);
    EXPECT_FALSE(exists(usbDir + "/dev00.sock"));
    EXPECT_FALSE(exists(usbDir));
    // A missing folder is no error: the call succeeds and reports no devices.
    ASSERT_EQ(usb.getNumDevices(count), 1);
    EXPECT_EQ(count, 0) << "the folder is gone";
}

TEST_F(ZrnsimUsb, AJogChangesPositionAndStatusOverTime) {
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "01"});
    ASSERT_TRUE(sim.ready());
    platform::UsbSocketBackend usb(sim.env("ZRN_USB_DIR"));
    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(0, h), 1);
    exchange(usb, h, "HSPD=20000");
    exchange(usb, h, "LSPD=1000");
    // The short acceleration lets the ramp end within the 200 ms sleep below, while the status
    // read straight after J+ still falls inside it.
    exchange(usb, h, "ACC=100");
    EXPECT_EQ(number(usb, h, "MST") & 7, 0);
    EXPECT_EQ(exchange(usb, h, "J+"), "OK");
    EXPECT_EQ(number(usb, h, "MST") & 2, 2) << "accelerating";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Masking with 7 and comparing with 1 also shows that the accelerating bit has gone out.
    EXPECT_EQ(number(usb, h, "MST") & 7, 1) << "constant speed";
    long long p1 = number(usb, h, "PX");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long long p2 = number(usb, h, "PX");
    EXPECT_GT(p1, 1000);
    EXPECT_GT(p2, p1 + 1000);
    exchange(usb, h, "ABORT");
    EXPECT_EQ(number(usb, h, "MST") & 7, 0);
}

TEST_F(ZrnsimUsb, FaultsFromTheCommandLine) {
    // A fault reads address, kind, command and count. The open fault has no command, so that field
    // is empty. A count of 1 uses the fault up, as the second open and the second PX show.
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "01", "--fault", "01:usb-open-fail::1",
                             "--fault", "01:usb-empty:PX:1", "--fault", "01:silence:MST", "--fault",
                             "01:delay=300:VER:1", "--fault", "01:vanish:SASTAT"});
    ASSERT_TRUE(sim.ready());
    std::string usbDir = sim.env("ZRN_USB_DIR");
    platform::UsbSocketBackend usb(usbDir);
    platform::UsbHandleT h = 0;
    EXPECT_EQ(usb.open(0, h), 0) << "the first open fails";
    ASSERT_EQ(usb.open(0, h), 1);
    EXPECT_EQ(exchange(usb, h, "PX"), "");
    EXPECT_EQ(exchange(usb, h, "PX"), "0");
    // 150 ms is half of the VER delay, so that reply must come too late.
    usb.setTimeouts(150, 150);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(usb, h, "MST"), "<failed>");
    EXPECT_EQ(exchange(usb, h, "VER"), "<failed>") << "later than the read time-out";
    usb.setTimeouts(1000, 1000);
    // VER was sent about 150 ms before this sleep, so its reply falls due about 150 ms into it and
    // is waiting when DN is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the late reply arrives meanwhile
    EXPECT_EQ(exchange(usb, h, "DN"), "HVQ01") << "the late VER reply is not taken for this one";
    EXPECT_EQ(exchange(usb, h, "VER"), "V226");
    // Two time-outs of 150 ms and the sleep of 250 ms make about 550 ms, so the bound leaves
    // plenty of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(280));
    EXPECT_EQ(exchange(usb, h, "SASTAT"), "<failed>");
    EXPECT_FALSE(exists(usbDir + "/dev00.sock")) << "the device vanished";
    // Starting at -1 shows that the call really writes the 0.
    int count = -1;
    EXPECT_EQ(usb.getNumDevices(count), 1);
    EXPECT_EQ(count, 0);
}

TEST_F(ZrnsimUsb, WritesItsFrameLogOnRequest) {
    std::string logPath = dir.path() + "/run/frames.log";  // in the folder zrnsim makes
    {
        // The simulator lives only in this block, so it has ended before the log is read.
        testsupport::SimProcess sim({"--dir", dir.path() + "/run", "--hv-usb", "01", "--log", logPath});
        ASSERT_TRUE(sim.ready());
        platform::UsbSocketBackend usb(sim.env("ZRN_USB_DIR"));
        platform::UsbHandleT h = 0;
        ASSERT_EQ(usb.open(0, h), 1);
        exchange(usb, h, "DN");
    }
    std::ifstream in(logPath);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // "<" marks a frame going to the device and ">" its reply, in the order they happened.
    EXPECT_NE(first.find("USB0 < DN"), std::string::npos) << first;
    EXPECT_NE(second.find("USB0 > HVQ01"), std::string::npos) << second;
}

}  // namespace

namespace {

TEST(UsbLibraryDefault, FindsTheDevicesOfTheFolderInZrnUsbDir) {
    testsupport::TempFolder dir;
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "02"});
    ASSERT_TRUE(sim.ready());
    // With nullptr the library functions use their default backend, which looks for devices in
    // ZRN_USB_DIR.
    platform::setUsbBackend(nullptr);
    ::setenv("ZRN_USB_DIR", sim.env("ZRN_USB_DIR").c_str(), 1);
    int count = 0;
    EXPECT_EQ(platform::fnVeltrunicComGetNumDevices(count), 1);
    EXPECT_EQ(count, 1);
    platform::UsbHandleT h = 0;
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, h), 1);
    unsigned char out[64] = {'D', 'N'}, in[64];
    EXPECT_EQ(platform::fnVeltrunicComSendRecv(h, out, 64, 64, in), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(in), "HVQ02");
    EXPECT_EQ(platform::fnVeltrunicComClose(h), 1);
    ::unsetenv("ZRN_USB_DIR");
    // The count drops to 0 without resetting the backend, so the variable is looked up again and
    // not remembered from the first call.
    EXPECT_EQ(platform::fnVeltrunicComGetNumDevices(count), 1);
    EXPECT_EQ(count, 0) << "no folder, no device";
}

}  // namespace

namespace {

struct GbOnUsb : ::testing::Test {
    testsupport::TempFolder dir;
    std::string logPath = dir.path() + "/frames.log";
};

std::string readAll(const std::string& path) {
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GbOnUsb, ListsEveryModelWithItsProductString) {
    // --gb-usb takes an address alone or an address with a product string, while --product
    // replaces the string of a device named by its address.
    testsupport::SimProcess sim({"--dir", dir.path(), "--hv-usb", "01", "--gb-usb", "02", "--gb-usb",
                             "05:ZRN-GB rev B GBQ05", "--product", "01:XRL-X1 QLA01"});
    ASSERT_TRUE(sim.ready());
    platform::UsbSocketBackend usb(sim.env("ZRN_USB_DIR"));
    int count = 0;
    ASSERT_EQ(usb.getNumDevices(count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(product(usb, 0), "XRL-X1 QLA01");
    EXPECT_EQ(product(usb, 1), "ZRN-GB GBQ02");
    EXPECT_EQ(product(usb, 2), "ZRN-GB rev B GBQ05");

    // A failed call leaves no text of an earlier device in the buffer.
    unsigned char buffer[257];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(usb.getProductString(7, buffer, 0), 0);
    // The failed call puts a zero in the first byte, so the buffer reads as an empty string and
    // not as the filler.
    EXPECT_EQ(buffer[0], 0);

    // The default product string follows the device name.
    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(1, h), 1);
    EXPECT_EQ(exchange(usb, h, "ID"), "ZRN-GB-A-USB  ");
    EXPECT_EQ(exchange(usb, h, "DN=GBQ09"), "OK");
    // The name was changed over the open handle, and the string is made from the current name, so
    // GBQ02 has become GBQ09.
    EXPECT_EQ(product(usb, 1), "ZRN-GB GBQ09");
    usb.close(h);
}

TEST_F(GbOnUsb, BlocksOf64BytesEachWay) {
    testsupport::SimProcess sim(
        {"--dir", dir.path(), "--gb-usb", "02", "--fault", "02:usb-empty:PX:1", "--log", logPath});
    ASSERT_TRUE(sim.ready());
    platform::UsbSocketBackend usb(sim.env("ZRN_USB_DIR"));
    int count = 0;
    ASSERT_EQ(usb.getNumDevices(count), 1);
    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(0, h), 1);

    // 64 characters fill the block: no zero byte goes with them, and the device's "?" + command is cut
    // to a block without a zero byte, read as 64 characters.
    const std::string full = "Q" + std::string(62, 'A') + "Z";
    ASSERT_EQ(full.size(), 64u);
    sim::UsbBlock out = sim::usbBlockOf(full), in{};
    ASSERT_EQ(usb.sendRecv(h, out.data(), 64, 64, in.data()), 1);
    // "?" and 64 characters would be 65, so the reply loses the final Z.
    EXPECT_EQ(sim::usbBlockText(in.data(), 64), ("?" + full).substr(0, 64));
    // A block longer than 64 bytes is refused unsent.
    unsigned char longer[65] = {'V', 'E', 'R'};
    EXPECT_EQ(usb.sendRecv(h, longer, 65, 64, in.data()), 0);
    // A reply block left all zero is an empty reply.
    EXPECT_EQ(exchange(usb, h, "PX"), "");
    EXPECT_EQ(exchange(usb, h, "PX"), "0");
    usb.close(h);
    // The simulator is ended before its log is read.
    sim.terminate();

    std::string log = readAll(logPath);
    EXPECT_NE(log.find(full), std::string::npos) << "the device got all 64 characters";
    // This check works because no other command in this test contains "VER". The check before it
    // shows that the log was really read, as an empty text would pass this one too.
    EXPECT_EQ(log.find("VER"), std::string::npos) << "the refused block never reached the device";
}

TEST_F(GbOnUsb, HandlesFailFastTimeOutsHoldAndAnEndedProcessFreesItsDevice) {
    testsupport::SimProcess sim({"--dir", dir.path(), "--gb-usb", "02", "--fault", "02:silence:MST"});
    ASSERT_TRUE(sim.ready());
    const std::string usbDir = sim.env("ZRN_USB_DIR");

    // A child process opens the device and ends without closing it.
    pid_t child = ::fork();
    if (child == 0) {
        // The child uses no test macros and reports through its exit status whether the open
        // worked. _exit skips all destructors, so the backend does not close the device, and the
        // child does not touch the parent's simulator or folder.
        platform::UsbSocketBackend mine(usbDir);
        int n = 0;
        platform::UsbHandleT held = 0;
        mine.getNumDevices(n);
        ::_exit(mine.open(0, held) == 1 ? 0 : 1);
    }
    int status = 0;
    // The parent must wait for the child's end, or its own open could meet a device that is still
    // held.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    platform::UsbSocketBackend usb(usbDir);
    int count = 0;
    ASSERT_EQ(usb.getNumDevices(count), 1);
    usb.setTimeouts(5000, 5000);
    platform::UsbHandleT h = 0;
    ASSERT_EQ(usb.open(0, h), 1) << "the ended process's handle was freed";

    // The caller's read time-out bounds a silent device.
    usb.setTimeouts(200, 200);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(usb, h, "MST"), "<failed>");
    // The bound is 10 ms below the time-out to allow for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));

    // A closed or never opened handle fails at once, also with a long time-out, and closing it is harmless.
    usb.setTimeouts(5000, 5000);
    EXPECT_EQ(usb.close(h), 1);
    EXPECT_EQ(usb.close(h), 0);
    EXPECT_EQ(usb.close(1234567), 0);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(usb, h, "VER"), "<failed>");
    EXPECT_EQ(exchange(usb, 1234567, "VER"), "<failed>");
    // 2500 ms is half of one time-out, so neither of the two exchanges can have waited for a
    // reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The failed calls on old handles leave the device free to be opened again.
    ASSERT_EQ(usb.open(0, h), 1);
    EXPECT_EQ(exchange(usb, h, "VER"), "V316");
    usb.close(h);
}

}  // namespace
