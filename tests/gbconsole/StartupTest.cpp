// The main window's start-up: identity, speeds, firmware gates, About and Close.
#include <gmock/gmock.h>

#include "gbconsole/GbStatus.h"
#include "tests/gbconsole/GbFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Startup = gbtest::Fixture;

// HSPD=2500 goes straight to the device before loading, so the 2500 in SetSpeed must come from the
// window's own HSPD query. The exact command list also fixes the start-up order: version and
// identity first, speeds and ACC after.
TEST_F(Startup, AGoodDeviceIsReadAndPolled) {
    auto d = gb();
    ASSERT_EQ(d->command("HSPD=2500"), "OK");
    setUsbDevices({d});
    auto& w = load();
    EXPECT_THAT(usbCommands(), ElementsAre("VER", "ID", "VER", "DN", "HSPD", "LSPD", "ACC", "VER"));
    EXPECT_EQ(w.ID->text(), "ZRN-GB-A-USB  ");
    EXPECT_EQ(w.Version->text(), "V316");
    EXPECT_EQ(w.SetSpeed->text(), "2500");
    EXPECT_EQ(w.FirmwareVersion, 316);
    EXPECT_TRUE(w.linkOpen());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.AuxPhase(), 1);
}

TEST_F(Startup, AWrongIdentityIsRefused) {
    auto d = gb();
    // This identity lacks the two trailing blanks that a good device's reply carries, so the text
    // differs from the accepted one only at its end. The count of 0 keeps the fault in force for
    // each ID query.
    d->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "ID", 0, "ZRN-GB-A-USB"));
    setUsbDevices({d});
    ui->expectMessage("Reply Error!");
    ui->expectMessage("Communication Error");
    auto& w = load();
    EXPECT_THAT(usbCommands(), ElementsAre("VER", "ID"));
    EXPECT_EQ(w.Version->text(), "");
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.linkOpen());
}

TEST_F(Startup, NoAnswerToTheFirstVersionQuery) {
    auto d = gb();
    // Only the first VER goes unanswered. A second one would get its reply, so the single VER in
    // the log shows that start-up gives up without a retry.
    d->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "VER", 1));
    setUsbDevices({d});
    ui->expectMessage("Communication Error");
    auto& w = load();
    EXPECT_THAT(usbCommands(), ElementsAre("VER"));
    EXPECT_EQ(w.Version->text(), "");
    EXPECT_FALSE(w.Timer1->isActive());
    // UsbHandle is read after loading, so it must still hold the number of the closed handle. The
    // one-element list also rules out a second close.
    EXPECT_EQ(usbCalls->closed, std::vector<platform::UsbHandleT>{state().UsbHandle});
}

// The gates do not all open in one direction as the firmware number rises: curSpeed is enabled at
// 107, disabled at 112 and enabled again at 300. Each case therefore lists its three results
// separately.
TEST_F(Startup, FirmwareGates) {
    struct Case {
        int firmware;
        bool buttons;   // HL-, HL+, L-, L+, X-Thread
        bool speedBox;  // curSpeed
        bool ps;        // "PS" in the fourth tick
    } cases[] = {{107, false, true, false}, {112, true, false, false}, {300, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        auto& w = polling(c.firmware);
        for (QWidget* b : std::initializer_list<QWidget*>{w.HLM, w.HLP, w.LM, w.LP, w.XThread})
            EXPECT_EQ(b->isEnabled(), c.buttons) << b->objectName().toStdString();
        EXPECT_EQ(w.curSpeed->isEnabled(), c.speedBox);
        // Setting the phase to 4 lets one tick reach the PS step without running the earlier
        // phases. Counting PS leaves the tick's other commands open.
        w.SetAuxPhase(4);
        auto sent = tick();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "PS"), c.ps ? 1 : 0);
        // The window goes before the next round builds its own; w refers to the old one and must
        // not be used past here.
        window.reset();
    }
}

TEST(AboutText, ListsWhatTheFirmwareLacks) {
    const std::string head = "GUI Version: V121\r\nFirmware Version: ";
    EXPECT_EQ(gbStatus::AboutText("V300"), head + "V300\r\n\r\n");
    EXPECT_EQ(gbStatus::AboutText("V116"), head + "V116\r\n\r\n");
    EXPECT_EQ(gbStatus::AboutText("V112"),
              head +
                  "V112\r\n\r\nThe following GUI features are not supported by this firmware:\r\n\r\n"
                  " - Standalone Error Polarity.\r\n - Home Correction Amount.\r\n");
    // Each line is searched for with its dash and line ending, so a longer or cut-off entry fails.
    // Order and further entries are not checked.
    const std::string all = gbStatus::AboutText("V107");
    for (const char* line :
         {" - Standalone multi-threading Capability.", " - HL+/- Commands.", " - GS command.",
          " - Enable Output Polarity.", " - Home Input Polarity.", " - Digital Output Polarity."})
        EXPECT_NE(all.find(std::string(line) + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(gbStatus::AboutText(""), head + "\r\n\r\n") << "no version: no list";
}

// "V1125" gives 112 because the fifth character is ignored, and "V 99" gives 99 despite the blank.
// Text with no digits in those places gives nullopt, not 0, so a missing version can't pass for a
// low one.
TEST(FirmwareNumber, CharactersTwoToFour) {
    EXPECT_EQ(gbStatus::FirmwareNumber("V316"), 316);
    EXPECT_EQ(gbStatus::FirmwareNumber("V1125"), 112);
    EXPECT_EQ(gbStatus::FirmwareNumber("V 99"), 99);
    EXPECT_EQ(gbStatus::FirmwareNumber(""), std::nullopt);
    EXPECT_EQ(gbStatus::FirmwareNumber("?VER"), std::nullopt);
    EXPECT_EQ(gbStatus::FirmwareNumber("V"), std::nullopt);
}

TEST_F(Startup, AboutAsksTheVersion) {
    auto& w = polling(112);
    // The expected text comes from the same function the wording test covers, so this checks just
    // that the button queries the version and shows the result.
    ui->expectMessage(gbStatus::AboutText("V112"));
    w.Command3->click();
    EXPECT_THAT(commandsSince(loadCommands), ElementsAre("VER"));
}

TEST_F(Startup, CloseAndTheTitleBarCloseTheHandleAndEndTheProgram) {
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar);
        auto& w = polling();
        const auto handle = state().UsbHandle;
        // Both rounds share the close log and the end counter. Clearing one and remembering the
        // other makes each round count only its own single close and single end.
        usbCalls->closed.clear();
        const int ends = programEnds;
        if (titleBar)
            w.close();
        else
            w.Close->click();
        EXPECT_EQ(usbCalls->closed, std::vector<platform::UsbHandleT>{handle});
        EXPECT_EQ(programEnds, ends + 1);
        EXPECT_FALSE(w.Timer1->isActive());
        window.reset();
    }
}

}  // namespace
