// The in-process devices installed as the USB library, as a console's window test uses them.
#include <gtest/gtest.h>

#include "platform/VeltrunicCom.h"
#include "sim/HvDevice.h"
#include "sim/InProcessUsb.h"

namespace {

// Puts a simulated device behind the platform's USB calls for as long as the InProcessUsb object
// lives, then checks that its destruction brings the default backend back.
TEST(InProcessUsbLibrary, ServesTheLibraryCallsWhileItLives) {
    auto clock = std::make_shared<sim::ManualClock>();
    auto hv = std::make_shared<sim::HvDevice>(clock, "01");
    int count = -1;
    {
        sim::InProcessUsb usb({hv});
        ASSERT_EQ(platform::fnVeltrunicComGetNumDevices(count), 1);
        EXPECT_EQ(count, 1);
        platform::UsbHandleT h = 0;
        ASSERT_EQ(platform::fnVeltrunicComOpen(0, h), 1);
        // The input buffer starts uninitialised, so the string comparison relies on the reply
        // being ended with a zero.
        unsigned char out[64] = {'J', '+'}, in[64];
        ASSERT_EQ(platform::fnVeltrunicComSendRecv(h, out, 64, 64, in), 1);
        EXPECT_STREQ(reinterpret_cast<char*>(in), "OK");
        EXPECT_EQ(usb.log().commandsIn(), std::vector<std::string>{"J+"});
        clock->advance(500);
        // Asked on the device directly, past the library, to show that J+ really started a motion.
        EXPECT_NE(hv->command("PX"), "0");
    }
    ::unsetenv("ZRN_USB_DIR");
    EXPECT_EQ(platform::fnVeltrunicComGetNumDevices(count), 1);
    EXPECT_EQ(count, 0) << "the default backend again, with no folder";
}

}  // namespace
