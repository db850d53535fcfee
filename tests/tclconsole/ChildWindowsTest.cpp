// The terminal, variables and program threads windows on a simulated ZRN-TC-L.
#include <gmock/gmock.h>

#include "common/TerminalWindow.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/MultiThread.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/VariableForm.h"
#include "tests/tclconsole/TclRig.h"

namespace {

using Strings = std::vector<std::string>;
using sim::FaultKind;
using tclrig::MakeFault;

struct Child : tclrig::Fixture {
    platform::SerialControl port;
    Child() {
        modTcl::state.LinkType = commLink::kLinkSerial;
        modTcl::state.SerialPort = &port;
        modTcl::state.LinkOpen = true;
        modTcl::state.DeviceAddress = "01";
        modTcl::state.SerialBaud = "9600";
        modTcl::state.SerialPortNumber = 1;
        TerminalForm::PreviousCommand.clear();
        modTcl::ConfigurePort();  // set up by the main window's load,
        modTcl::ClosePort();      // handed over closed
        clearLog();
    }
    int count(int ms) const { return static_cast<int>(std::count(waits.begin(), waits.end(), ms)); }
};

TEST_F(Child, TerminalAddressRule) {
    struct Case {
        const char* text;
        const char* address;
    } cases[] = {{"1", "01"}, {"01", "01"}, {"001", "01"}, {"0", "00"}, {"123", "123"}, {"7.5", "08"}};
    for (const Case& c : cases)
        EXPECT_EQ(TerminalForm::MakeAddress(c.text), c.address) << c.text;
    EXPECT_THROW(TerminalForm::MakeAddress(""), std::invalid_argument);
    EXPECT_THROW(TerminalForm::MakeAddress("40000"), std::overflow_error);
}

TEST_F(Child, TerminalTranscript) {
    TerminalForm w;
    w.Form_Load();
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(w.DeviceID->text(), "01");
    tcl->setReplyPrefix(true);
    w.SendText->setText("DN");
    w.SendText_KeyDown(Qt::Key_Return);
    w.DeviceID->setText("0");
    w.SendText->setText("GSX");
    w.SendText_KeyDown(Qt::Key_Return);
    w.DeviceID->setText("9");
    w.SendText->setText("PX");
    w.SendText_KeyDown(Qt::Key_Return);
    EXPECT_EQ(terminalWindow::PadText(*w.Pad),
              ">@01DN\r\n<#01TCQ01\r\n>@00GSX\r\n<BROADCAST SENT!\r\n>@09PX\r\n<NO REPLY!\r\n");
    EXPECT_EQ(frames(), (Strings{"@01DN\r", "@00GSX\r", "@09PX\r"}));
    EXPECT_EQ(count(500), 1);
    EXPECT_EQ(modTcl::state.DeviceAddress, "01");  // the terminal's address is its own
    w.DeviceID->setText("x");
    w.SendText->setText("PX");
    ui->expectMessage(::testing::StartsWith("Communication Error! "));
    w.SendText_KeyDown(Qt::Key_Return);
    w.Close->click();
    EXPECT_FALSE(portOpen());
}

TEST_F(Child, TerminalRecallAcrossOpeningsAndUnlinked) {
    {
        TerminalForm w;
        w.Form_Load();
        w.SendText->setText("VER");
        w.SendText_KeyDown(Qt::Key_Return);
        w.reject();  // Escape: the port goes back too
        EXPECT_FALSE(portOpen());
    }
    modTcl::state.LinkOpen = false;
    TerminalForm w;
    ui->expectMessage("Communication port not open!");
    w.Form_Load();
    w.SendText_KeyDown(Qt::Key_F1);
    EXPECT_EQ(w.SendText->text(), "VER");
    w.SendText_KeyDown(Qt::Key_Return);
    EXPECT_EQ(terminalWindow::PadText(*w.Pad), ">@01VER\r\n<Com Port Error\r\n");
    EXPECT_EQ(frames(), (Strings{"@01VER\r"}));
}

TEST_F(Child, VariablesCycleAndWrap) {
    tcl->command("V99=-5");
    VariableForm w;
    w.Form_Load();
    w.Timer1->stop();
    for (int i = 0; i < 101; ++i)
        w.Timer1_Timer();
    const Strings f = frames();
    ASSERT_EQ(f.size(), 101u);
    EXPECT_EQ(f[0], "@01V 0\r");
    EXPECT_EQ(f[99], "@01V 99\r");
    EXPECT_EQ(f[100], "@01V 0\r");
    EXPECT_EQ(w.V0[99]->text(), "-5");
    EXPECT_TRUE(waits.empty() || *std::max_element(waits.begin(), waits.end()) == 1);
}

TEST_F(Child, VariablesAskAgainOnDollarAndMarkTheLinkBeforeTheMessage) {
    VariableForm w;
    w.Form_Load();
    w.Timer1->stop();
    tcl->faults().add(MakeFault(FaultKind::Garbage, "V 0", "$01P5", 1));
    w.Timer1_Timer();
    EXPECT_EQ(frames(), (Strings{"@01V 0\r", "@01V 0\r"}));
    EXPECT_EQ(w.V0[0]->text(), "0");
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Silence, "V 1", {}, 1));
    bool unlinkedFirst = false;
    ui->expectMessage(::testing::Truly([&](const std::string& text) {
        unlinkedFirst = !modTcl::state.LinkOpen;
        w.Timer1_Timer();  // a tick while the message is open does nothing
        return text == "No Reply to Command: V 1";
    }));
    w.Timer1_Timer();
    EXPECT_TRUE(unlinkedFirst);
    EXPECT_EQ(w.V0[1]->text(), "0");
    EXPECT_EQ(frames(), (Strings{"@01V 1\r"}));
    w.Timer1_Timer();  // unlinked: nothing sent, the box emptied
    EXPECT_EQ(w.V0[2]->text(), "");
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(Child, VariablesCommandLineReadsAndDropsTheReply) {
    VariableForm w;
    w.Form_Load();
    w.Timer1->stop();
    w.SendText->setText("V5=100");
    w.SendText_KeyDown(Qt::Key_Return);
    EXPECT_EQ(frames(), (Strings{"@01V5=100\r"}));
    EXPECT_EQ(tcl->variable(5), 100);
    w.show();
    w.close();  // the title bar
    EXPECT_FALSE(portOpen());
}

