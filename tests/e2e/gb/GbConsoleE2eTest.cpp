// gbconsole's window in this process against zrnsim as a process over USB, with the real progcompiler
// and progloader: two ZRN-GB attached behind a ZRN-HV, the second chosen, a stale handle on record.
#include <gmock/gmock.h>

#include <cstdlib>

#include "common/windows/ProgramEnd.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/frmSelect.h"
#include "gbconsole/modVeltrunic.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the window in the test process, with the settings it needs made global in SetUp and undone
// in TearDown, so one test leaves no hook, USB backend or ZRN_USB_DIR to the next.
class GbConsoleE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.linkBatchPrograms();
        programEnd::setEndProgramHook([] {});
    }
    void TearDown() override {
        // The window goes first, while the USB backend and the end hook it ran with are still in
        // place.
        window.reset();
        ::unsetenv("ZRN_USB_DIR");
        platform::setUsbBackend(nullptr);
        programEnd::setEndProgramHook({});
    }
    std::string exeFile(const std::string& name) const {
        return platform::readFile(folder.exeFile(name)).value_or("<none>");
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::unique_ptr<MainControlForm> window;
};

TEST_F(GbConsoleE2e, CompileDownloadUploadAndEraseOnTheSecondDevice) {
    testsupport::SimProcess sim(folder.path(), {"--hv-usb", "03", "--gb-usb", "01", "--gb-usb", "02",
                                                "--fault", "02:usb-open-fail::1"});
    ASSERT_TRUE(sim.ready());
    // Must come before the window loads, as this process and the programs it starts find the
    // simulated devices through these variables.
    sim.exportEnv();
    // Device 2 starts with the stale handle 4242; the line "1,7" belongs to the other device and
    // has to survive unchanged.
    ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile("USBHandle.ini"), "2,4242\r\n1,7\r\n"));

    window = std::make_unique<MainControlForm>();
    // Registered before Form_Load because the dialog is answered while that call is running. A
    // failed ASSERT in here leaves only the lambda, not the test.
    ui->onModal([](QDialog& d) {
        auto& select = dynamic_cast<frmSelect&>(d);
        ASSERT_EQ(select.DeviceList->count(), 2);
        EXPECT_EQ(select.DeviceList->item(1)->text(), "ZRN-GB GBQ02 , Index=2");
        // Rows count from 0, so row 1 is the entry with Index=2.
        select.DeviceList->setCurrentRow(1);
        select.cmdOK->click();
    });
    window->Form_Load();
    ASSERT_TRUE(window->linkOpen());
    EXPECT_EQ(window->Link().link().UsbDeviceIndex, 2);
    EXPECT_EQ(exeFile("USBHandle.ini"),
              "2," + std::to_string(window->Link().link().UsbHandle) + "\r\n1,7\r\n")
        << "the stale handle's line replaced after the second open";
    window->Timer1_Timer();

    window->OrgProgram->setPlainText("HSPD=1000\nHOMEX+\nEND\n");
    ui->expectMessage("Done!");
    window->CompileAll->click();
    // The newline after END does not count as a fourth line.
    EXPECT_EQ(window->CompiledTotal->text(), "Lines:  3");

    ui->expectMessage("Done!");
    window->DownloadSAP->click();
    ui->verify();
    EXPECT_EQ(exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_THAT(sim.framesIn(), Contains("SA0=&84$1000"));
    EXPECT_THAT(exeFile("progloader_setup.txt"), HasSubstr("DEV:02\r\n"));

    // Emptied so that the text compared below can only have come from the upload.
    window->OrgProgram->clear();
    ui->expectMessage("Done!");
    window->UploadSAP->click();
    ui->verify();
    EXPECT_EQ(window->OrgProgram->toPlainText().toStdString(), "HSPD=1000\nHOMEX+\nEND\n")
        << "the downloaded text back, no line added";

    ui->expectMessage("Done!");
    window->Command7->click();
    ui->verify();
    EXPECT_THAT(sim.framesIn(), Contains(StartsWith("SA0=")));

    // The reopened handle polls the chosen device.
    ASSERT_TRUE(window->linkOpen());
    window->Timer1_Timer();
    std::string name;
    // The reply lands in name, and GBQ02 is the name the list showed for the chosen row.
    window->Link().SendReceive("DN", name);
    EXPECT_EQ(name, "GBQ02");
}

}  // namespace
