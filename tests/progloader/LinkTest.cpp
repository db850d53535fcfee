// LinkSendReceive and OpenUSB on their own: the serial waits, the reply rules of the six-byte models,
// the failure texts and results, the product-string search.
#include "LoaderFixture.h"

using namespace loadertest;
using namespace modVeltrunic;

namespace {

using LinkTest = LoaderTest;

// The fixture's sleep hook adds each requested delay to `waited`, so the test compares the
// milliseconds asked for and measures no real time.
TEST_F(LinkTest, SerialWaitsBeforeReading) {
    struct Case {
        const char* command;
        long long waited;
    };
    // The delays add up: "ZSR" gets the 200 ms seen for "ZH+" plus the 1000 ms seen for "SR=0", so
    // 1200. "SR" counts even inside stored data, as in "SA1=ABSRCD", while "STORE" counts at the
    // start of a command but not in "XSTORE".
    const Case cases[] = {
        {"SA1=ABCDEF", 0}, {"SA1=ABSRCD", 1000}, {"STORE", 200}, {"DN=HVQ02", 200},
        {"ZH+", 200},      {"ZSR", 1200},        {"XSTORE", 0},  {"SR=0", 1000},
    };
    for (const Case& c : cases) {
        serialJob("ZRN-HV", 85);
        link.state.SerialPort = &serial;
        ASSERT_EQ(link.OpenSerialPort(), 1);
        // Cleared after the port is open, so that neither an earlier case nor a delay during
        // opening enters the sum.
        waited = 0;
        std::string reply;
        EXPECT_EQ(link.LinkSendReceive(c.command, reply), 0) << c.command;
        EXPECT_EQ(waited, c.waited) << c.command;
        // All cases share one port control, so it is closed here for the next case to open again.
        serial.setPortOpen(false);
    }
}

TEST_F(LinkTest, SerialCarriageReturnOfSixByteReplies) {
    struct Case {
        const char* model;
        std::int16_t operation;
        std::string reply;  // what the exchange gives for the bytes 0D 31 32 33 34 35 0D
    };
    const Case cases[] = {
        {"KVX-44S", kOperationUpload, "\r12345"},
        {"KVX-44F", kOperationUpload, "\r12345"},
        {"KVX-44T", kOperationUpload, "\r12345"},
        {"KVX-44S", kOperationDownload, ""},  // only an upload reads six-byte replies
        {"KVX-43", kOperationUpload, ""},     // the first CR ends an empty reply, which "SA" accepts
    };
    // FakePort adds a CR to what the device answers, so these six characters arrive as the seven
    // bytes named above.
    device.answerOverride = [](const std::string&) { return std::string("\r12345"); };
    for (const Case& c : cases) {
        serialJob(c.model, 85);
        // serialJob leaves the operation alone, so each case must set it before the exchange.
        job.LoaderOperation = c.operation;
        link.state.SerialPort = &serial;
        ASSERT_EQ(link.OpenSerialPort(), 1);
        // The old text shows that the exchange overwrites the reply even when the result is empty.
        std::string reply = "old";
        EXPECT_EQ(link.LinkSendReceive("SA0", reply), 0) << c.model;
        EXPECT_EQ(reply, c.reply) << c.model;
        serial.setPortOpen(false);
    }
}

TEST_F(LinkTest, FailuresSetTheTextAndTheLinkState) {
    struct Case {
        const char* name;
        std::int16_t link;
        std::string command;
        std::function<void()> arrange;
        std::string text;  // "" : only the prefix "Communication Error! " and a description
        bool linkOpenAfter;
    };
    // With "SA0=" in front this makes a command of 69 characters.
    const std::string long65(65, 'A');
    // "No response" and "time-out" differ in what comes over the line: an empty answer still
    // brings its CR, while silentFrom = 0 brings no byte at all, from the first command on. The
    // control error closes the port behind the link's back, so the link state still counts as open
    // afterwards.
    const Case cases[] = {
        {"usb overflow", kLinkUsb, "SA0=" + long65, [] {}, "Command string overflow!", true},
        {"serial not open", kLinkSerial, "SA0", [this] { link.state.ExchangeFailed(); },
         "Communication Error!", false},
        {"serial no response", kLinkSerial, "VER",
         [this] { device.answerOverride = [](const std::string&) { return std::string(); }; }, "No Response!",
         false},
        {"serial time-out", kLinkSerial, "SA3", [this] { device.silentFrom = 0; }, "No Reply to Command: SA3",
         false},
        {"serial control error", kLinkSerial, "SA3", [this] { serial.setPortOpen(false); }, "", true},
    };
    for (const Case& c : cases) {
        // Run again for each case to get a fresh job, link state and error text. It does not touch
        // the device, which is why the next line resets that.
        SetUp();
        device = StoreDevice();
        serialJob("ZRN-HV", 85);
        job.LinkType = c.link;
        // The product string is the model tag "HVQ" followed by the job's address "01"; OpenUSB
        // would not find the device otherwise.
        platform::setUsbBackend(std::make_shared<FakeUsb>(device, std::vector<std::string>{"HVQ01"}));
        if (c.link == kLinkUsb) {
            std::vector<std::string> list;
            ASSERT_EQ(link.OpenUSB(UsbWindow::Download, list), 1);
            link.state.Linked();
        } else {
            link.state.SerialPort = &serial;
            ASSERT_EQ(link.OpenSerialPort(), 1);
        }
        // The fault is arranged after the link is open, so the failure comes from the exchange and
        // not from opening.
        c.arrange();
        std::string reply;
        EXPECT_EQ(link.LinkSendReceive(c.command, reply), -1) << c.name;
        if (c.text.empty()) {
            EXPECT_EQ(link.LastErrorText.rfind("Communication Error! ", 0), 0u)
                << c.name << ": " << link.LastErrorText;
            // The prefix with its blank is 21 characters long, so a longer text proves that a
            // description follows it.
            EXPECT_GT(link.LastErrorText.size(), 21u) << c.name;
        } else {
            EXPECT_EQ(link.LastErrorText, c.text) << c.name;
        }
        EXPECT_EQ(link.state.Open(), c.linkOpenAfter) << c.name;
        if (c.link == kLinkUsb) {
            // The overlong command must be refused before anything reaches the device.
            EXPECT_TRUE(device.commands.empty()) << c.name;
        }
        // One case has already closed the port itself, so the state is asked first.
        if (serial.PortOpen())
            serial.setPortOpen(false);
    }
}

TEST_F(LinkTest, UsbSearchByTagAndAddress) {
    struct Case {
        const char* model;
        const char* address;
        std::vector<std::string> products;
        std::int16_t result;
        // Index of the device that was opened; -1 is the start value of FakeUsb and means that
        // open was not called.
        int opened;
    };
    // For address "ab" the search is for "GBQab", but both product strings read "GBQAB" once in
    // upper case, so neither matches.
    const Case cases[] = {
        {"ZRN-GB", "01", {"ZRN-GB GBQ01"}, 1, 0},
        {"ZRN-GB", "01", {"GBQ02", "zrn-gb gbq01"}, 1, 1},  // the product string is turned to upper case
        {"ZRN-GB", "ab", {"GBQab", "GBQAB"}, -1, -1},       // the address is not
        {"ZRN-GB", "01", {"HVQ01"}, -1, -1},
        {"ZRN-HV", "01", {"X HVQ01", "Y HVQ01"}, 1, 0},  // the lowest index of several
    };
    for (const Case& c : cases) {
        SetUp();
        serialJob(c.model, 85);
        job.DeviceAddress = c.address;
        // A new fake for each case puts `opened` back to -1; the test keeps its own pointer to
        // read it after the search.
        auto usb = std::make_shared<FakeUsb>(device, c.products);
        platform::setUsbBackend(usb);
        std::vector<std::string> list;
        EXPECT_EQ(link.OpenUSB(UsbWindow::Upload, list), c.result) << c.model << " " << c.address;
        EXPECT_EQ(usb->opened, c.opened) << c.model << " " << c.address;
    }
}

}  // namespace
