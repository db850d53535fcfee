// The link's rules: what each event does to the port or the USB device, to the lost link's message and
// to the next poll tick, for each transport; and the serial port routines against a port wired to a
// simulated bus.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"
#include "common/link/UsbDevices.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Printable.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/UsbInProcess.h"

namespace {

class PortRoutines : public ::testing::Test {
  protected:
    PortRoutines() {
        link.Linked();
        link.SetLinkType(commLink::kLinkSerial);
        link.SerialBaud = "19200";
        link.SerialPortNumber = 4;
        link.SerialPort = &port;
    }
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 4};
    platform::SerialControl port;
    commLink::LinkState link;
};

TEST_F(PortRoutines, ConfigurePortSetsThePortUpAndOpensIt) {
    port.setDTREnable(true);
    link.ConfigurePort();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "19200,N,8,1");
    EXPECT_EQ(port.CommPort(), 4);
    EXPECT_FALSE(port.DTREnable());
    EXPECT_EQ(port.RThreshold, 1);
    EXPECT_EQ(port.InputLen, 1);
}

TEST_F(PortRoutines, ConfigurePortOfAMissingPortFails) {
    link.SerialPortNumber = 5;
    EXPECT_THROW(link.ConfigurePort(), platform::ControlError);
}

TEST_F(PortRoutines, OpenAndCloseHandThePortBackAndForth) {
    link.ConfigurePort();
    link.ClosePort();
    EXPECT_FALSE(wire.isOpen(4));
    link.ClosePort();  // already closed: nothing
    link.OpenPort();
    EXPECT_TRUE(wire.isOpen(4));
    EXPECT_NO_THROW(link.OpenPort());  // already open: stays open
    EXPECT_EQ(wire.openCount(4), 2);
}

struct IdleCase {
    bool linkOpen;
    int linkType;
};
void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << (c.linkOpen ? "open" : "closed") << ", link type " << c.linkType;
}

class PortRoutinesIdle : public PortRoutines, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(PortRoutinesIdle, DoNothingUnlessTheSerialLinkIsUsable) {
    link.ConfigurePort();
    if (!GetParam().linkOpen)
        link.Unlinked();
    link.SetLinkType(GetParam().linkType);
    link.ClosePort();
    EXPECT_TRUE(port.PortOpen());
    port.setPortOpen(false);
    link.OpenPort();
    EXPECT_FALSE(port.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(States, PortRoutinesIdle,
                         ::testing::Values(IdleCase{false, commLink::kLinkSerial},
                                           IdleCase{true, commLink::kLinkUsb}));

// A port that fails at run time is closed and stays closed: reopening is quiet and at most once a
// second, and the link stays unusable until the caller has identified the device again.
TEST_F(PortRoutines, ALostPortIsClosedAndReopenedQuietlyAtMostOnceASecond) {
    testsupport::ScriptedUiScope ui;  // any message fails the test
    testsupport::FakeClock waits;
    link.ConfigurePort();
    wire.vanish(4);
    link.PortLost();
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(link.ReopenFailedPort()) << "within the second of the loss";
    platform::Sleep(1000);
    EXPECT_FALSE(link.ReopenFailedPort()) << "the port is still gone";
    EXPECT_FALSE(port.PortOpen());
    wire.restore(4);
    EXPECT_FALSE(link.ReopenFailedPort()) << "the last try was less than a second ago";
    platform::Sleep(1000);
    EXPECT_TRUE(link.ReopenFailedPort());
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "19200,N,8,1");
    EXPECT_FALSE(link.Open()) << "usable only once the device is identified again";
    EXPECT_TRUE(link.ReopenFailedPort()) << "a port that has not failed is left as it is";
    EXPECT_EQ(wire.openCount(4), 2);
}

// One linked device on each transport: a serial port on a simulated bus, a USB device opened as the
// device choice opens it, an Ethernet link (its socket is the console's own).
struct LinkRig {
    explicit LinkRig(int linkType) {
        platform::setUsbBackend(usb);
        usb->addDevice("ZRN-HV01", [](const std::string&) { return std::string("#01OK"); });
        link.SetLinkType(linkType);
        link.SerialBaud = "19200";
        link.SerialPortNumber = 4;
        if (linkType == commLink::kLinkSerial) {
            link.SerialPort = &port;
            link.ConfigurePort();
        } else if (linkType == commLink::kLinkUsb) {
            EXPECT_TRUE(usbDevices::OpenDevice(0, link));
        }
        link.Linked();
    }
    ~LinkRig() { platform::setUsbBackend(nullptr); }

