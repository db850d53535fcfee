// The setup windows' writes stand only on the device's acknowledgement: each write, store and driver
// transfer start answered with "?", junk, nothing or not at all ends its run there, named, with nothing
// after it and no success text; and every Upload (Read) that leaves a setting not read says so, each time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "common/core/SettingOrigin.h"
#include "common/link/SetupLink.h"
#include "hvconsole/DIO.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/MicrostepDriver.h"
#include "hvconsole/Setup.h"
#include "tests/hvconsole/SetupFixture.h"
#include "tests/support/SetupFaults.h"

namespace {

using hvtest::Commands;
using sim::FaultKind;
using testsupport::ReplyFault;

// Runs the setup windows against a simulated device and breaks one reply at a time. The tests that
// compare whole runs first record the commands of a faultless run, then repeat it for each chosen
// command and reply fault, expecting the matching message and a command list cut off at that
// command. The order within a round matters: the link is restored, the window is loaded, and only
// then is the fault added, so that it meets the click and not the loading. Dialog expectations are
// queued before the click that raises them, and the sent commands are compared after it.
struct SetupWrites : hvtest::SetupWindowTest {
    // Undoes the round before: a fault that lost the link would otherwise leave the next window to
    // load on a dead link, and a fault still in place could hit its loading queries.
    void linkBack() {
        hvLink.state.Linked();
        hvLink.state.Answered();
        hv->faults().clear();
    }
    // The driver's transfer time passes in the progress window.
    void passTransfers(int n = 1) {
        // One handler is queued for each progress window, so n must match the number of transfers
        // the next step runs, and the call must come before that step.
        for (int i = 0; i < n; ++i)
            ui->onModal([this](QDialog& w) {
                clock->advance(2000);
                w.accept();
            });
    }
    // What the window shows for a fault at `command`: the link's own message, or the refusal naming
    // the command and the reply.
    void expectFaultMessage(const ReplyFault& f, const std::string& command) {
        // Silence is tested before losesLink because it has its own text, which names the command;
        // the other faults that lose the link get the general one.
        if (f.kind == FaultKind::Silence)
            ui->expectMessage("No Reply to Command: " + command);
        else if (f.losesLink)
            ui->expectMessage("No Response!");
        else
            ui->expectMessage(setupLink::RefusedMessage(command, testsupport::FaultReply(f, command)));
    }
};

// ---- advanced setup: Down

TEST_F(SetupWrites, AdvancedDownStopsAtAWriteOrStoreThatIsNotAcknowledged) {
    device({"SL=1", "POL=9522", "SLOAD=3", "TOC=500"});
    Commands all;
    {
        // The faultless run gives the reference list. Its window is gone at the end of the block,
        // before the loop opens others on the same link.
        auto w = loadedWindow<::Setup>();
        ui->expectMessage("Settings downloaded!");
        QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
        all = sent();
    }
    const Commands writes = testsupport::WritesOf(all, {"ABORT", "STORE"});
    // With the store last in the list, the loop also covers a run in which each write was
    // acknowledged and only the store fails.
    ASSERT_EQ(writes.back(), "STORE");
    for (const std::string& command : writes) {
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(command + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            auto w = loadedWindow<::Setup>();
            hv->faults().add(testsupport::FaultAt(f, command));
            expectFaultMessage(f, command);
            QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
            ui->verify();
            EXPECT_EQ(sent(), testsupport::SentThrough(all, command));
        }
    }
}

// The device ID and baud changes the device does not acknowledge end the download with their message.
TEST_F(SetupWrites, AnIdOrBaudChangeNotAcknowledgedEndsTheDownload) {
    for (const char* change : {"DN=HVQ05", "DB=3"}) {
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            // Only faults that keep the link up are checked here, as the message expected below is
            // the one for a change that was not acknowledged.
            if (f.losesLink)
                continue;
            SCOPED_TRACE(std::string(change) + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            auto w = loadedWindow<::Setup>();
            // The second letter tells the two changes apart: "DN=HVQ05" has N and picks 05 in the
            // ID list, "DB=3" has B and picks 38400 in the baud list.
            const bool id = change[1] == 'N';
            hvtest::choose(id ? w->DeviceIDCombo : w->baudCombo, id ? "05" : "38400");
            hv->faults().add(testsupport::FaultAt(f, change));
            testsupport::ExpectChangeNotAcknowledged(*ui, id ? std::optional<std::string>("05") : std::nullopt);
            QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
            ui->verify();
            // There is no recorded run to compare with, so the check is that the refused change is
            // the last command sent.
            EXPECT_EQ(sent().back(), change);
        }
    }
}

// ---- the move table: Down and Store judge the device's replies alike

TEST_F(SetupWrites, TheMoveTableDownAndItsStoreStopAtAReplyThatIsNoAcknowledgement) {
    Commands all;
    {
        auto w = loadedWindow<DIO>();
        ui->expectMessage("Download Done!");
        QTest::mouseClick(w->Download, Qt::LeftButton);
        all = sent();
    }
    // These samples lie in different moves: the first digit after MP is the move, as in MP52, the
    // high speed of move 5, so they fall in moves 0, 7 and F.
    for (const char* command : {"MP00=0", "MP73=0", "MPF4=0"}) {
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            auto w = loadedWindow<DIO>();
            hv->faults().add(testsupport::FaultAt(f, command));
            expectFaultMessage(f, command);
            QTest::mouseClick(w->Download, Qt::LeftButton);
            ui->verify();
            EXPECT_EQ(sent(), testsupport::SentThrough(all, command));
        }
    }
    // The store has its own button and asks first, so the question is answered with yes before the
    // error is expected. While the link holds, the window shows its own flash error instead of the
    // refusal naming the reply.
    for (const ReplyFault& f : testsupport::ReplyFaults()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        linkBack();
        auto w = loadedWindow<DIO>();
        hv->faults().add(testsupport::FaultAt(f, "STORE"));
        ui->expectQuestion("Are you sure you want to save parameters to flash?", true);
        if (f.losesLink)
            expectFaultMessage(f, "STORE");
        else
            ui->expectMessage("Error setting flash!");
        QTest::mouseClick(w->SetSN, Qt::LeftButton);
        ui->verify();
        EXPECT_EQ(sent(), Commands{"STORE"});
    }
}

