// The device choice at start-up and USBHandle.ini.
#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>

#include "tests/gbconsole/GbFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Exercises the device choice shown during the main window's load, the stored handle file and the
// return of the choice after a lost link. The choice is modal, so a handler registered with
// onModal() before Form_Load() or the button click acts as the user while it is open. The tests
// then look at the link state, the opened index and the commands sent. load() covers the plain
// case, and tests that need other steps in the window create the main window themselves.
class DeviceChoice : public gbtest::Fixture {
  protected:
    static std::vector<std::string> items(const frmSelect& w) {
        std::vector<std::string> out;
        // Copies the lines as text, so they can still be compared after the choice window has
        // gone.
        for (int i = 0; i < w.DeviceList->count(); ++i)
            out.push_back(w.DeviceList->item(i)->text().toStdString());
        return out;
    }
    static void failOpens(sim::Device& d, int times) {
        d.faults().add(gbtest::MakeFault(sim::FaultKind::UsbOpenFail, "*", times));
    }
    const std::string kOpenError = "Error opening device. Reset hardware and try again.";
};

TEST_F(DeviceChoice, ListsOnlyTheModelsDevicesAndOpensTheIndexOfTheChosenLine) {
    auto second = gb("02");
    setUsbDevices({other("ZRN-HV HVQ03"), gb("01"), other("XRL-X1 QLA05"), second});
    std::vector<std::string> listed;
    ui->onModal([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        listed = items(select);
        select.DeviceList->setCurrentRow(1);
        select.cmdOK->click();
    });
    window = std::make_unique<MainControlForm>();
    window->Form_Load();
    EXPECT_THAT(listed, ElementsAre("ZRN-GB GBQ01 , Index=1", "ZRN-GB GBQ02 , Index=3"));
    EXPECT_EQ(state().UsbDeviceIndex, 3);
    EXPECT_TRUE(window->linkOpen());
    std::string name;
    modVeltrunic::UsbSendReceive(state(), "DN", name);
    EXPECT_EQ(name, "GBQ02") << "the handle is the chosen device's";
}

TEST_F(DeviceChoice, NoDeviceOfTheModel) {
    setUsbDevices({other("ZRN-HV HVQ03")});
    ui->expectMessage("No Veltrunic Device Found!.");
    ui->expectMessage("Communication Error");
    // A negative row registers no handler, since no choice window appears when the list would be
    // empty.
    load(-1);
    EXPECT_THAT(usbCommands(), IsEmpty());
    EXPECT_THAT(usbCalls->closed, IsEmpty()) << "nothing was opened, so nothing is closed";
    EXPECT_FALSE(window->linkOpen());
    EXPECT_FALSE(window->Timer1->isActive());
    window->Timer1_Timer();
    EXPECT_EQ(window->Pos->text(), "") << "a tick without a start-up shows no COM ERR";
}

TEST_F(DeviceChoice, OkWithNothingSelectedStaysInTheWindow) {
    setUsbDevices({gb()});
    ui->expectMessage("Please select a Veltrunic device first.");
    bool stillUp = false;
    ui->onModal([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        // The first OK is pressed with no line selected and must leave the window open. The row is
        // chosen only afterwards, and the second OK completes the load.
        select.cmdOK->click();
        stillUp = select.isVisible();
        select.DeviceList->setCurrentRow(0);
        select.cmdOK->click();
    });
    window = std::make_unique<MainControlForm>();
    window->Form_Load();
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(window->linkOpen());
}

// The choice opens as OK finds it: no line chosen, none framed or lit as if it were. OK asks for a
// choice; the line the user then takes with the keyboard is the one opened.
TEST_F(DeviceChoice, NoLineLooksChosenUntilTheUserTakesOne) {
    setUsbDevices({gb("01"), gb("02")});
    ui->expectMessage("Please select a Veltrunic device first.");
    ui->onModal([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        // Lets pending show and focus events arrive first; without this the focus check could run
        // too early.
        QApplication::processEvents();
        ASSERT_TRUE(select.DeviceList->hasFocus()) << "the list takes the keys";
        EXPECT_EQ(select.DeviceList->currentItem(), nullptr);
        EXPECT_TRUE(select.DeviceList->selectedItems().isEmpty());
        select.cmdOK->click();
        EXPECT_TRUE(select.isVisible());
        // With no current line, the first Down goes to the first entry and the second Down to
        // GBQ02 at index 1. Had a line been current from the start, two presses would not show
        // this difference reliably.
        QTest::keyClick(select.DeviceList, Qt::Key_Down);
        QTest::keyClick(select.DeviceList, Qt::Key_Down);
        ASSERT_EQ(select.DeviceList->selectedItems().size(), 1);
        EXPECT_EQ(select.DeviceList->selectedItems()[0]->text(), "ZRN-GB GBQ02 , Index=1");
        select.cmdOK->click();
    });
    window = std::make_unique<MainControlForm>();
    window->Form_Load();
    ASSERT_TRUE(window->linkOpen());
    EXPECT_EQ(state().UsbDeviceIndex, 1);
    std::string name;
    window->Link().SendReceive("DN", name);
    EXPECT_EQ(name, "GBQ02");
}

