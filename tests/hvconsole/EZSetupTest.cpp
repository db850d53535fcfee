// The basic setup window, its driver progress window and its .ezp file on a simulated ZRN-HV.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "hvconsole/BasicSetupFile.h"
#include "hvconsole/ChooseSetup.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/MicrostepDriver.h"
#include "hvconsole/ReadingDriver.h"
#include "platform/TextFile.h"
#include "tests/hvconsole/SetupFixture.h"
#include "tests/support/ConsoleRig.h"

namespace {

using hvtest::Commands;
using hvtest::text;
using ::testing::ElementsAreArray;

// Same order as the device reads and writes the table: five fields of move 0, then move 1 and so
// on. With "=0" it gives the writes for an empty table.
Commands moveFields(const std::string& suffix = "") {
    Commands out;
    for (int m = 0; m < moveTable::kMoves; ++m)
        for (int f = 0; f < moveTable::kFields; ++f)
            out.push_back(moveTable::FieldName(m, f) + suffix);
    return out;
}

// The first list is taken by value, so it can be extended and returned without touching the
// caller's.
Commands concat(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Loading and writing both talk to the driver behind a modal progress window. A handler for it
// must therefore be queued before the window is built or the write button is clicked, one for each
// transfer.
struct EZSetupTest : hvtest::SetupWindowTest {
    // The progress window runs its twenty ticks while the device's clock passes ms.
    void passTransfer(int ms = 2000) {
        // ms is captured by value because the handler runs long after this function has returned.
        // The clock moves first, so the device's transfer is over when the twentieth tick closes
        // the window.
        ui->onModal([this, ms](QDialog& w) {
            clock->advance(ms);
            // The cast to a reference throws if some other window is shown, so a wrong order of
            // windows does not pass unnoticed.
            auto& progress = dynamic_cast<ReadingDriver&>(w);
            for (int tick = 0; tick < 20; ++tick)
                progress.Timer1_Timer();
        });
    }
    void cancelTransfer() {
        ui->onModal(
            [](QDialog& w) { QTest::mouseClick(dynamic_cast<ReadingDriver&>(w).Cancel, Qt::LeftButton); });
    }
    std::unique_ptr<EZSetup> loaded() {
        // Has to come first: the constructor itself reads the driver and opens the progress
        // window.
        passTransfer();
        return loadedWindow<EZSetup>();
    }
    QTemporaryDir folder;
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
};

// Steps are the driver value times 200, from 2 * 200 = 400 to 500 * 200 = 100000, which gives 499
// entries. Torques are 30 multiples of 3.3.
TEST(BasicSetupMapping, ListsAndDriverValuesMatchExactly) {
    const auto& steps = basicSetupFile::StepItems();
    const auto& torques = basicSetupFile::TorqueItems();
    ASSERT_EQ(steps.size(), 499u);
    EXPECT_EQ(steps.front(), "400");
    EXPECT_EQ(steps.back(), "100000");
    ASSERT_EQ(torques.size(), 30u);
    EXPECT_EQ(torques[0], "3.3");
    EXPECT_EQ(torques[3], "13.2");
    EXPECT_EQ(torques[9], "33");
    EXPECT_EQ(torques[29], "99");
    // A torque reply is divided by 100, rounded with halves going to even, and multiplied by 3.3.
    // So 250 gives 2.5, then 2 and 6.6, while 350 gives 3.5, then 4 and 13.2. A reply that is no
    // number gives an empty text, which is no list entry.
    struct Case {
        std::string (*map)(const std::string&);
        const char* reply;
        const char* shown;
    } cases[] = {
        {basicSetupFile::StepsText, "8", "1600"},    {basicSetupFile::StepsText, "500", "100000"},
        {basicSetupFile::TorqueText, "1000", "33"},  {basicSetupFile::TorqueText, "250", "6.6"},
        {basicSetupFile::TorqueText, "350", "13.2"}, {basicSetupFile::TorqueText, "500", "16.5"},
        {basicSetupFile::TorqueText, "3000", "99"},  {basicSetupFile::TorqueText, "?", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.map(c.reply), c.shown) << c.reply;
    // The ratio is the driver's step value divided by 20, without trailing zeros: 8 / 20 = 0.4 and
    // 25 / 20 = 1.25.
    EXPECT_EQ(basicSetupFile::RatioText(2), "0.1");
    EXPECT_EQ(basicSetupFile::RatioText(8), "0.4");
    EXPECT_EQ(basicSetupFile::RatioText(25), "1.25");
    EXPECT_EQ(basicSetupFile::RatioText(500), "25");
}

TEST(ReadingDriverTest, ClosesItselfOnTheTwentiethTickOrWhenCancelled) {
    ReadingDriver w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Communicating with motor...");
    // Nineteen ticks of 100 each bring the bar to 1900 with the window still up; the next one
    // closes it. Both ways out hide the window, and only the canceled flag tells them apart.
    for (int tick = 1; tick < 20; ++tick)
        w.Timer1_Timer();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Progress->value(), 1900);
    w.Timer1_Timer();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.canceled);

    ReadingDriver c;
    c.show();
    QTest::mouseClick(c.Cancel, Qt::LeftButton);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(c.canceled);
}

TEST_F(EZSetupTest, LoadReadsTheDriverTheDirectionAndTheMoves) {
    // POL 2050 is 2048 + 2, and the 2 is the direction bit that shows as CCW.
    device({"SL=1", "POL=2050", "MP01=1000"});
    hv->setDriverSettings({8, 250, 500, 50});
    passTransfer();
    EZSetup w{modVeltrunic::Link(hvLink)};
    // Closed loop is on, so it is switched off for the transfer and back on afterwards. EDIO reads
    // 0 and needs neither. The driver values are asked for only after R2, and polarity, closed
    // loop and table follow once the old state is restored.
    EXPECT_THAT(sent(), ElementsAreArray(concat({"EO", "SL", "SL=0", "EDIO", "RR", "R2", "DRVMS", "DRVRC",
                                                 "DRVIC", "SL=1", "EO=1", "POL", "SL"},
                                                moveFields())));
    EXPECT_EQ(text(w.MicrostepSelect), "1600");
    EXPECT_EQ(text(w.RunCurrentSelect[0]), "6.6");
    EXPECT_EQ(text(w.RunCurrentSelect[1]), "16.5");
    EXPECT_EQ(text(w.direction), "CCW");
    EXPECT_EQ(text(w.PCKenable), "ON");
    EXPECT_EQ(text(w.DIOENABLE), "OFF");
    EXPECT_EQ(text(w.Target[0]), "1000");
    EXPECT_EQ(ui->modalWindows(), std::vector<std::string>{"ReadingDriver"});
}

// The progress window closing before its time (a timer that ran short) does not shorten the
// transfer: R2 goes out 2000 ms after RR, and the driver confirms.
TEST_F(EZSetupTest, TheTransferTimeIsAMinimumFromTheStartCommand) {
    hv->setDriverSettings({8, 250, 500, 50});
    ui->onModal([this](QDialog& w) {
        // Closes the progress window 27 ms before the transfer is done on the device's clock. An
        // R2 sent right away would come too early.
        clock->advance(1973);
        w.accept();
    });
    waits.clear();
    EZSetup w{modVeltrunic::Link(hvLink)};
    EXPECT_EQ(text(w.MicrostepSelect), "1600");
    // One wait makes up the missing time. The program measures by the real clock, on which hardly
    // any time has passed, so nearly the full 2000 ms remain; the bound of 1900 leaves room for
    // the test's own running time.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_GE(waits[0], 1900);  // the rest of the 2000 ms, by the real clock
}

// Here SL is off and EDIO is on, so only EDIO is switched and restored. After the unconfirmed R2
// the load asks for no driver values, and polarity and table are not read either.
TEST_F(EZSetupTest, AnUnconfirmedReadIsReportedAndRestores) {
    device({"EDIO=1"});
    hv->setDriverResponding(false);
    passTransfer();
    ui->expectMessage(microstepDriver::kDriverError);
    EZSetup w{modVeltrunic::Link(hvLink)};
    EXPECT_THAT(sent(),
                ElementsAreArray(Commands{"EO", "SL", "EDIO", "EDIO=0", "RR", "R2", "EDIO=1", "EO=1"}));
}

// The closed-loop list shows the device's SL as soon as it is read, also when the read ends there.
TEST_F(EZSetupTest, AReadThatFailsAfterTheClosedLoopQueryStillShowsIt) {
    device({"SL=1"});
    // The two failures come just after the SL reply: at the command that switches the loop off,
    // and at the query that follows it.
    for (const char* failing : {"SL=0", "EDIO"}) {
        hvLink.state.Linked();
        hvLink.state.Answered();  // a new link: its loss is reported
        hv->faults().add(hvtest::silence(failing, 1));
        ui->expectMessage(std::string("No Reply to Command: ") + failing);
        EZSetup w{modVeltrunic::Link(hvLink)};
        EXPECT_EQ(text(w.PCKenable), "ON") << failing;
        // Index -1 means no entry: EDIO was never answered, so the list must not pretend to show
        // OFF.
        EXPECT_EQ(w.DIOENABLE->currentIndex(), -1) << failing;
        ui->verify();
        // The load sends SL=0 only if it finds SL on, so the next round needs it set again.
        hv->command("SL=1");
    }
}

TEST_F(EZSetupTest, WriteSendsTheDriverTheRetriedTransferThePolarityAndTheTable) {
    // 2096 is 2048 + 32 + 16. The write adds 512 for encoder x4 and 2 for CCW, which makes 2610.
    device({"POL=2096"});  // limit, home and input polarity: the write keeps them
    auto w = loaded();
    w->MicrostepSelect->setCurrentText("1600");
    w->RunCurrentSelect[0]->setCurrentText("33");
    w->RunCurrentSelect[1]->setCurrentText("16.5");
    w->direction->setCurrentText("CCW");
    w->PCKenable->setCurrentText("ON");
    w->DIOENABLE->setCurrentText("OFF");
    w->Target[2]->setText("-50");
    // The driver does not confirm the first transfer.
    sim::Fault notYet = testsupport::MakeFault(sim::FaultKind::Garbage, "R4", 1);
    // The device answers R4 with 0, meaning not confirmed, instead of staying silent. That leads
    // to a second RW and R4, whereas no answer at all would end the write.
    notYet.text = "0";
    hv->faults().add(notYet);
    // Each RW opens its own progress window, so the retry needs a second handler.
    passTransfer(2000);
    passTransfer(2000);
    ui->expectMessage("Settings downloaded and stored to flash!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    // Entry 11 is 2 * 5 + 1, the target of move 2.
    auto table = moveFields("=0");
    table[11] = "MP21=-50";
    // DIO control and closed loop are switched off before the driver values go out. SLR=0.4
    // follows from the step value, 8 / 20. The polarity is read and written a second time after
    // the table, and STORE comes last so that flash receives the finished settings.
    EXPECT_THAT(sent(), ElementsAreArray(
                            concat(concat({"EDIO=0", "SL=0", "DRVMS=8", "DRVRC=1000", "DRVIC=500", "DRVIT=1",
                                           "DRVCK=0", "RW", "R4", "RW", "R4", "POL", "POL= 2610", "SL=1",
                                           "SLR=0.4", "SLT=5", "SLE=1000", "SLA=10", "EDIO=0"},
                                          table),
                                   {"POL", "POL= 2610", "STORE"})));
    // Compares what the driver took over, not what was sent: steps 8, running 1000, holding 500,
    // and 1 from DRVIT.
    EXPECT_EQ(hv->driverSettings(), (sim::HvDevice::DriverSettings{8, 1000, 500, 1}));
    EXPECT_EQ(hv->command("POL"), "2610");
}

TEST_F(EZSetupTest, ClockwiseWithoutClosedLoopClearsOnlyTheDirectionAndSendsNoRatio) {
    // 2306 is 2048 + 256 + 2. Clearing the direction and replacing encoder x2 (256) by x4 (512)
    // leaves 2048 + 512 = 2560.
    device({"POL=2306"});  // direction and encoder x2 set
    auto w = loaded();
    w->direction->setCurrentText("CW");
    w->PCKenable->setCurrentText("OFF");
    w->DIOENABLE->setCurrentText("ON");
    passTransfer();
    ui->expectMessage("Settings downloaded and stored to flash!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const auto commands = sent();
    // Entries 0 to 8 are the two switches, the five driver values, RW and R4. Entries 9 to 12 must
    // follow one another directly, so an SLR or other closed-loop setting between SL=0 and EDIO=1
    // would show.
    const Commands middle(commands.begin() + 9, commands.begin() + 13);
    EXPECT_THAT(middle, ElementsAreArray(Commands{"POL", "POL= 2560", "SL=0", "EDIO=1"}));
}

// Each polarity write works on the read just before it; the last one sets encoder x4 instead of x2
// and drops bits 14 and up. A reply that is no number ends the write there: nothing more, no STORE.
TEST_F(EZSetupTest, EachPolarityWriteWorksOnItsOwnRead) {
    // Both reads get the same reply, as if the first write had not taken effect. From 256 with CCW
    // the first write gives 512 + 2 = 514. The second starts from 256 again and leaves the
    // direction as read, so it gives 512. 16386 is 16384 + 2: the high bit goes, and with CW the
    // first write clears the 2 but the second keeps it.
    struct Case {
        const char* reply;  // to both "POL" queries
        const char* direction;
        Commands written;
    } cases[] = {
        {"256", "CCW", {"POL= 514", "POL= 512"}},
        {"16386", "CCW", {"POL= 514", "POL= 514"}},
        {"16386", "CW", {"POL= 512", "POL= 514"}},
        {"?", "CCW", {}},
        {"x1", "CCW", {}},
    };
    for (const auto& c : cases) {
        auto w = loaded();
        w->direction->setCurrentText(c.direction);
        // An empty list of writes marks the replies that are no number.
        const bool number = !c.written.empty();
        // A usable reply has to be replaced at both reads. An unusable one ends the write at the
        // first, so one replacement is enough and none is left over for the next round.
        hv->faults().add({sim::FaultKind::Garbage, "POL", number ? 2 : 1, 0, c.reply});
        passTransfer();
        ui->expectMessage(number ? "Settings downloaded and stored to flash!"
                                 : "The device answered \"" + std::string(c.reply) +
                                       "\" to \"POL\". Nothing more was written and nothing stored.");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        Commands polarity;
        // The blank after the equals sign belongs to the command text; the prefix picks the writes
        // and skips the plain POL queries.
        for (const auto& command : sent())
            if (command.rfind("POL= ", 0) == 0)
                polarity.push_back(command);
        EXPECT_EQ(polarity, c.written) << c.reply << " " << c.direction;
        // back() on an empty list is undefined, so the test stops here if nothing was sent.
        ASSERT_FALSE(sent().empty());
        EXPECT_EQ(sent().back(), number ? "STORE" : "POL") << c.reply;
        ui->verify();
    }
}

// Opening a file only fills the window; the write then sends the file's values.
TEST_F(EZSetupTest, AnOpenedFileReachesTheDeviceOnlyThroughTheWrite) {
    // Six lines of list texts, then five lines for each move: type, target, acceleration, high
    // speed, low speed.
    std::string file = "3200\r\n66\r\n9.9\r\nCCW\r\nOFF\r\nON\r\n 3 \r\n700\r\n10\r\n200\r\n20\r\n";
    for (int m = 1; m < moveTable::kMoves; ++m)
        file += " 0 \r\n0\r\n0\r\n0\r\n0\r\n";
    ASSERT_TRUE(platform::writeFileAtomic(path("in.ezp"), file));
    auto w = loaded();
    ui->answerOpen(path("in.ezp"));
    QTest::mouseClick(w->OpenParameters, Qt::LeftButton);
    // The window has just been loaded with an empty log, so opening the file has sent nothing.
    EXPECT_TRUE(sent().empty());

    passTransfer();
    ui->expectMessage("Settings downloaded and stored to flash!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const auto commands = sent();
    // The texts are turned back into driver values: 3200 / 200 = 16, 66 / 3.3 * 100 = 2000 and 9.9
    // / 3.3 * 100 = 300.
    EXPECT_THAT(Commands(commands.begin(), commands.begin() + 5),
                ElementsAreArray(Commands{"EDIO=0", "SL=0", "DRVMS=16", "DRVRC=2000", "DRVIC=300"}));
    // Order is not checked here, only that the commands are there. MP04=10 comes from the third
    // line of the move and MP02=200 from the fourth.
    EXPECT_THAT(commands, ::testing::IsSupersetOf(Commands{"POL= 514", "EDIO=1", "MP00=3", "MP01=700",
                                                           "MP02=200", "MP03=20", "MP04=10"}));
    EXPECT_EQ(hv->driverSettings(), (sim::HvDevice::DriverSettings{16, 2000, 300, 1}));
}

// A list left without entry is not read: the write names it and sends nothing.
TEST_F(EZSetupTest, AWriteWithAListNotReadIsRefused) {
    // Each entry picks one list of the window. The lambdas capture nothing, so they convert to
    // plain function pointers.
    struct Case {
        QComboBox* (*list)(EZSetup&);
        const char* name;
    } cases[] = {
        {[](EZSetup& w) { return w.MicrostepSelect; }, "Step Resolution (DRVMS)"},
        {[](EZSetup& w) { return w.RunCurrentSelect[0]; }, "Running Torque (DRVRC)"},
        {[](EZSetup& w) { return w.RunCurrentSelect[1]; }, "Holding Torque (DRVIC)"},
        {[](EZSetup& w) { return w.direction; }, "Plus Direction (POL)"},
        {[](EZSetup& w) { return w.PCKenable; }, "Closed-Loop (SL)"},
        {[](EZSetup& w) { return w.DIOENABLE; }, "DIO Control (EDIO)"},
    };
    for (const auto& c : cases) {
        auto w = loaded();
        // Clears a single list after a complete load, so the message can only be about that one.
        // No progress handler is queued, because the refusal comes before any transfer.
        c.list(*w)->setCurrentIndex(-1);
        ui->expectMessage(std::string(c.name) +
                          " could not be read from the device; read it again or set it before writing.");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        EXPECT_TRUE(sent().empty()) << c.name;
        ui->verify();
    }
}

// Unlike a reply of 0, silence is not retried. R4 stays the last command, so no restoring commands
// follow on the failed link.
TEST_F(EZSetupTest, AFailedExchangeEndsTheWriteLoop) {
    auto w = loaded();
    hv->faults().add(hvtest::silence("R4"));
    passTransfer();
    ui->expectMessage("No Reply to Command: R4");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(sent().back(), "R4");
}

// Cancelling after RR skips R2 and the driver values, but SL and EO are still put back. The basic
// window is never shown, so ReadingDriver is the only modal window, and the port ends up closed.
TEST_F(EZSetupTest, CancelDuringTheLoadClosesTheChooserAndRestores) {
    device({"SL=1"});
    ChooseSetup chooser{modVeltrunic::Link(hvLink)};
    chooser.show();
    cancelTransfer();
    QTest::mouseClick(chooser.Command1, Qt::LeftButton);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_THAT(sent(), ElementsAreArray(Commands{"EO", "SL", "SL=0", "EDIO", "RR", "SL=1", "EO=1"}));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(ui->modalWindows(), std::vector<std::string>{"ReadingDriver"});
}

// The commands are the same as over the serial port. The difference is that the link stays open,
// and the query at the end proves that it still works and that SL is back at 1.
TEST_F(EZSetupTest, OnUsbCancelClosesNothingButTheWindow) {
    openUsb();
    device({"SL=1"});
    cancelTransfer();
    EZSetup w{modVeltrunic::Link(hvLink)};
    EXPECT_TRUE(w.canceledAtLoad);
    EXPECT_THAT(frames(), ElementsAreArray(Commands{"EO", "SL", "SL=0", "EDIO", "RR", "SL=1", "EO=1"}));
    EXPECT_TRUE(hvLink.state.Open());
    std::string reply;
    // The result 1 means that the exchange succeeded.
    EXPECT_EQ(modVeltrunic::SendReceive(hvLink, "SL", reply), 1);
    EXPECT_EQ(reply, "1");
}

TEST_F(EZSetupTest, CancelDuringTheWriteClosesOnlyTheBasicWindow) {
    device({"EDIO=1"});
    ChooseSetup chooser{modVeltrunic::Link(hvLink)};
    chooser.show();
    // The three handlers are used in the order in which the windows open: progress of the load,
    // the basic window, progress of the write. Queuing them in another order would hand a window
    // to the wrong one.
    passTransfer();  // the load's read
    ui->onModal([this](QDialog& w) {
        // Removes the load's commands, so the log starts with the write.
        bus.log().clear();
        QTest::mouseClick(dynamic_cast<EZSetup&>(w).Command2, Qt::LeftButton);
    });
    cancelTransfer();
    QTest::mouseClick(chooser.Command1, Qt::LeftButton);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(ui->modalWindows(), (std::vector<std::string>{"ReadingDriver", "EZSetup", "ReadingDriver"}));
    const auto commands = sent();
    // The write had switched EDIO off, so the cancel has to turn it on again before EO. SL was off
    // from the start and is not restored.
    const Commands tail(commands.end() - 3, commands.end());
    EXPECT_THAT(tail, ElementsAreArray(Commands{"RW", "EDIO=1", "EO=1"}));  // no CLR
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(EZSetupTest, CloseSendsEnableAndClearOnEveryWayOut) {
    // The Close button and the title bar must behave alike: both commands once, in this order,
    // then the port is closed.
    for (bool titleBar : {false, true}) {
        auto w = loaded();
        if (titleBar)
            w->close();
        else
            QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(Commands{"EO=1", "CLR"}));
        EXPECT_FALSE(port.PortOpen());
    }
}

TEST_F(EZSetupTest, HelpLinesAreJoinedByLineFeedAndReturn) {
    auto w = loaded();
    // The order is line feed, then return, the reverse of the usual line end; the text has to
    // match it exactly.
    ui->expectMessage(
        "Set the steps per revolution.\n\rIf closed loop is enabled, the resolution is defaulted to "
        "4000 encoder counts/rev.");
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    ui->expectMessage("Set the rotational direction of the 'positive' direction.");
    QTest::mouseClick(w->Command9, Qt::LeftButton);
}

TEST_F(EZSetupTest, TheFileKeepsTheListTextsAndTheMovesByteForByte) {
    device({"EDIO=1", "POL=2", "MP00=2", "MP01=1000", "MP02=300", "MP03=30", "MP04=20"});
    hv->setDriverSettings({8, 1000, 500, 50});
    auto w = loaded();
    ui->answerSave(path("a.ezp"));
    ui->expectMessage("Save Parameters to file done!");
    QTest::mouseClick(w->SaveParameters, Qt::LeftButton);
    std::string expected = "1600\r\n33\r\n16.5\r\nCCW\r\nOFF\r\nON\r\n 2 \r\n1000\r\n20\r\n300\r\n30\r\n";
    for (int m = 1; m < moveTable::kMoves; ++m)
        expected += " 0 \r\n0\r\n0\r\n0\r\n0\r\n";
    EXPECT_EQ(platform::readFile(path("a.ezp")), expected);
    EXPECT_EQ(ui->saveDialogs().back().filter, "EZSetup Parameters (*.ezp)|*.ezp");

    // No progress handler is queued for the next window: with the link unusable its load stops
    // before the transfer.
    hvLink.state.ExchangeFailed();
    ui->expectMessage("Communication Error!");  // the load's read
    EZSetup fresh{modVeltrunic::Link(hvLink)};
    ui->answerOpen(path("a.ezp"));
    QTest::mouseClick(fresh.OpenParameters, Qt::LeftButton);
    EXPECT_EQ(text(fresh.RunCurrentSelect[1]), "16.5");
    EXPECT_EQ(text(fresh.direction), "CCW");
    EXPECT_EQ(text(fresh.Hspd[0]), "300");
    // Reading the text and writing it again must give the same bytes, blanks around the type
    // included.
    EXPECT_EQ(basicSetupFile::Format(basicSetupFile::Parse(expected).values.value()), expected);

    std::string damaged = expected;
    damaged.replace(damaged.find("33"), 2, "34");
    ASSERT_TRUE(platform::writeFileAtomic(path("bad.ezp"), damaged));
    ui->answerOpen(path("bad.ezp"));
    ui->expectMessage("Error in line 2 of " + path("bad.ezp") + "!");
    QTest::mouseClick(fresh.OpenParameters, Qt::LeftButton);
    EXPECT_EQ(text(fresh.RunCurrentSelect[0]), "33");                     // the file before stays shown
    EXPECT_EQ(basicSetupFile::Parse(expected.substr(0, 40)).badLine, 9);  // ends inside line 8
}

}  // namespace