TEST_F(Child, ThreadsPollAndButtons) {
    MultiThread w;
    w.Form_Load();
    w.Timer1->stop();
    EXPECT_TRUE(portOpen());
    EXPECT_TRUE(w.ProgSel0->isChecked());
    w.Timer1_Timer();
    EXPECT_EQ(frames(), (Strings{"@01SASTAT 0\r", "@01SPC 0\r", "@01SASTAT 1\r", "@01SPC 1\r"}));
    EXPECT_EQ(w.ProgStatus[0]->text(), "Idle");
    clearLog();
    w.ProgSel1->setChecked(true);
    w.PauseProg->click();
    EXPECT_EQ(frames(), (Strings{"@01SR1=2\r"}));
    EXPECT_EQ(waits.front(), 500);
    clearLog();
    w.ProgSel0->setChecked(true);
    w.StopProg->click();
    EXPECT_EQ(commands(), (Strings{"SR0=0", "ABORT"}));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SASTAT 1", "4", 1));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SASTAT 0", "3", 1));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SPC 1", "#01xy", 1));
    w.Timer1_Timer();
    EXPECT_EQ(w.ProgStatus[0]->text(), "Idle");  // 3 leaves it
    EXPECT_EQ(w.ProgStatus[1]->text(), "Errored");
    EXPECT_EQ(w.ProgIndex[1]->text(), "xy");
    w.Command1->click();
    EXPECT_FALSE(portOpen());
}

TEST_F(Child, MainWindowOpensThreadsOnlyFrom332) {
    modTcl::state.LinkOpen = false;
    modTcl::state.SerialPort = nullptr;
    for (auto [firmware, opens] : {std::pair{331, false}, {332, true}}) {
        tcl->setFirmware(firmware);
        MainControlForm main;
        main.Form_Load();
        main.Timer1->stop();
        bool opened = false;
        if (opens) {
            ui->onModal([&](QDialog& d) {
                opened = d.objectName() == "MultiThread" && portOpen();
                d.show();
                d.close();  // the title bar
            });
        }
        main.Command23->click();
        EXPECT_EQ(opened, opens) << firmware;
        EXPECT_TRUE(portOpen());
    }
}

}  // namespace
