// The terminal's kinds of address box and its two ways of exchanging a command line, as the transcript
// and the device show them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <map>

#include "common/windows/TerminalForm.h"
#include "platform/SerialControl.h"
#include "platform/WidgetText.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "sim/TclDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

using consoleWindows::ExchangeThroughLink;
using consoleWindows::NoAddress;
using consoleWindows::OwnSerialFrames;
using consoleWindows::SixteenBitAddress;
using consoleWindows::TerminalForm;
using consoleWindows::TerminalSettings;
using consoleWindows::TwoDigitAddress;

namespace {

// A serial link whose exchange answers from a table ("" when it has none) and is silent (-1) on the
// commands in `silent`; every command it got in `sent`.
class Terminal : public ::testing::Test {
  protected:
    Terminal() {
        state.SetLinkType(commLink::kLinkSerial);
        state.Linked();
        state.DeviceAddress = "01";
    }
    std::unique_ptr<TerminalForm> window(TerminalSettings settings) {
        const commLink::ConsoleLink link = commLink::MakeConsoleLink(
            state,
            [this](const std::string& command, std::string& reply) {
                sent.push_back(command);
                reply = replies[command];
                return silent.count(command) ? -1 : 0;
            },
            [] {}, [] {});
        return std::make_unique<TerminalForm>(link, settings);
    }
    void enter(TerminalForm& w, const std::string& address, const std::string& command) {
        w.DeviceID->setText(platform::toQString(address));
        w.SendText->setText(platform::toQString(command));
        QTest::keyClick(w.SendText, Qt::Key_Return);
    }
    static std::string transcript(const TerminalForm& w) {
        return platform::fromQString(w.Pad->toPlainText());
    }
    static std::vector<std::string> labels(const TerminalForm& w) {
        std::vector<std::string> out;
        for (const QLabel* l : w.findChildren<QLabel*>())
            out.push_back(platform::fromQString(l->text()));
        return out;
    }

    commLink::LinkState state;
    std::map<std::string, std::string> replies{{"PX", "123"}};
    std::set<std::string> silent;
    std::vector<std::string> sent;
    testsupport::ScriptedUiScope ui;
};

TEST_F(Terminal, ATwoDigitAddressGoesOutFrom00To99) {
    auto w = window({.address = TwoDigitAddress{}});
    EXPECT_EQ(labels(*w), (std::vector<std::string>{"ID:"}));
    EXPECT_EQ(platform::fromQString(w->DeviceID->text()), "01");
    enter(*w, "7", "PX");
    enter(*w, "00", "STORE");
    enter(*w, "07", "PY");  // no answer
    EXPECT_EQ(transcript(*w), ">@07PX\n<123\n>@00STORE\n<BROADCAST SENT!\n>@07PY\n<NO REPLY!\n");
    EXPECT_EQ(sent, (std::vector<std::string>{"PX", "STORE", "PY"}));
    EXPECT_EQ(state.DeviceAddress, "07");
    ui->expectMessage("Communication Error! Address must be 00 to 99");
    enter(*w, "100", "PX");
    EXPECT_EQ(sent.size(), 3u);
    // An unusable link is the exchange's to refuse.
    state.ExchangeFailed();
    enter(*w, "07", "PX");
    EXPECT_EQ(sent.size(), 4u);
    w->reject();
    EXPECT_EQ(state.DeviceAddress, "01");  // the main window's address back
}

TEST_F(Terminal, ASixteenBitAddressKeepsItsDigitsAndSendsNothingWhileUnlinked) {
    auto w = window({.address = SixteenBitAddress{}});
    enter(*w, "123", "PX");
    enter(*w, "-5", "PX");
    EXPECT_EQ(transcript(*w), ">@123PX\n<123\n>@-5PX\n<123\n");
    ui->expectMessage("Communication Error! Overflow");  // no 16-bit number
    enter(*w, "40000", "PX");
    sent.clear();
    state.ExchangeFailed();
    enter(*w, "01", "PX");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(transcript(*w), ">@123PX\n<123\n>@-5PX\n<123\n>@01PX\n<Com Port Error\n");
}

TEST_F(Terminal, WithoutAddressesTheCommandGoesOutAsTyped) {
    state.SetLinkType(commLink::kLinkEthernet);
    auto w = window({.address = NoAddress{}});
    EXPECT_EQ(labels(*w), (std::vector<std::string>{"IP:", "Cmd:"}));
    enter(*w, "10.0.0.5", "PX");
    enter(*w, "10.0.0.5", "PY");
    EXPECT_EQ(transcript(*w), ">PX\n<123\n>PY\n<\n");
    EXPECT_EQ(sent, (std::vector<std::string>{"PX", "PY"}));
    EXPECT_EQ(state.DeviceAddress, "01");
}

// Opening an addressed window on the link's own port routines: on a link whose windows share the port
// it takes the port and hands it back as it closes; a USB link's port is never touched; only a link that
// is not usable says the port is not open (an open USB link says nothing).
TEST_F(Terminal, OpeningTakesTheSharedPortAndWarnsOnlyOfAnUnusableLink) {
    auto clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 1};
    platform::SerialControl port;
    state.SerialPort = &port;
    state.SerialPortNumber = 1;
    struct Row {
        int linkType;
        bool open;
        bool portOpenMeanwhile;
        bool warned;
    };
    const Row rows[] = {
        {commLink::kLinkSerial, true, true, false},
        {commLink::kLinkUsb, true, false, false},
        {commLink::kLinkSerial, false, false, true},
        {commLink::kLinkUsb, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "link type " << row.linkType << (row.open ? " open" : " closed"));
        state.ConfigurePort();
        port.setPortOpen(false);  // handed to the window by its opener
        state.SetLinkType(row.linkType);
        if (row.open)
            state.Linked();
        else
            state.Unlinked();
        const int opensBefore = wire.openCount(1);
        const std::size_t before = ui->messages().size();
        if (row.warned)
            ui->expectMessage("Communication port not open!");
        {
            TerminalForm w(
                commLink::MakeConsoleLink(state, [](const std::string&, std::string&) { return 0; }),
                {.address = TwoDigitAddress{}});
            EXPECT_EQ(wire.isOpen(1), row.portOpenMeanwhile);
            EXPECT_EQ(wire.openCount(1) - opensBefore, row.portOpenMeanwhile ? 1 : 0);
            EXPECT_EQ(ui->messages().size() - before, row.warned ? 1u : 0u);
            w.Close->click();
        }
        EXPECT_FALSE(wire.isOpen(1)) << "handed back as the window closed";
    }
}