// ---- basic setup: Write

TEST_F(SetupWrites, TheBasicWriteStopsAtAWriteStoreOrTransferStartThatIsNotAcknowledged) {
    hv->setDriverSettings({16, 2000, 700, 30});
    device({"SL=1"});
    Commands all;
    {
        // Loading this window runs one transfer and the write another, so a handler is queued
        // ahead of each.
        passTransfers();
        auto w = loadedWindow<EZSetup>();
        passTransfers();
        ui->expectMessage("Settings downloaded and stored to flash!");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        all = sent();
        w->done(0);
    }
    const auto rw = std::find(all.begin(), all.end(), "RW");
    ASSERT_NE(rw, all.end());
    for (const char* command : {"EDIO=0", "DRVMS=16", "DRVCK=0", "RW", "SL=1", "SLA=10", "MP00=0", "MPF4=0", "STORE"}) {
        // A command missing from the recorded run would never meet its fault, so the test stops
        // here instead of comparing against a meaningless list.
        ASSERT_NE(std::find(all.begin(), all.end(), command), all.end()) << command;
        // Commands after RW are reached only once the progress window has passed, so they need a
        // handler. RW itself does not count as after: a start that is not acknowledged opens no
        // progress window, and the handler would be left over.
        const bool afterTransfer = std::find(all.begin(), all.end(), command) > rw;
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            // The round before stopped partway and may have left its writes on the device; setting
            // SL again makes this run send the same commands as the recorded one.
            device({"SL=1"});
            passTransfers();
            auto w = loadedWindow<EZSetup>();
            hv->faults().add(testsupport::FaultAt(f, command));
            if (afterTransfer)
                passTransfers();
            expectFaultMessage(f, command);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            ui->verify();
            EXPECT_EQ(sent(), testsupport::SentThrough(all, command));
            bus.log().clear();
            w->done(0);
        }
    }
}

// ---- advanced setup: the driver write