    // The serial port or the USB device as the device sees it; nothing for Ethernet.
    std::optional<bool> portOpen() const {
        if (link.LinkType() == commLink::kLinkSerial)
            return wire.isOpen(4);
        if (link.LinkType() == commLink::kLinkUsb)
            return !usb->openHandles(0).empty() && usb->isOpen(link.UsbHandle);
        return std::nullopt;
    }
    int opens() const { return wire.openCount(4); }
    // The port or device goes away: it cannot be opened until it is back.
    void vanish() {
        wire.vanish(4);
        usb->setOpenFails(0, true);
    }
    // What a console does when an exchange fails on a port that broke: its poll falls back to probing,
    // and the port is lost with one message.
    void exchangeFails() {
        link.PollFailed();
        link.PortFailed("device gone");
    }

    testsupport::TempProgramFolder folder;  // the USB handle file
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 4};
    platform::SerialControl port;
    std::shared_ptr<platform::UsbInProcess> usb = std::make_shared<platform::UsbInProcess>();
    commLink::LinkState link;
};

struct EventCase {
    const char* name;
    int linkType;
    // The event; gives the result of the link's method where it has one.
    std::function<std::optional<bool>(LinkRig&)> event;
    std::optional<bool> result;
    std::optional<bool> portOpen;  // nothing: the link has no port of its own
    bool linkOpen;
    bool closedByFailure;
    std::vector<std::string> messages;  // each the start of a message shown, in order
    bool nextTickSends;                 // a poll tick right after the event
    bool nextLossShown;                 // a new loss right after the event gets its message
    int serialOpens = 0;                // how often the event opened the serial port
};
std::string TransportName(int linkType) {
    return linkType == commLink::kLinkSerial ? "serial" : linkType == commLink::kLinkUsb ? "USB" : "Ethernet";
}
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name << " on " << TransportName(c.linkType);
}

// A poll tick of a window on the link sends only on a usable link whose probe is due (a failing poll
// probes once a second).
bool NextTickSends(commLink::LinkState& link) {
    return link.Open() && link.ProbeDue();
}

std::optional<bool> ExchangeFails(LinkRig& r) {
    r.exchangeFails();
    return std::nullopt;
}
// A loader job, failed or not, and the link taken back after it.
std::optional<bool> JobFails(LinkRig& r) {
    r.link.HandToLoader();
    EXPECT_NE(r.portOpen(), std::optional<bool>(true)) << "the loader has the port";
    std::string failure;
    const bool back = r.link.TakeBackFromLoader(failure);
    EXPECT_EQ(failure, "");
    return back;
}
// The port or device is gone when the job ends: the caller reports the failure the link gives.
std::optional<bool> ReopenFails(LinkRig& r) {
    r.link.HandToLoader();
    r.vanish();
    std::string failure;
    const bool back = r.link.TakeBackFromLoader(failure);
    if (!back)
        r.link.ReportLost(failure);
    return back;
}
// A child window closes after a failed exchange on the way.
std::optional<bool> WindowCloses(LinkRig& r) {
    r.link.PollFailed();
    r.link.ExchangeFailed();
    r.link.ReleasePort();
    return std::nullopt;
}
// The user's Upload at once after a failed exchange that closed the port or device.
std::optional<bool> UploadAfterLostPort(LinkRig& r) {
    r.exchangeFails();
    return r.link.NewStartByUser();
}
// The user's Upload after a silent reply (the port stays open).
std::optional<bool> UploadAfterSilence(LinkRig& r) {
    r.link.PollFailed();
    r.link.ExchangeFailed();
    r.link.ReportLost("No Reply to Command: PX", "PX");
    return r.link.NewStartByUser();
}
// The user's Upload while the port or device that failed is still gone.
std::optional<bool> UploadWhilePortGone(LinkRig& r) {
    r.exchangeFails();
    r.vanish();
    return r.link.NewStartByUser();
}

