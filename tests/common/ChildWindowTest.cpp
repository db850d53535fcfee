// Handing the serial port to a modal child window and back.
#include <gtest/gtest.h>

#include <QDialog>

#include "common/windows/ChildWindow.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/ScriptedUi.h"

namespace {

// Gives each test a linked serial state on port 2 of a simulated bus, with the handle and the
// polling flag that ShowChild works on.
class HandOver : public ::testing::Test {
  protected:
    HandOver() {
        state.SetLinkType(commLink::kLinkSerial);
        state.SerialPortNumber = 2;
        state.SerialPort = &port;
        state.ConfigurePort();
        state.Linked();
    }
    // The child is an empty dialog. What happens while it is up comes from the callback a test
    // gives to ui->onModal.
    void show(bool keepPolling = false) {
        childWindow::ShowChild(
            link, pausePolling, [] { return std::make_unique<QDialog>(); },
            [this](const std::string& text) { messages.push_back(text); }, keepPolling);
    }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 2};
    platform::SerialControl port;
    commLink::LinkState state;
    commLink::ConsoleLink link = commLink::MakeConsoleLink(state, {});
    bool pausePolling = false;
    std::vector<std::string> messages;
    testsupport::ScriptedUiScope ui;
};

TEST_F(HandOver, ThePortIsTheChildsWhileItIsShown) {
    // Both start values are the opposite of what is expected, so the test also fails if the
    // callback never runs.
    bool openInside = true, pausedInside = false;
    ui->onModal([&](QDialog&) {
        openInside = wire.isOpen(2);
        pausedInside = pausePolling;
    });
    show();
    EXPECT_FALSE(openInside);
    EXPECT_TRUE(pausedInside);
    EXPECT_TRUE(wire.isOpen(2));
    EXPECT_FALSE(pausePolling);
    EXPECT_TRUE(messages.empty());
}

TEST_F(HandOver, SomeChildrenLeaveThePollingOn) {
    bool pausedInside = true;
    ui->onModal([&](QDialog&) { pausedInside = pausePolling; });
    show(true);
    EXPECT_FALSE(pausedInside);
}

TEST_F(HandOver, APortThatCannotBeTakenBackMarksTheLinkUnusable) {
    // The port disappears while the child has it, so it cannot be opened again afterwards. The
    // polling flag must still be cleared.
    ui->onModal([&](QDialog&) { wire.vanish(2); });
    show();
    EXPECT_FALSE(state.Open());
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(messages[0].rfind("Communication Error! ", 0), 0u);
    EXPECT_FALSE(pausePolling);
}

}  // namespace