// A write or the transfer's start not acknowledged ends the driver write; after a refused start what
// the transfer switched off is put back, as after a transfer the driver did not confirm.
TEST_F(SetupWrites, TheDriverWriteStopsAtAWriteOrTransferStartThatIsNotAcknowledged) {
    hv->setDriverSettings({16, 2000, 700, 30});
    device({"EO=1", "SL=1", "EDIO=1"});
    Commands all;
    // Uploads the driver values first so that the window has them to write, then sets SL and EDIO
    // again and empties the log, so that each run starts alike and sent() holds the write alone.
    auto load = [this] {
        auto w = loadedWindow<::Setup>();
        ui->expectMessage("Driver settings uploaded!");
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        ui->verify();
        device({"SL=1", "EDIO=1"});
        bus.log().clear();
        return w;
    };
    {
        auto w = load();
        ui->expectMessage("Driver settings downloaded!");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        all = sent();
    }
    // SL and EDIO are read and switched off before the driver values go out, and are put back
    // after the transfer, with EO=1 last. The four numbers given to setDriverSettings return here
    // in order, from DRVMS=16 to DRVIT=30.
    ASSERT_EQ(all, (Commands{"EO", "SL", "SL=0", "EDIO", "EDIO=0", "DRVMS=16", "DRVRC=2000", "DRVIC=700",
                             "DRVIT=30", "DRVCK=0", "RW", "R4", "SL=1", "EDIO=1", "EO=1"}));
    for (const char* command : {"SL=0", "EDIO=0", "DRVMS=16", "DRVCK=0", "RW", "EDIO=1", "EO=1"}) {
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            auto w = load();
            hv->faults().add(testsupport::FaultAt(f, command));
            expectFaultMessage(f, command);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            ui->verify();
            Commands expected = testsupport::SentThrough(all, command);
            // For a refused RW the list is the eleven commands from EO through RW, then the three
            // that put the outputs back, without the R4 that follows a started transfer. With the
            // link lost nothing more can be sent, so the list ends at RW.
            if (std::string(command) == "RW" && !f.losesLink)
                expected.insert(expected.end(), {"SL=1", "EDIO=1", "EO=1"});
            EXPECT_EQ(sent(), expected);
        }
    }
}

// ---- Upload after a fault kept for good: a message at each click, in every window

TEST_F(SetupWrites, EveryUploadThatLeavesASettingNotReadSaysSoEachTime) {
    hv->setDriverSettings({16, 2000, 700, 30});
    struct Window {
        const char* name;
        const char* query;
        std::string notRead;  // the message naming it after a refused reply
    };
    // The driver entry has no text of its own because its message is built from the query further
    // down.
    const Window windows[] = {
        {"advanced", "HCA", setting::NotReadMessage({"HCA"}, "")},
        {"table", "MP52", setting::NotReadMessage({"High Spd of move 5 (MP52)"}, "")},
        {"basic", "DRVRC", setting::NotReadMessage({"Running Torque (DRVRC)"}, "")},
        {"driver", "DRVIC", ""},
    };
    for (const Window& win : windows) {
        for (const ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(std::string(win.name) + " " + std::to_string(static_cast<int>(f.kind)));
            linkBack();
            // The base pointer can hold any of the three windows. The button is fetched before the
            // move, which empties w but leaves the window where it is, so upload stays valid as
            // long as window does.
            std::unique_ptr<QDialog> window;
            QPushButton* upload = nullptr;
            const std::string name = win.name;
            if (name == "advanced" || name == "driver") {
                auto w = loadedWindow<::Setup>();
                upload = name == "advanced" ? w->UploadPar : w->Command1;
                window = std::move(w);
            } else if (name == "table") {
                auto w = loadedWindow<DIO>();
                upload = w->Upload;
                window = std::move(w);
            } else {
                passTransfers();
                auto w = loadedWindow<EZSetup>();
                upload = w->Command3;
                window = std::move(w);
            }
            // The last argument, 0, keeps the fault in place for good, so the second click meets
            // it as well.
            hv->faults().add(testsupport::FaultAt(f, win.query, 0));
            // The second click proves that the message is not shown just once and then dropped.
            for (int click = 0; click < 2; ++click) {
                // Each click in the basic window runs a transfer of its own, and a handler serves
                // only one.
                if (name == "basic")
                    passTransfers();
                if (f.losesLink)
                    expectFaultMessage(f, win.query);
                else if (name == "driver")
                    ui->expectMessage(::testing::StartsWith(std::string("Driver values not in the lists: ") + win.query));
                else
                    ui->expectMessage(win.notRead);
                QTest::mouseClick(upload, Qt::LeftButton);
                ui->verify();
            }
            // The fault is lifted before the basic window is closed, so that closing cannot run
            // into it.
            hv->faults().clear();
            if (name == "basic")
                dynamic_cast<EZSetup&>(*window).done(0);
        }
    }
}

}  // namespace