constexpr int kSerial = commLink::kLinkSerial;
constexpr int kUsb = commLink::kLinkUsb;
constexpr int kEthernet = commLink::kLinkEthernet;
const char* const kGone = "Communication Error! device gone";

class LinkEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(LinkEvents, PortMessagesAndTheNextTick) {
    const EventCase& c = GetParam();
    testsupport::FakeClock waits;  // no time passes unless a test sleeps
    testsupport::ScriptedUiScope ui;
    ui->allowAnyMessages();
    LinkRig r(c.linkType);
    const int opensBefore = r.opens();
    EXPECT_EQ(c.event(r), c.result);
    EXPECT_EQ(r.portOpen(), c.portOpen);
    EXPECT_EQ(r.link.Open(), c.linkOpen);
    EXPECT_EQ(r.link.PortClosedByFailure(), c.closedByFailure);
    std::vector<std::string> shown;
    for (const auto& m : ui->messages())
        shown.push_back(m.text);
    ASSERT_EQ(shown.size(), c.messages.size()) << ::testing::PrintToString(shown);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].rfind(c.messages[i], 0), 0u) << shown[i];
    EXPECT_EQ(NextTickSends(r.link), c.nextTickSends);
    EXPECT_EQ(r.link.ReportLost("lost again"), c.nextLossShown);
    if (c.linkType == kSerial) {
        EXPECT_EQ(r.opens() - opensBefore, c.serialOpens);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Transports, LinkEvents,
    ::testing::Values(
        // A failed exchange closes the port, the USB device or the socket, says so once and leaves the
        // poll probing.
        EventCase{"exchange fails", kSerial, ExchangeFails, {}, false, false, true, {kGone}, false, false},
        EventCase{"exchange fails", kUsb, ExchangeFails, {}, false, false, true, {kGone}, false, false},
        EventCase{"exchange fails", kEthernet, ExchangeFails, {}, {}, false, true, {kGone}, false, false},
        // After a job, failed or not, the port or device is taken back and the link goes on quietly.
        EventCase{"job fails", kSerial, JobFails, true, true, true, false, {}, true, true, 1},
        EventCase{"job fails", kUsb, JobFails, true, true, true, false, {}, true, true},
        EventCase{"job fails", kEthernet, JobFails, true, {}, true, false, {}, true, true},
        // A port or device that cannot be taken back is lost, reported once by the caller.
        EventCase{"reopen fails", kSerial, ReopenFails, false, false, false, true,
                  {"Communication Error! Port"}, false, false},
        EventCase{"reopen fails", kUsb, ReopenFails, false, false, false, true,
                  {"Error opening device. Reset hardware and try again."}, false, false},
        EventCase{"reopen fails", kEthernet, ReopenFails, true, {}, true, false, {}, true, true},
        // A child window hands a shared serial port back as it closes, also on an unusable link; a USB
        // device stays with the main window.
        EventCase{"window closes", kSerial, WindowCloses, {}, false, false, false, {}, false, true},
        EventCase{"window closes", kUsb, WindowCloses, {}, true, false, false, {}, false, true},
        EventCase{"window closes", kEthernet, WindowCloses, {}, {}, false, false, {}, false, true},
        // The user's Upload is a new start: at once and quietly the port or device is opened again, the
        // poll runs at its own rate, and a new loss is reported again. The socket is the start window's
        // to connect again.
        EventCase{"user's Upload after a lost port", kSerial, UploadAfterLostPort, true, true, true, false,
                  {kGone}, true, true, 1},
        EventCase{"user's Upload after a lost port", kUsb, UploadAfterLostPort, true, true, true, false,
                  {kGone}, true, true},
        EventCase{"user's Upload after a lost port", kEthernet, UploadAfterLostPort, false, {}, false, true,
                  {kGone}, false, false},
        EventCase{"user's Upload after a silent reply", kSerial, UploadAfterSilence, true, true, true, false,
                  {"No Reply to Command: PX"}, true, true},
        EventCase{"user's Upload after a silent reply", kUsb, UploadAfterSilence, true, true, true, false,
                  {"No Reply to Command: PX"}, true, true},
        EventCase{"user's Upload after a silent reply", kEthernet, UploadAfterSilence, true, {}, true, false,
                  {"No Reply to Command: PX"}, true, true},
        // A port or device still gone: the Upload says false and the link stays as the failure left it.
        EventCase{"user's Upload while the port is gone", kSerial, UploadWhilePortGone, false, false, false,
                  true, {kGone}, false, false},
        EventCase{"user's Upload while the port is gone", kUsb, UploadWhilePortGone, false, false, false, true,
                  {kGone}, false, false}),
    [](const ::testing::TestParamInfo<EventCase>& info) {
        std::string name = std::string(info.param.name) + " on " + TransportName(info.param.linkType);
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });
// clang-format on

