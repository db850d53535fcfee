// tclconsole's program tools against zrnsim as a process over a pseudo-terminal, through the real
// progcompiler and progloader: compile, download into the device's store, upload and decompile, erase.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include "common/ProgramText.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/modTcl.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ::testing::HasSubstr;

class TclConsoleE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.linkBatchPrograms();
        modTcl::state = {};
        modTcl::state.DeviceAddress = "01";
        modTcl::state.SerialBaud = "9600";
        modTcl::state.SerialPortNumber = 1;
    }
    void TearDown() override {
        modTcl::state = {};
        ::unsetenv("ZRN_COM1");
    }
    size_t framesWith(const testsupport::SimProcess& sim, const std::string& text) const {
        const auto frames = sim.framesIn();
        return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [&](const std::string& f) {
            return f.find(text) != std::string::npos;
        }));
    }
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
};

TEST_F(TclConsoleE2e, CompileDownloadUploadErase) {
    testsupport::SimProcess sim(folder.path(), {"--tcl", "01:9600:COM1"});
    ASSERT_TRUE(sim.ready());
    sim.exportEnv();
    MainControlForm main;
    main.Form_Load();
    main.Timer1->stop();
    ASSERT_EQ(main.ComStatusDisplay->text(), "Successful");

    programText::SetBoxText(*main.OrgProgram, "HSPD=1000\r\nSTOP\r\nABORT\r\nEND\r\n");
    ui->expectMessage("Done!");
    main.CompileAll->click();
    EXPECT_EQ(main.CompiledTotal->text(), "4");

    ui->expectMessage("Done!");
    main.DownloadSAP->click();
    EXPECT_EQ(framesWith(sim, "@01SA0=&84$1000"), 1u);
    EXPECT_EQ(framesWith(sim, "@01SA84="), 1u);  // the page filled to its end

    programText::SetBoxText(*main.OrgProgram, "");
    ui->expectMessage("Done!");
    main.UploadSAP->click();
    EXPECT_THAT(programText::BoxText(*main.OrgProgram), HasSubstr("HSPD=1000"));
    EXPECT_THAT(programText::BoxText(*main.OrgProgram), HasSubstr("ABORT"));

    ui->expectMessage("Done!");
    main.clearSpace->click();
    EXPECT_EQ(framesWith(sim, "@01SA1274="), 1u);  // every page of the store cleared
    // The console has its port back and talks to the device again.
    EXPECT_EQ(main.SendReceive("ID"), "Torqwell-TC");
}

}  // namespace