TEST_F(Terminal, ASilenceShowsWhatCameBeforeItWhereTheWindowKeepsIt) {
    replies["PX"] = "12";
    silent = {"PX"};
    for (const bool keep : {false, true}) {
        auto w = window({.exchange = ExchangeThroughLink{.silenceShowsReplySoFar = keep}});
        enter(*w, "01", "PX");
        EXPECT_EQ(transcript(*w), keep ? ">@01PX\n<12NO REPLY!\n" : ">@01PX\n<12\n") << keep;
    }
}

// The window's own frames on a simulated ZRN-TC-L.
TEST_F(Terminal, OwnSerialFramesShowTheReplyAsItComesAndLeaveNothingSelected) {
    auto clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    bus.add(std::make_shared<sim::TclDevice>(clock, "01", 9600));
    sim::InProcessSerial wire{bus, 1};
    testsupport::FakeClock waits;
    platform::SerialControl port;
    port.RThreshold = 1;
    port.InputLen = 1;
    port.setCommPort(1);
    port.setPortOpen(true);
    state.SerialPort = &port;
    linkFrame::SerialRules rules;
    rules.stripPrefix = false;
    auto w = window({.address = SixteenBitAddress{}, .exchange = OwnSerialFrames{rules}});
    enter(*w, "01", "DN\t");
    enter(*w, "01", "\t");  // nothing left once cleaned
    enter(*w, "09", "DN");  // nobody there
    std::vector<std::string> frames;
    for (const auto& e : bus.log().entries())
        if (e.direction == sim::LoggedFrame::Direction::In)
            frames.push_back(e.bytes);
    EXPECT_EQ(frames, (std::vector<std::string>{"@01DN\r", "@09DN\r"}));
    EXPECT_TRUE(sent.empty());  // nothing through the link's exchange
    EXPECT_EQ(transcript(*w), ">@01DN\n<TCQ01\n>@09DN\n<NO REPLY!\n");
    EXPECT_FALSE(w->Pad->textCursor().hasSelection());
    // Through the link the last line's end is selected.
    silent = {"PY"};
    auto through = window({});
    enter(*through, "01", "PY");
    EXPECT_TRUE(through->Pad->textCursor().hasSelection());
}

}  // namespace