// A link whose port is its own (the Ethernet socket) is reopened by the same rules, through its own
// reopen: quietly and at most once a second after a failure, at once for the user's new start.
TEST(LinkEvents, ALinksOwnPortIsReopenedByTheSameRules) {
    testsupport::ScriptedUiScope ui;  // any message fails the test
    testsupport::FakeClock waits;
    commLink::LinkState link;
    link.SetLinkType(commLink::kLinkEthernet);
    int tries = 0;
    bool deviceThere = false;
    link.ReopenOwnPort = [&] {
        ++tries;
        return deviceThere;
    };
    link.Linked();
    link.PortLost();
    EXPECT_FALSE(link.ReopenFailedPort()) << "within the second of the loss";
    platform::Sleep(1000);
    EXPECT_FALSE(link.ReopenFailedPort()) << "the device is still gone";
    EXPECT_FALSE(link.ReopenFailedPort()) << "the last try was less than a second ago";
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(link.PortClosedByFailure());
    deviceThere = true;
    platform::Sleep(1000);
    EXPECT_TRUE(link.ReopenFailedPort());
    EXPECT_FALSE(link.PortClosedByFailure());
    EXPECT_FALSE(link.Open()) << "usable once the caller says the device is identified";
    EXPECT_EQ(tries, 2);
    link.PortLost();
    EXPECT_TRUE(link.NewStartByUser()) << "the user does not wait";
    EXPECT_TRUE(link.Open());
    EXPECT_EQ(tries, 3);
}

// A window holding only the console's link starts it anew the same way.
TEST(LinkEvents, AWindowsLinkForwardsTheUsersNewStart) {
    testsupport::FakeClock waits;
    testsupport::ScriptedUiScope ui;
    ui->allowAnyMessages();
    LinkRig r(kSerial);
    const commLink::ConsoleLink link = commLink::MakeConsoleLink(r.link, {});
    r.exchangeFails();
    EXPECT_FALSE(r.link.ReopenFailedPort()) << "the quiet reopen waits a second";
    EXPECT_TRUE(link.NewStartByUser()) << "the user does not wait";
    EXPECT_TRUE(r.wire.isOpen(4));
    EXPECT_TRUE(r.link.Open());
}

TEST(LostLinkMessage, OneMessageUntilAFullPollCycleIsAnswered) {
    testsupport::ScriptedUiScope ui;
    ui->expectMessage("No Reply to Command: PX").expectMessage("No Reply to Command: VER");
    commLink::LinkState link;
    EXPECT_TRUE(link.ReportLost("No Reply to Command: PX"));
    EXPECT_FALSE(link.ReportLost("Communication Error! gone"));
    // Three ticks of a four-tick cycle answered, then the query fails again: still the same loss.
    for (int i = 0; i < 3; ++i)
        link.PollTickAnswered(4);
    EXPECT_FALSE(link.ReportLost("No Reply to Command: PX"));
    for (int i = 0; i < 3; ++i)
        link.PollTickAnswered(4);
    EXPECT_FALSE(link.ReportLost("No Reply to Command: PX")) << "the count starts again";
    for (int i = 0; i < 4; ++i)
        link.PollTickAnswered(4);
    EXPECT_TRUE(link.ReportLost("No Reply to Command: VER"));
}