TEST_F(DeviceChoice, CancelEndsTheProgram) {
    setUsbDevices({gb()});
    ui->onModal([](QDialog& w) { dynamic_cast<frmSelect&>(w).cmdCancel->click(); });
    window = std::make_unique<MainControlForm>();
    window->Form_Load();
    // The number of calls is left open, as only the fact that the program ends matters here.
    EXPECT_GE(programEnds, 1);
    EXPECT_THAT(usbCommands(), IsEmpty());
}

TEST_F(DeviceChoice, HandleFile) {
    struct Case {
        const char* name;
        const char* fileBefore;  // nullptr: no file
        int failedOpens;
        bool opens;
        std::vector<platform::UsbHandleT> closed;
        const char* fileAfter;  // "%h" stands for the new handle
    } cases[] = {
        {"first run", nullptr, 0, true, {}, "1,%h\r\n"},
        {"index 11 above index 1", "11,77\r\n1,55\r\n", 1, true, {55}, "11,77\r\n1,%h\r\n"},
        {"failing open, no file", nullptr, 1, false, {}, nullptr},
        {"failing open, no line for the index", "11,77\r\n", 1, false, {}, "11,77\r\n"},
        {"handle not a number", "1,abc\r\n", 1, true, {}, "1,%h\r\n"},
        {"empty lines dropped", "1,5\r\n\r\n0,7\r\n", 0, true, {}, "1,%h\r\n0,7\r\n"},
    };
    // Each line of the file holds an index and a handle, and every case opens index 1. With "1,55"
    // stored and one failed open, handle 55 is closed, the open is retried and the line gets the
    // new handle, while "11,77" must not be mistaken for index 1. If the file has no line for the
    // index, a failed open is final and the file stays as it was. An unreadable handle still
    // allows the retry but closes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that a case without a file really starts without
        // one.
        std::remove(folder.exeFile("USBHandle.ini").c_str());
        if (c.fileBefore)
            writeExeFile("USBHandle.ini", c.fileBefore);
        auto target = gb("02");
        if (c.failedOpens > 0)
            failOpens(*target, c.failedOpens);
        setUsbDevices({gb("01"), target});
        if (!c.opens)
            ui->expectMessage(kOpenError);
        load(1);
        ui->verify();
        EXPECT_EQ(window->linkOpen(), c.opens);
        EXPECT_EQ(usbCalls->closed, c.closed);
        auto file = readExeFile("USBHandle.ini");
        if (!c.fileAfter) {
            EXPECT_FALSE(file);
            continue;
        }
        // The new handle is known only after the load, so it is filled into the expected text
        // here.
        std::string expected = c.fileAfter;
        if (auto at = expected.find("%h"); at != std::string::npos)
            expected.replace(at, 2, std::to_string(state().UsbHandle));
        EXPECT_EQ(file.value_or("<none>"), expected);
        window.reset();
    }
}

}  // namespace

namespace {

// After a lost link (or a failed start-up) the "Upload" button brings the device choice back.
TEST_F(DeviceChoice, TheChoiceComesBackAfterALostLinkAndItsCancelEndsNothing) {
    auto& w = polling();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "*"));  // the device lost
    ui->expectMessage("Communication Error!");
    // The first tick meets the loss and reports it. The next one sends a single ID to look for the
    // device, and the third sends nothing because the second between two attempts has not passed.
    tick();
    ui->verify();
    EXPECT_THAT(tick(), ElementsAre("ID")) << "looked for at once, then once a second";
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_EQ(w.Pos->text(), "COM ERR");

    // At start-up a Cancel ends the program; here it only returns to the window, which keeps its
    // timer running and goes on showing COM ERR.
    ui->onModal([](QDialog& d) { dynamic_cast<frmSelect&>(d).cmdCancel->click(); });
    w.UploadPar->click();
    EXPECT_EQ(programEnds, 0) << "a Cancel here ends nothing";
    EXPECT_FALSE(w.linkOpen());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Pos->text(), "COM ERR");

    // The device must answer again before the choice is confirmed, or the reopened link would fail
    // at once.
    gbDevice->faults().clear();
    ui->onModal([](QDialog& d) {
        auto& select = dynamic_cast<frmSelect&>(d);
        select.DeviceList->setCurrentRow(0);
        select.cmdOK->click();
    });
    w.UploadPar->click();
    ASSERT_TRUE(w.linkOpen());
    EXPECT_EQ(w.Pos->text(), "") << "not read yet";
    // A full poll round follows, which shows that normal polling has resumed and not just the
    // search for the device.
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST"));
    EXPECT_NE(w.Pos->text(), "COM ERR");

    // The next loss is reported again, once.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "*"));
    // One message is registered for three ticks: reopening the link has rearmed the report, and
    // the later ticks must not repeat it.
    ui->expectMessage("Communication Error!");
    tick();
    tick();
    EXPECT_THAT(tick(), IsEmpty());
}

}  // namespace
