// The whole program road of the console against zrnsim: compile with the real progcompiler, download,
// upload and erase with the real progloader, which reaches the simulated device on its own link.
#include <gmock/gmock.h>

#include <cstdlib>

#include "common/controls/ProgramText.h"
#include "common/link/UsbDevices.h"
#include "common/core/JobFiles.h"
#include "hvconsole/ProgramEditForm.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProgramFolder.h"

using programText::BoxText;
using programText::SetBoxText;

namespace {

const std::string kProgram = "PRG 0\r\nIF V1 = 1\r\nV3 = ~V4\r\nENDIF\r\nEND\r\n";
const std::string kCompiled =
    "PS0\r\nVR1\r\nCV1\r\nJI3$2\r\nJR6\r\nCV0\r\nVR4\r\nVR3\r\nOX10\r\nEI0\r\nXX\r\n\r\n";

// One ZRN-HV served by zrnsim on COM1 and on USB; the console and the batch programs find it
// through the environment lines zrnsim prints.
class ProgramRoad : public ::testing::TestWithParam<int> {
  protected:
    // Further zrnsim options (faults).
    virtual std::vector<std::string> simOptions() const { return {}; }
    void SetUp() override {
        std::vector<std::string> options{"--dir", dir.path(), "--hv", "01:115200:COM1", "--hv-usb", "01"};
        for (const std::string& o : simOptions())
            options.push_back(o);
        sim = std::make_unique<testsupport::SimProcess>(options);
        ASSERT_TRUE(sim->ready());
        for (const char* name : {"ZRN_COM1", "ZRN_USB_DIR"})
            ::setenv(name, sim->env(name).c_str(), 1);
        folder.linkBatchPrograms();
        state = {};
        modVeltrunic::SetLinkType(hvLink, GetParam());
        state.SerialPortNumber = 1;
        state.SerialBaud = "115200";
        state.DeviceAddress = "01";
        if (state.LinkType() == commLink::kLinkUsb) {
            ASSERT_TRUE(usbDevices::OpenDevice(0, state));
            state.Linked();
        }
        main = std::make_unique<frmMain>(hvLink);
        main->Form_Load();
        ASSERT_TRUE(state.Open());
    }
    void TearDown() override {
        main.reset();
        state = {};
        for (const char* name : {"ZRN_COM1", "ZRN_USB_DIR"})
            ::unsetenv(name);
    }

    // What the device's program store holds at line n: asked on the console's own link over RS-485;
    // over USB (where an empty reply is a failed exchange) on the device's RS-485 side.
    std::string stored(int n) {
        const std::string command = "SA" + std::to_string(n);
        std::string reply;
        if (state.LinkType() != commLink::kLinkUsb) {
            EXPECT_GE(modVeltrunic::SendReceive(hvLink, command, reply), 0);
            return reply;
        }
        platform::SerialControl probe;
        probe.InputLen = 1;
        probe.setSettings("115200,N,8,1");
        probe.setCommPort(1);
        probe.setPortOpen(true);
        probe.Output("@01" + command + "\r");
        for (int waits = 0; waits < 2000;) {
            const std::string c = probe.Input();
            if (c == "\r")
                return reply;
            if (c.empty()) {
                platform::Sleep(1);
                ++waits;
            }
            reply += c;
        }
        ADD_FAILURE() << "no reply to " << command;
        return reply;
    }
    std::string exeFile(const std::string& name) const {
        return platform::readFile(folder.exeFile(name)).value_or("<none>");
    }

