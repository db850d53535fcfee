// tcsconsole's main window against zrnsim as a process, through the real progcompiler and progloader:
// compile, download, upload and erase reach the ZRN-TC-S's program store.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "common/controls/ProgramText.h"
#include "platform/TextFile.h"
#include "tcsconsole/MainControlForm.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

class TcsConsoleE2e : public ::testing::Test {
  protected:
    void SetUp() override { folder.linkBatchPrograms(); }
    void TearDown() override { ::unsetenv("ZRN_COM1"); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
};

TEST_F(TcsConsoleE2e, CompileDownloadUploadAndErase) {
    testsupport::SimProcess sim(folder.path(),
                                {"--no-pace", "--tcs", "07:19200:COM1", "--firmware", "07:322"});
    ASSERT_TRUE(sim.serving());
    sim.exportEnv();
    MainControlForm main;
    main.ComAddress = "07";
    main.Baudrate = "19200";
    main.ComPortNumber = 1;
    main.Form_Load();
    ASSERT_EQ(main.ComStatusDisplay->text(), "Communication OK");
    main.Timer1->stop();  // the poll's frames would only blur the log

    const std::string program = "V1=5\r\nDELAY=100\r\nV2=V1+1\r\nEND\r\n";
    programText::SetBoxText(*main.OrgProgram, program);
    ui->expectMessage("Done!");
    main.CompileAll_Click();
    EXPECT_EQ(main.CompiledLines->text().toStdString(),
              "Lines:  " + std::to_string(main.CountCompiledLines()));
    ASSERT_GT(main.CountCompiledLines(), 0);

    ui->expectMessage("Done!");
    main.DownloadSAP_Click();
    EXPECT_EQ(platform::readFile(folder.exeFile("DownloadOut.txt")).value_or(""), "DOWNLOAD SUCCESS!\r\n");
    const auto log = sim.framesIn();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "@07SA0=" +
                            platform::splitLinesCR(*platform::readFile(folder.exeFile("CompileOut.txt")))[0] +
                            "<CR>"),
              log.end());
    EXPECT_TRUE(main.MSComm1.PortOpen());

    programText::SetBoxText(*main.OrgProgram, "");
    ui->expectMessage("Done!");
    main.UploadSAP_Click();
    // A download and upload give back the same text, no line added.
    EXPECT_EQ(programText::BoxText(*main.OrgProgram), program);

    ui->expectMessage("Done!");
    main.clearSpace_Click();
    programText::SetBoxText(*main.OrgProgram, "KEPT\r\n");
    ui->expectMessage("FAILED DECOMPILE\r\nNothing to decompile!\r\n");  // the store is empty now
    main.UploadSAP_Click();
    EXPECT_EQ(programText::BoxText(*main.OrgProgram), "KEPT\r\n");
    EXPECT_EQ(main.ComStatusDisplay->text(), "Communication OK");
    EXPECT_TRUE(main.MSComm1.PortOpen());
}

}  // namespace