TEST(LostLinkMessage, TheFailedCommandAnsweredAgainEndsTheLossOtherAnswersDoNot) {
    testsupport::ScriptedUiScope ui;
    ui->expectMessage("No Reply to Command: SLA").expectMessage("No Reply to Command: SLA");
    commLink::LinkState link;
    EXPECT_TRUE(link.ReportLost("No Reply to Command: SLA", "SLA"));
    link.CommandAnswered("DN");  // identified again
    link.CommandAnswered("PX");
    EXPECT_FALSE(link.ReportLost("No Reply to Command: SLA", "SLA"));
    link.CommandAnswered("SLA");
    EXPECT_TRUE(link.ReportLost("No Reply to Command: SLA", "SLA"));
}

// A poll query that keeps failing holds the loss for every window on the link: another window's
// answered ticks do not end it; the query answered again, or its window closed, does.
TEST(LostLinkMessage, AFailingPollQueryHoldsTheLossUntilItIsAnswered) {
    testsupport::ScriptedUiScope ui;
    ui->expectMessage("Communication Error!").expectMessage("Communication Error!").expectMessage("No Response!");
    commLink::LinkState link;
    EXPECT_TRUE(link.ReportLost("Communication Error!", "V5"));
    link.PollQueryFailed("V5");
    for (int i = 0; i < 40; ++i)
        link.PollTickAnswered(4);  // the main window polls on beside the variables window
    link.CommandAnswered("PX");
    EXPECT_FALSE(link.ReportLost("Communication Error!", "V5")) << "V5 failed again: the same loss";
    link.PollQueryFailed("SPC0");  // another query fails meanwhile: still the same loss
    link.CommandAnswered("V5");
    EXPECT_FALSE(link.ReportLost("Communication Error!")) << "SPC0 still fails";
    link.CommandAnswered("SPC0");
    EXPECT_TRUE(link.ReportLost("Communication Error!", "V5"));
    link.PollQueryFailed("V5");
    link.PollQueryStopped("V5");  // its window closed
    EXPECT_TRUE(link.ReportLost("No Response!"));
}

TEST(LostLinkMessage, AFailedPollProbesOnceASecond) {
    testsupport::FakeClock waits;
    commLink::LinkState link;
    EXPECT_TRUE(link.ProbeDue()) << "nothing failed";
    link.PollFailed();
    EXPECT_FALSE(link.ProbeDue());
    platform::Sleep(900);
    EXPECT_FALSE(link.ProbeDue());
    platform::Sleep(100);
    EXPECT_TRUE(link.ProbeDue());
    EXPECT_FALSE(link.ProbeDue()) << "the probe's second counts from its start";
    platform::Sleep(1000);
    EXPECT_TRUE(link.ProbeDue());
    link.PollTickAnswered(4);
    EXPECT_TRUE(link.ProbeDue()) << "an answered tick: the poll runs at its own rate";
}

TEST(LostLinkMessage, NoBoxWhileAnotherMessageIsOpen) {
    testsupport::ScriptedUiScope ui;
    commLink::LinkState link;
    bool shownInside = true;
    // A question is open (a child window's "Save changes?"), and a poll fails behind it.
    struct Inner : platform::UiBackend {
        commLink::LinkState* link;
        bool* shown;
        void message(const std::string& text, const std::string&) override { ADD_FAILURE() << text; }
        bool askYesNo(const std::string&, const std::string&) override {
            *shown = link->ReportLost("No Response!");
            return true;
        }
        platform::FileChoice showOpen(const platform::FileDialogSetup&) override { return {}; }
        platform::FileChoice showSave(const platform::FileDialogSetup&) override { return {}; }
        int showModal(QDialog&) override { return 0; }
    };
    auto inner = std::make_shared<Inner>();
    inner->link = &link;
    inner->shown = &shownInside;
    platform::setUiBackend(inner);
    platform::AskYesNo("Save changes?", "Editor");
    platform::setUiBackend(nullptr);
    EXPECT_FALSE(shownInside);
    EXPECT_TRUE(link.LossReported()) << "the loss counts as reported: no box follows the question";
    EXPECT_FALSE(platform::MessageOpen());
}

}  // namespace
