// nwconsole's program road against zrnsim over TCP on the loopback address: compile with the real
// progcompiler, then download, upload and erase with the real progloader on two ticks of the main
// window's timer, while the console's own link is closed and opened again around each job.
#include <gmock/gmock.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>

#include "common/controls/ProgramText.h"
#include "nwconsole/Form1.h"
#include "nwconsole/Form2.h"
#include "nwconsole/Netbridge.h"
#include "platform/Netbridge.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProgramFolder.h"

using programText::BoxText;
using programText::SetBoxText;

namespace {

// What a ZRN-NW compile accepts: its flow and variable statements (its opcode table is empty).
const std::string kProgram = "PRG 0\r\nIF V1 = 1\r\nV3 = ~V4\r\nENDIF\r\nDELAY=10\r\nEND\r\n";
const std::string kCompiled =
    "PS0\r\nVR1\r\nCV1\r\nJI3$2\r\nJR6\r\nCV0\r\nVR4\r\nVR3\r\nOX10\r\nEI0\r\nDD10\r\nXX\r\n\r\n";

class NwConsoleE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ready());
        const std::string where = sim.env("ZRN_TCP_NW");
        ASSERT_EQ(where.rfind("127.0.0.1:", 0), 0u) << where;
        port = where.substr(10);
        folder.linkBatchPrograms();
        start = std::make_unique<Form2>();
        start->txtIP->setText("127.0.0.1");
        start->txtPort->setText(QString::fromStdString(port));
        start->cmdCon_Click();
        main = start->mainWindow();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(start->net().state.Open());
    }
    void TearDown() override {
        if (start)  // SetUp may have ended before the start window was made
            delete start->mainWindow();
    }

    // A line of the device's store, read on a link of the test's own.
    std::string stored(int n) {
        const std::int32_t h =
            platform::fnNetbridgeOpen(static_cast<std::int16_t>(std::stoi(port)), "127.0.0.1");
        EXPECT_GT(h, 0);
        const std::string command = "SA" + std::to_string(n);
        std::array<unsigned char, platform::kNetBufferSize> out{}, in{};
        std::copy(command.begin(), command.end(), out.begin());
        platform::fnNetbridgeSendRecv(static_cast<std::uint32_t>(h), out.data(), in.data());
        platform::fnNetbridgeClose(static_cast<std::uint32_t>(h));
        return reinterpret_cast<const char*>(in.data());
    }
    std::string exeFile(const std::string& name) const {
        return platform::readFile(folder.exeFile(name)).value_or("<none>");
    }
    // Clicks a job button and lets the window run until its timer has carried the job out.
    void runJob(QPushButton* button, QTimer* timer) {
        button->click();
        ASSERT_TRUE(timer->isActive());
        ASSERT_TRUE(QTest::qWaitFor([timer] { return !timer->isActive(); }, 60000));
        EXPECT_TRUE(main->Timer1->isActive());
        EXPECT_FALSE(main->PausePolling);
    }

    testsupport::TempFolder dir;
    testsupport::SimProcess sim{dir.path(), {"--nw", "0"}};
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::string port;
    std::unique_ptr<Form2> start;
    Form1* main = nullptr;
};

TEST_F(NwConsoleE2e, CompileDownloadUploadAndEraseOverTcp) {
    SetBoxText(*main->OrgProgram, kProgram);
    ui->expectMessage("Done!");
    main->CompileAll->click();
    ASSERT_EQ(exeFile("CompileOut.txt"), kCompiled);
    EXPECT_EQ(main->CompiledTotal->text().toStdString(), "Total Lines:  12");

    ui->expectMessage("Done!");
    runJob(main->DownloadSAP, main->DownloadTimer);
    EXPECT_EQ(exeFile("progloader_setup.txt"), "LIN:7650\r\nCOM:ETHERNET\r\nPOR:" + port +
                                                   "\r\nIPA:127.0.0.1\r\nBAU:\r\nDEV:\r\nOPE:DOWNLOAD\r\n"
                                                   "FIL:CompileOut.txt\r\nMOD:ZRN-NW\r\n");
    EXPECT_EQ(exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
    EXPECT_EQ(stored(0), "PS0");
    EXPECT_EQ(stored(11), "XX");
    EXPECT_EQ(stored(12), "");

    SetBoxText(*main->OrgProgram, "OLD\r\n");
    ui->expectMessage("Done!");
    runJob(main->UploadSAP, main->UploadTimer);
    EXPECT_EQ(exeFile("UploadOut.txt"), kCompiled);  // ended by the empty reply, as on serial and USB
    std::string decompiled = exeFile("DecompileOut.prg");
    decompiled.erase(decompiled.find_last_not_of("\r\n") + 1).append("\r\n");  // its closing empty lines
    EXPECT_THAT(decompiled, ::testing::HasSubstr("V3=~V4"));
    EXPECT_EQ(BoxText(*main->OrgProgram), decompiled);

    ui->expectMessage("Done!");
    runJob(main->EraseCode, main->DownloadTimer);
    EXPECT_EQ(stored(0), "");
    EXPECT_EQ(stored(11), "");
    // The console polls on its reopened link.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->Stat->text() == "IDLE"; }, 5000));
}

// The text an upload gives back goes down and comes up again unchanged: no line added or lost.
TEST_F(NwConsoleE2e, ADownloadUploadRoundTripGivesBackTheSameText) {
    auto roundTrip = [this] {
        ui->expectMessage("Done!");
        main->CompileAll->click();
        ui->expectMessage("Done!");
        runJob(main->DownloadSAP, main->DownloadTimer);
        ui->expectMessage("Done!");
        runJob(main->UploadSAP, main->UploadTimer);
        return BoxText(*main->OrgProgram);
    };
    SetBoxText(*main->OrgProgram, kProgram);
    const std::string first = roundTrip();
    ASSERT_THAT(first, ::testing::HasSubstr("V3=~V4"));
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(roundTrip(), first) << "round " << round;
}

}  // namespace