    testsupport::TempFolder dir;
    std::unique_ptr<testsupport::SimProcess> sim;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    modVeltrunic::MainLink hvLink;  // the console's link, as main owns it
    commLink::LinkState& state = hvLink.state;
    std::unique_ptr<frmMain> main;
};

TEST_P(ProgramRoad, CompileDownloadUploadAndErase) {
    SetBoxText(*main->OrgProgram, kProgram);
    // Each job shows "Done!" and nothing else.
    ui->expectMessage("Done!");
    main->CompileAll->click();
    EXPECT_EQ(main->CompiledTotal->text().toStdString(), "Total Lines: 11");
    ASSERT_EQ(exeFile("CompileOut.txt"), kCompiled);
    const std::vector<std::string> compiled = compileDecompile::InputLines(kCompiled);

    ui->expectMessage("Done!");
    main->DownloadSAP->click();
    EXPECT_EQ(exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    for (std::size_t n = 0; n + 1 < compiled.size(); ++n)
        EXPECT_EQ(stored(static_cast<int>(n)), compiled[n]) << n;
    EXPECT_EQ(stored(static_cast<int>(compiled.size()) - 1), "");

    SetBoxText(*main->OrgProgram, "OLD\r\n");
    ui->expectMessage("Done!");
    main->UploadSAP->click();
    EXPECT_EQ(exeFile("UploadOut.txt"), kCompiled);  // the device's lines, up to the first empty one
    std::string decompiled = exeFile("DecompileOut.prg");
    decompiled.erase(decompiled.find_last_not_of("\r\n") + 1).append("\r\n");  // its closing empty lines
    EXPECT_THAT(decompiled, ::testing::HasSubstr("V3=~V4"));
    EXPECT_EQ(BoxText(*main->OrgProgram), decompiled);

    // The same upload from the program editor fills the editor, and Close hands it to the main window.
    std::string inEditor;
    ui->expectMessage("Done!").onModal([&](QDialog& w) {
        auto& editor = dynamic_cast<ProgramEditForm&>(w);
        SetBoxText(*editor.OrgProgram, "OLD\r\n");
        editor.UploadSAP->click();
        inEditor = BoxText(*editor.OrgProgram);
        editor.Close->click();
    });
    main->Command25->click();
    EXPECT_EQ(inEditor, decompiled);
    EXPECT_EQ(BoxText(*main->OrgProgram), decompiled);

    ui->expectMessage("Done!");
    main->Command24->click();
    EXPECT_EQ(exeFile("progloader_setup.txt"),
              std::string("LIN:1785\r\nCOM:") + (state.LinkType() == commLink::kLinkUsb ? "USB" : "SERIAL") +
                  "\r\nDEV:01\r\nPOR:1\r\nBAU:115200\r\nOPE:CLEAR\r\nFIL:CompileOut.txt\r\nMOD:ZRN-HV\r\n");
    for (std::size_t n = 0; n < compiled.size(); ++n)
        EXPECT_EQ(stored(static_cast<int>(n)), "") << n;
    EXPECT_TRUE(state.Open());
    EXPECT_FALSE(main->PausePolling);
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramRoad, ::testing::Values(commLink::kLinkSerial, commLink::kLinkUsb),
                         [](const auto& info) {
                             return info.param == commLink::kLinkUsb ? "Usb" : "Serial";
                         });

}  // namespace

// A device that refuses every program line: the download and the upload say so, and the console
// keeps the user's text.
class RefusingDevice : public ProgramRoad {
  protected:
    std::vector<std::string> simOptions() const override { return {"--fault", "01:error:SA*"}; }
};

TEST_P(RefusingDevice, UploadKeepsTheTextAndDownloadFails) {
    SetBoxText(*main->OrgProgram, kProgram);
    ui->expectMessage("Done!");
    main->CompileAll->click();

    ui->expectMessage("DOWNLOAD FAILED!\r\nError Reply to Command: SA0=PS0 Reply: ?SA0=PS0\r\n");
    main->DownloadSAP->click();

    SetBoxText(*main->OrgProgram, "PRG 0\r\nUNSAVED\r\nEND\r\n");
    ui->expectMessage("UPLOAD FAILED!\r\nError Reply to Command: SA0 Reply: ?SA0\r\n");
    main->UploadSAP->click();
    EXPECT_EQ(BoxText(*main->OrgProgram), "PRG 0\r\nUNSAVED\r\nEND\r\n");
    EXPECT_EQ(exeFile("DecompileOut.prg"), "<none>");
    EXPECT_TRUE(state.Open());
}

INSTANTIATE_TEST_SUITE_P(Links, RefusingDevice, ::testing::Values(commLink::kLinkSerial, commLink::kLinkUsb),
                         [](const auto& info) {
                             return info.param == commLink::kLinkUsb ? "Usb" : "Serial";
                         });
