// Terminal, variables, thread and setup windows, and the loader jobs on two ticks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

#include "common/core/CommandText.h"
#include "common/jobs/compileDecompile.h"
#include "nwconsole/MultiThread.h"
#include "nwconsole/ProgramEditForm.h"
#include "nwconsole/Setup.h"
#include "nwconsole/TerminalForm.h"
#include "nwconsole/VariableForm.h"
#include "common/core/SettingOrigin.h"
#include "platform/Netbridge.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "tests/nwconsole/Rig.h"
#include "tests/support/ChildPollFaults.h"
#include "tests/support/FileLines.h"
#include "tests/support/SetupFaults.h"

namespace {

using Strings = std::vector<std::string>;

class NwTerminal : public nwtest::Rig {};
class NwVariables : public nwtest::Rig {};
class NwThreads : public nwtest::Rig {};
class NwJobs : public nwtest::Rig {};
class NwSetup : public nwtest::Rig {
  protected:
    // The Setup button; the action runs inside the window.
    void openSetup(Form1* main, const std::function<void(::Setup&)>& action) {
        ui->onModal([&](QDialog& w) { action(static_cast<::Setup&>(w)); });
        main->SetupButton_Click();
    }
};
class NwSetupByFirmware : public NwSetup, public ::testing::WithParamInterface<int> {};

// A driver Read: "R2" and then the settings.
void ReadDriver(::Setup& s) {
    s.Command1_Click();
    s.Timer1_Timer();
    s.Timer1_Timer();
}

TEST_F(NwTerminal, TranscriptAndF1AcrossOpenings) {
    Form1* main = connect();
    TerminalForm::PreviousCommand.clear();
    ui->onModal([&](QDialog& w) {
        auto& t = static_cast<TerminalForm&>(w);
        EXPECT_EQ(t.DeviceID->text(), "192.168.1.50");
        EXPECT_TRUE(main->PausePolling);
        t.SendText->setText("VER");
        t.SendText_KeyPress(13);
        t.SendText->setText("FOO");
        t.SendText_KeyPress(13);
        EXPECT_EQ(t.Pad->toPlainText(), ">VER\n<V220\n>FOO\n<?FOO\n");
    });
    main->ManualTerminal_Click();
    EXPECT_FALSE(main->PausePolling);
    ui->onModal([&](QDialog& w) {
        auto& t = static_cast<TerminalForm&>(w);
        EXPECT_EQ(t.Pad->toPlainText(), "");
        t.SendText_KeyPress(112);
        EXPECT_EQ(t.SendText->text(), "FOO");
        t.SendText->clear();
        clearLogs();
        t.SendText_KeyPress(13);  // an empty line sends nothing and clears the recall
        EXPECT_TRUE(commands().empty());
        t.SendText_KeyPress(112);
        EXPECT_EQ(t.SendText->text(), "");
    });
    main->ManualTerminal_Click();
}

TEST_F(NwVariables, OneVariablePerTickWrappingAfterV100AndCloseAfter100ms) {
    Form1* main = connect();
    nw->command("V12=34");
    ui->onModal([&](QDialog& w) {
        auto& v = static_cast<VariableForm&>(w);
        clearLogs();
        for (int i = 0; i < 101; ++i)
            v.Timer1_Timer();
        const Strings sent = commands();
        ASSERT_EQ(sent.size(), 101u);
        EXPECT_EQ(sent[0], "V 1");
        EXPECT_EQ(sent[11], "V 12");
        EXPECT_EQ(sent[99], "V 100");
        EXPECT_EQ(sent[100], "V 1");
        EXPECT_EQ(v.V0[11]->text(), "34");
        // The command line: Enter sends, F1 brings the line back, an empty line sends nothing.
        v.CommandText_KeyPress(112);
        EXPECT_EQ(v.CommandText->text(), "");
        v.CommandText->setText("V5=9");
        v.CommandText_KeyPress(13);
        EXPECT_EQ(commands().back(), "V5=9");
        EXPECT_EQ(v.CommandText->text(), "");
        v.CommandText_KeyPress(112);
        EXPECT_EQ(v.CommandText->text(), "V5=9");
        v.CommandText->clear();
        clearLogs();
        v.CommandText_KeyPress(13);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(v.CommandText->objectName(), "SendText");
        v.Close_Click();
        EXPECT_FALSE(v.Timer1->isActive());
        EXPECT_EQ(v.Timer2->interval(), 100);
        v.Timer2_Timer();
    });
    main->Command4_Click();
}

// One query answered with a fault while the others answer; Close unloads the window 100 ms later.
class NwChildPoll : public nwtest::Rig, public ::testing::WithParamInterface<testsupport::ChildPollFault> {};

TEST_P(NwChildPoll, VariablesThroughOneFaultyQuery) {
    connect();
    VariableForm v(start->net().Link());
    v.Timer1->stop();
    auto window = testsupport::VariablesWindow(v, 100);
    window.close = [&v] {
        v.Close->click();
        v.Timer2_Timer();
    };
    auto device = testsupport::VariablesDevice(nw, 1, 100, [this] { return commands(); });
    device.faulty = "V 5";
    device.faultyBox = 4;
    testsupport::RunOneFaultyQuery(*ui, GetParam(), window, device);
}

TEST_P(NwChildPoll, ThreadsThroughOneFaultyQuery) {
    connect();
    MultiThread t(start->net().Link());
    auto window = testsupport::ThreadsWindow(t);
    t.Timer1->stop();
    window.close = [&t] {
        t.Command1->click();
        t.Timer2_Timer();
    };
    auto device = testsupport::ThreadsDevice(nw, [this] { return commands(); });
    device.faulty = "SPC0";
    testsupport::RunOneFaultyQuery(*ui, GetParam(), window, device);
}

INSTANTIATE_TEST_SUITE_P(Faults, NwChildPoll, ::testing::ValuesIn(testsupport::kChildPollFaults),
                         testsupport::ChildPollFaultName);

TEST_F(NwThreads, ThreadCommandsAndTheFirmwareGate) {
    nw->setFirmware(219);
    Form1* main = connect();
    main->Command29_Click();  // 219: no window (a window would fail the scripted dialogs)
    EXPECT_TRUE(ui->modalWindows().empty());
    start->net().state.FirmwareVersion = 220;
    ui->onModal([&](QDialog& w) {
        auto& t = static_cast<MultiThread&>(w);
        clearLogs();
        t.StopProg_Click();
        t.ProgSel1->setChecked(true);
        t.RunProg_Click();
        t.Timer1_Timer();
        // Stop stops the thread alone; a tick reads both counters, then both states.
        EXPECT_EQ(commands(), (Strings{"SR0=0", "SR1=1", "SPC0", "SPC1", "SASTAT0", "SASTAT1"}));
        EXPECT_EQ(t.ProgStatus[1]->text(), "Errored");  // nothing in the store to run
    });
    main->Command29_Click();
}

TEST_P(NwSetupByFirmware, LoadQueriesByFirmwareWithoutAMessage) {
    const int firmware = GetParam();
    {
        nw->setFirmware(firmware);
        nw->command("POL=1024");
        nw->command("SLOAD=2");
        Form1* main = connect();
        clearLogs();
        openSetup(main, [&](::Setup& s) {
            Strings expected = {"SR0=0", "SR1=0", "ABORT", "SLOAD", "SL", "SLT",
                                "SLE",   "SLA",   "SLR",   "IP",    "POL"};
            if (firmware >= 220)
                expected.insert(expected.end(),
                                {"TOC", "EDEC", "EOBOOT", "DOBOOT", "RZ", "IERR", "LCA", "HCA"});
            EXPECT_EQ(commands(), expected);
            EXPECT_EQ(s.RZ->isEnabled(), firmware >= 220);
            EXPECT_TRUE(s.PolHigh[5]->isChecked());
            EXPECT_TRUE(s.EncoderX1->isChecked());
            EXPECT_FALSE(s.RunOnBoot->isChecked());
            EXPECT_TRUE(s.RunOnBoot2->isChecked());
            EXPECT_TRUE(main->PausePolling);
            // What the firmware lacks was never read: Down leaves it out instead of sending a default.
            clearLogs();
            ui->expectMessage("Settings downloaded!");
            s.DownloadPar_Click();
            Strings sent = commands();
            for (std::string& c : sent)
                c = c.substr(0, c.find('='));
            Strings words = {"SLOAD", "SL", "SLT", "SLE", "SLA", "SLR", "IP", "POL"};
            if (firmware >= 220)
                words.insert(words.end(), {"TOC", "DOBOOT", "EOBOOT", "EDEC", "RZ", "IERR", "LCA", "HCA"});
            EXPECT_EQ(sent, words);
        });
        EXPECT_FALSE(main->PausePolling);
    }
}
INSTANTIATE_TEST_SUITE_P(Firmware, NwSetupByFirmware, ::testing::Values(219, 220));

TEST_F(NwSetup, DownloadNeedsAValidAddressStoreAsksAndSaveOpenRoundTrip) {
    Form1* main = connect();
    openSetup(main, [&](::Setup& s) {
        s.IPAddr->setText("");
        clearLogs();
        ui->expectMessage(
            "IP Address could not be read from the device; read it again or set it before downloading.");
        s.DownloadPar_Click();
        EXPECT_TRUE(commands().empty());
        s.IPAddr->setText("192.168.1.60");
        s.PolHigh[5]->setChecked(true);
        s.EncoderX2->setChecked(true);
        ui->expectMessage("Settings downloaded!");
        s.DownloadPar_Click();
        EXPECT_EQ(commands().size(), 16u);
        EXPECT_EQ(commands()[7], "POL=1280");
        clearLogs();
        ui->expectQuestion("Are you sure you want to save parameters to flash?", false);
        s.StoreToFlash_Click();
        EXPECT_TRUE(commands().empty());
        ui->expectQuestion("Are you sure you want to save parameters to flash?", true);
        ui->expectMessage("Store to Flash done!");
        s.StoreToFlash_Click();
        EXPECT_EQ(commands(), Strings{"STORE"});

        const std::string file = folder.path() + "/setup.par";
        ui->expectMessage("Driver Read Successful!");
        ReadDriver(s);
        s.PosicheckEnable->setChecked(true);
        s.MicrostepSelect->setCurrentText("256");
        ui->answerSave(file);
        ui->expectMessage("Save Parameters to file done!");
        s.SaveParameters_Click();
        const std::string bytes = platform::readFile(file).value_or("");
        EXPECT_EQ(bytes.substr(0, 11), "2560\r\n 1 \r\n");
        const nwSetup::SetupValues saved = s.Values();
        s.SetValues(nwSetup::SetupValues{});
        ui->answerOpen(file);
        s.OpenParameters_Click();
        EXPECT_EQ(s.Values(), saved);
        // A bad line changes nothing.
        std::string bad = bytes;
        bad.replace(bad.find("256\r\n"), 3, "999");
        ASSERT_TRUE(platform::writeFileAtomic(file, bad));
        s.SetValues(nwSetup::SetupValues{});
        ui->answerOpen(file);
        ui->expectMessage("Bad parameter file: line 7. Nothing was changed.");
        s.OpenParameters_Click();
        EXPECT_EQ(s.Values(), nwSetup::SetupValues{});
        // An empty file and an oversized one are refused: they are said and change nothing.
        for (const auto& refused : testsupport::RefusedParameterFiles(folder.path())) {
            ui->answerOpen(refused.path).expectMessage(refused.message);
            s.OpenParameters_Click();
            EXPECT_EQ(s.Values(), nwSetup::SetupValues{});
        }
    });
}

TEST_F(NwSetup, DriverReadAndWriteByStatus) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        s.PosicheckEnable->setChecked(true);
        clearLogs();
        waits.clear();
        ui->expectMessage("Posicheck has been disabled to allow motor driver communication.");
        s.Command1_Click();
        EXPECT_EQ(commands(), (Strings{"SL=0", "RR"}));
        EXPECT_EQ(waits, (std::vector<int>{5, 5, 3000}));
        // The 3 s wait gave the controller the time it needs: the first "R2" tells success.
        s.Timer1_Timer();
        EXPECT_EQ(commands().back(), "R2");
        clearLogs();
        ui->expectMessage("Driver Read Successful!");
        s.Timer1_Timer();
        EXPECT_EQ(commands(),
                  (Strings{"DRVMS", "DRVRC", "DRVIC", "DRVIT", "DRVFD", "DRVDP", "DRVCK", "DRVTP"}));
        EXPECT_EQ(s.MicrostepSelect->currentText(), "256");
        EXPECT_EQ(s.temperature->text(), "31");
        EXPECT_FALSE(s.Timer1->isActive());

        // Failing driver: status 2.
        nw->setDriverMode(sim::NwDevice::DriverMode::Failing);
        s.Command2_Click();
        s.Timer2_Timer();
        s.Timer2_Timer();
        s.Timer2_Timer();
        ui->expectMessage("Driver Communication Error!");
        s.Timer2_Timer();
        EXPECT_FALSE(s.Timer2->isActive());

        // A driver that never finishes: asked on every tick, then the failure after 10 s.
        nw->setDriverMode(sim::NwDevice::DriverMode::Stuck);
        s.Command1_Click();
        clearLogs();
        for (int i = 0; i < 5; ++i)
            s.Timer1_Timer();
        EXPECT_EQ(commands(), Strings(5, "R2"));
        platform::Sleep(::Setup::kDriverStatusMs);
        ui->expectMessage("Driver Communication Error!");
        s.Timer1_Timer();
        s.Timer1_Timer();  // one final message only
    });
}

// A driver query that goes unanswered ends the read: no success is shown, and what it and the queries
// after it would have filled shows as not read.
TEST_F(NwSetup, AnUnansweredDriverQueryEndsTheReadWithoutSuccess) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        s.Command1_Click();
        s.Timer1_Timer();
        ui->verify();
        s.MicrostepSelect->setCurrentText("256");
        s.IdleTimeSelect->setCurrentIndex(0);
        s.temperature->setText("99");
        nw->faults().add({sim::FaultKind::Silence, "DRVIC", 1, 0, ""});
        clearLogs();
        ui->expectMessage("Comm Error! No resposne to command: DRVIC.");
        s.Timer1_Timer();
        ui->verify();
        EXPECT_EQ(commands(), (Strings{"DRVMS", "DRVRC", "DRVIC"}));
        EXPECT_EQ(s.MicrostepSelect->currentText(), "256") << "read before the failure";
        EXPECT_EQ(s.IdleCurrentSelect->currentIndex(), -1);
        EXPECT_EQ(s.IdleTimeSelect->currentIndex(), -1);
        EXPECT_EQ(s.temperature->text(), "");
        EXPECT_FALSE(s.Timer1->isActive());
    });
}

// A start of the driver read that is not answered ends the read there: no transfer is waited for and
// no success is shown; the next Read goes through.
TEST_F(NwSetup, AnUnansweredDriverReadStartShowsNoSuccess) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        for (auto [kind, command] : {std::pair{sim::FaultKind::EmptyReply, "RR"}, std::pair{sim::FaultKind::Silence, "RR"},
                                     std::pair{sim::FaultKind::EmptyReply, "SL=0"}}) {
            SCOPED_TRACE(command);
            nw->faults().add({kind, command, 1, 0, ""});
            clearLogs();
            ui->expectMessage(std::string("Comm Error! No resposne to command: ") + command + ".");
            s.Command1_Click();
            for (int i = 0; i < 3; ++i)
                s.Timer1_Timer();
            ui->verify();
            EXPECT_EQ(commands().back(), command);
            EXPECT_FALSE(s.Timer1->isActive());
            // Read again, the device answering: the read goes through (and the next loss is shown).
            s.Command1_Click();
            s.Timer1_Timer();
            ui->expectMessage("Driver Read Successful!");
            s.Timer1_Timer();
            ui->verify();
        }
    });
}

// A driver setting whose reply is refused, junk or missing shows no entry (not the one before), the
// read does not say it succeeded, and Write sends nothing until it is read or chosen; with every reply
// of its form the driver gets back what it held.
TEST_F(NwSetup, AnUnreadDriverSettingIsNotChosenAndWriteSendsNothing) {
    using sim::FaultKind;
    struct Case {
        const char* query;
        FaultKind kind;
        const char* text;
        const char* label;
        QComboBox* ::Setup::*list;
    } cases[] = {
        {"DRVMS", FaultKind::ErrorReply, "", "uStep", &::Setup::MicrostepSelect},
        {"DRVMS", FaultKind::Garbage, "25\x016", "uStep", &::Setup::MicrostepSelect},
        {"DRVMS", FaultKind::EmptyReply, "", "uStep", &::Setup::MicrostepSelect},
        {"DRVRC", FaultKind::ErrorReply, "", "Run Curr", &::Setup::RunCurrentSelect},
        {"DRVRC", FaultKind::Garbage, "2000mA", "Run Curr", &::Setup::RunCurrentSelect},
        {"DRVRC", FaultKind::EmptyReply, "", "Run Curr", &::Setup::RunCurrentSelect},
        {"DRVIC", FaultKind::ErrorReply, "", "Idle Curr", &::Setup::IdleCurrentSelect},
        {"DRVIC", FaultKind::Garbage, "\x81", "Idle Curr", &::Setup::IdleCurrentSelect},
        {"DRVIC", FaultKind::EmptyReply, "", "Idle Curr", &::Setup::IdleCurrentSelect},
        {"DRVIT", FaultKind::ErrorReply, "", "Idle Time", &::Setup::IdleTimeSelect},
        {"DRVIT", FaultKind::Garbage, "150", "Idle Time", &::Setup::IdleTimeSelect},
        {"DRVIT", FaultKind::EmptyReply, "", "Idle Time", &::Setup::IdleTimeSelect},
        {"DRVDP", FaultKind::ErrorReply, "", "Dir", &::Setup::DIRECT},
        {"DRVDP", FaultKind::Garbage, "1?", "Dir", &::Setup::DIRECT},
        {"DRVDP", FaultKind::EmptyReply, "", "Dir", &::Setup::DIRECT},
    };
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        // Before any read the lists choose nothing, and Write sends nothing.
        for (QComboBox* list :
             {s.MicrostepSelect, s.RunCurrentSelect, s.IdleCurrentSelect, s.IdleTimeSelect, s.DIRECT})
            EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        clearLogs();
        ui->expectMessage(::testing::HasSubstr("could not be read"));
        s.Command2_Click();
        ui->verify();
        EXPECT_EQ(commands(), Strings{});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.query) + " " + std::to_string(static_cast<int>(c.kind)));
            ui->expectMessage("Driver Read Successful!");
            ReadDriver(s);
            ui->verify();
            ASSERT_NE((s.*c.list)->currentIndex(), -1);
            nw->faults().add({c.kind, c.query, 1, 0, c.text});
            if (c.kind == FaultKind::EmptyReply)
                ui->expectMessage("Comm Error! No resposne to command: " + std::string(c.query) + ".");
            else
                ui->expectMessage(::testing::AllOf(::testing::HasSubstr(c.label),
                                                   ::testing::HasSubstr("could not be read")));
            ReadDriver(s);
            ui->verify();
            EXPECT_EQ((s.*c.list)->currentIndex(), -1);
            clearLogs();
            ui->expectMessage(
                ::testing::AllOf(::testing::HasSubstr(c.label), ::testing::HasSubstr("could not be read")));
            s.Command2_Click();
            ui->verify();
            EXPECT_EQ(commands(), Strings{});
            EXPECT_FALSE(s.Timer2->isActive());
        }
        // The clock and the temperature show no error reply.
        for (const char* query : {"DRVCK", "DRVTP"})
            nw->faults().add({FaultKind::ErrorReply, query, 1, 0, ""});
        ui->expectMessage(::testing::AllOf(::testing::HasSubstr("Clk"), ::testing::HasSubstr("Temp")));
        ReadDriver(s);
        ui->verify();
        EXPECT_EQ(s.ck->text(), "");
        EXPECT_EQ(s.temperature->text(), "");
        // A round trip: the driver gets back what it held.
        ui->expectMessage("Driver Read Successful!");
        ReadDriver(s);
        ui->verify();
        nw->setDriver({8, 1000, 300, 5, 0});
        clearLogs();
        s.Command2_Click();
        EXPECT_EQ(commands(), (Strings{"DRVMS=256", "DRVRC=2000", "DRVIC=700", "DRVIT=20", "DRVDP=1",
                                       "DRVCK=0", "SL=0"}));
        ui->expectMessage("Driver Write Successful!");
        for (int i = 0; i < 4; ++i)
            s.Timer2_Timer();
        ui->verify();
        EXPECT_EQ(nw->driver(), (sim::NwDevice::Driver{256, 2000, 700, 20, 1}));
    });
}

TEST_F(NwJobs, DownloadRunsOnTwoTicksWithTheLinkClosedAndPollingResumesEvenWhenTheLoaderFails) {
    Form1* main = connect();
    std::string jobFile;
    std::vector<std::string> eventsAtStart;
    bool loaderWritesResult = true;
    compileDecompile::setProgramStarter([&](const std::string& path) {
        jobFile = platform::readFile(folder.exeFile("progloader_setup.txt")).value_or("");
        eventsAtStart = events();
        if (loaderWritesResult)
            platform::writeFileAtomic(folder.exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
        return path.ends_with("progloader");
    });
    platform::writeFileAtomic(folder.exeFile("CompileOut.txt"), "A1B2C3\r\n\r\n");
    net()->clearEvents();
    clearLogs();
    main->DownloadSAP_Click();
    EXPECT_EQ(commands(), (Strings{"SR0=0", "SR1=0", "ABORT"}));
    main->UploadSAP_Click();  // before the first job's second tick: ignored
    EXPECT_FALSE(main->UploadTimer->isActive());
    main->DownloadTimer_Timer();
    EXPECT_FALSE(main->Timer1->isActive());
    ui->expectMessage("Done!");
    main->DownloadTimer_Timer();
    EXPECT_EQ(jobFile,
              "LIN:7650\r\nCOM:ETHERNET\r\nPOR:5001\r\nIPA:127.0.0.1\r\nBAU:\r\nDEV:\r\nOPE:DOWNLOAD\r\n"
              "FIL:CompileOut.txt\r\nMOD:ZRN-NW\r\n");
    EXPECT_EQ(eventsAtStart, Strings{"close 1"});
    EXPECT_EQ(events().back(), "open 127.0.0.1:5001 -> 2");
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_FALSE(main->PausePolling);

    // A loader that leaves no result is a failure; the link and polling come back all the same.
    loaderWritesResult = false;
    main->EraseCode_Click();
    EXPECT_TRUE(main->PausePolling);
    main->DownloadTimer_Timer();
    ui->expectMessage(::testing::HasSubstr("DownloadOut.txt"));
    main->DownloadTimer_Timer();
    EXPECT_NE(jobFile.find("POR:5001\r\nIPA:127.0.0.1\r\nDEV:\r\nBAU:\r\nOPE:CLEAR\r\n"), std::string::npos);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_FALSE(main->PausePolling);
    EXPECT_EQ(events().back(), "open 127.0.0.1:5001 -> 3");
    compileDecompile::setProgramStarter({});
}

// A setting the upload could not read, or whose reply is not of its field's form, stays unread (a
// text box empty) with those after it, and Down refuses it by name, sending nothing.
// A lost reply leaves that setting and those after it not read; a reply not of its form only that one,
// and the upload goes on. Down names them and sends nothing.
TEST_F(NwSetup, AnUnreadSettingIsNeverWrittenBack) {
    struct Case {
        const char* name;
        sim::Fault fault;
        std::string uploadMessage;
        std::string downMessage;
    };
    // The setting and those after it, in one message.
    const std::string maxAttempt =
        "Max Attempt, Ratio, IP Address, Polarity, Time-out Counter, DO Boot, EO Boot, Enable Decel and 4 "
        "more "
        "could not be read from the device; read them again or set them before downloading.";
    const std::string maxAttemptAlone =
        "Max Attempt could not be read from the device; read it again or set it before downloading.";
    const Case cases[] = {
        {"silence",
         {sim::FaultKind::Silence, "SLA", 1, 0, ""},
         "Comm Error! No resposne to command: SLA.",
         maxAttempt},
        {"empty",
         {sim::FaultKind::EmptyReply, "SLA", 1, 0, ""},
         "Comm Error! No resposne to command: SLA.",
         maxAttempt},
        {"error",
         {sim::FaultKind::ErrorReply, "SLA", 1, 0, ""},
         "Max Attempt could not be read from the device.",
         maxAttemptAlone},
        {"garbage",
         {sim::FaultKind::Garbage, "SLA", 1, 0, "\x81x7#"},
         "Max Attempt could not be read from the device.",
         maxAttemptAlone},
        {"check box",
         {sim::FaultKind::ErrorReply, "RZ", 1, 0, ""},
         "RZ could not be read from the device.",
         "RZ could not be read from the device; read it again or set it before downloading."},
    };
    Form1* main = connect();
    openSetup(main, [&](::Setup& s) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui->expectMessage("Settings uploaded!");
            s.UploadPar_Click();
            nw->faults().add(c.fault);
            const bool lost = c.downMessage == maxAttempt;
            ui->expectMessage(c.uploadMessage);
            s.UploadPar_Click();
            if (std::string(c.fault.command) == "SLA") {
                EXPECT_EQ(s.PosicheckErrorRange->text(), "1000") << "read before the failure";
                EXPECT_EQ(s.PosicheckMaxAttempt->text(), "");
                EXPECT_EQ(s.PosicheckRatio->text().isEmpty(), lost);
                EXPECT_EQ(s.IPAddr->text().isEmpty(), lost);
                s.IPAddr->setText("192.168.1.50");
            }
            clearLogs();
            ui->expectMessage(c.downMessage);
            s.DownloadPar_Click();
            EXPECT_EQ(commands(), Strings{});
        }
        // Set by the user, the box holds the user's value: nothing is left unread.
        s.RZ->click();
        clearLogs();
        ui->expectMessage("Settings downloaded!");
        s.DownloadPar_Click();
        EXPECT_EQ(commands().size(), 16u);
    });
}

TEST_F(NwSetup, ABoxThatHoldsNoNumberSendsNothing) {
    Form1* main = connect();
    openSetup(main, [&](::Setup& s) {
        for (auto [box, field, text] : {std::tuple{s.LCA, "LCA", "100@09J+"}, {s.DOBOOT, "DO Boot", "3\r\nSTORE"},
                                        {s.PosicheckTolRange, "Tol Range", ""}}) {
            const QString before = box->text();
            box->setText(text);
            clearLogs();
            // An emptied box holds no value at all.
            ui->expectMessage(*text ? commandText::FieldRefused(field, text, INT32_MIN, INT32_MAX)
                                    : std::string(field) +
                                          " could not be read from the device; read it again or set "
                                          "it before downloading.");
            s.DownloadPar_Click();
            EXPECT_EQ(commands(), Strings{}) << field;
            box->setText(before);
        }
        s.LCA->setText(" 7 ");
        ui->expectMessage("Settings downloaded!");
        s.DownloadPar_Click();
        EXPECT_EQ(commands()[14], "LCA=7");
    });
}

TEST_F(NwSetup, ARefusedSettingOrAFailedQueryEndsTheStepWithoutItsSuccessMessage) {
    Form1* main = connect();
    openSetup(main, [&](::Setup& s) {
        s.IPAddr->setText("192.168.1.60");
        nw->faults().add(sim::parseFault("error:SLA=*:1"));
        clearLogs();
        ui->expectMessage("Device refused SLA=10 (?SLA=10)!");
        s.DownloadPar_Click();
        EXPECT_EQ(commands(), (Strings{"SLOAD=0", "SL=0", "SLT=5", "SLE=1000", "SLA=10"}));
        nw->faults().add(sim::parseFault("empty:SLE:1"));
        clearLogs();
        ui->expectMessage("Comm Error! No resposne to command: SLE.");
        s.UploadPar_Click();
        EXPECT_EQ(commands(), (Strings{"SLOAD", "SL", "SLT", "SLE"}));
        // A refused driver setting writes nothing into the driver.
        ui->expectMessage("Driver Read Successful!");
        ReadDriver(s);
        nw->faults().add(sim::parseFault("error:DRVIC=*:1"));
        clearLogs();
        ui->expectMessage("Device refused DRVIC=500 (?DRVIC=500)!");
        s.Command2_Click();
        EXPECT_EQ(commands(), (Strings{"DRVMS=8", "DRVRC=1000", "DRVIC=500"}));
        EXPECT_FALSE(s.Timer2->isActive());
        // Read and Write are never under way together: the click is told so.
        s.Command2_Click();
        clearLogs();
        ui->expectMessage(::Setup::kTransferUnderWay);
        s.Command1_Click();
        EXPECT_TRUE(commands().empty());
    });
}

TEST_F(NwJobs, JobsAimAtTheCheckedLinkAndAReopenThatFailsIsSaidOnce) {
    Form1* main = connect();
    std::string jobFile;
    compileDecompile::setProgramStarter([&](const std::string&) {
        jobFile = platform::readFile(folder.exeFile("progloader_setup.txt")).value_or("");
        platform::writeFileAtomic(folder.exeFile("DownloadOut.txt"), "DOWNLOAD SUCCESS!\r\n");
        return true;
    });
    net()->clearEvents();
    // "Ethernet" again with another port while linked: the same window, the same link.
    EXPECT_EQ(connect("127.0.0.1", "5009"), main);
    EXPECT_TRUE(events().empty());
    main->EraseCode_Click();
    main->DownloadTimer_Timer();
    ui->expectMessage("Done!");
    main->DownloadTimer_Timer();
    EXPECT_NE(jobFile.find("POR:5001\r\nIPA:127.0.0.1\r\n"), std::string::npos) << jobFile;
    EXPECT_EQ(events(), (Strings{"close 1", "open 127.0.0.1:5001 -> 2"}));
    EXPECT_TRUE(start->net().state.Open());
    // The device gone after a job that went well: the reopen's failure is said, once.
    net()->clearEvents();
    main->EraseCode_Click();
    main->DownloadTimer_Timer();
    net()->setRefusing(true);
    ui->expectMessage("Done!");
    ui->expectMessage("Error opening socket! (TCP/IP 127.0.0.1:5001)");
    main->DownloadTimer_Timer();
    EXPECT_FALSE(start->net().state.Open());
    EXPECT_EQ(events(), (Strings{"close 2", "open 127.0.0.1:5001 -> -1"}));
    // The poll waits calmly for the device: nothing more is tried within the second, nor said.
    net()->clearEvents();
    main->Timer1_Timer();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(main->Timer1->interval(), pollRound::kCalmTickMs);
    compileDecompile::setProgramStarter({});
}

// The device gone during an erase: a result that names the lost socket is the loss's one message; a
// Cancel, or a result that names no link, leaves it to the take-back, which names the socket. Either way
// the link is marked lost (closed, unusable) and nothing more is said while the window ticks.
TEST_F(NwJobs, AnEraseWithTheDeviceGoneSaysTheLossOnce) {
    const struct {
        const char* reason;
        bool saysSocket;  // the take-back's failure is said
    } rows[] = {
        {"Cancelled by the user, at Command: SA7=", true},
        {"Controller can only support up to 7650 lines of compiled code.", true},
        {"TCP/IP connection lost during the transfer, at Command: SA7=", false},
        {"Could not open TCP/IP socket!", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        net()->setRefusing(false);
        Form1* main = connect();
        ASSERT_NE(main, nullptr);
        const std::string result = std::string("DOWNLOAD FAILED!\r\n") + row.reason + "\r\n";
        compileDecompile::setProgramStarter([&](const std::string&) {
            net()->setRefusing(true);  // the device goes while the loader has it
            platform::writeFileAtomic(folder.exeFile("DownloadOut.txt"), result);
            return true;
        });
        main->EraseCode_Click();
        main->DownloadTimer_Timer();
        ui->expectMessage(result);
        if (row.saysSocket)
            ui->expectMessage("Error opening socket! (TCP/IP 127.0.0.1:5001)");
        main->DownloadTimer_Timer();
        ui->verify();
        EXPECT_TRUE(start->net().LinkLost());
        EXPECT_FALSE(start->net().state.Open());
        for (int tick = 0; tick < 5; ++tick)
            main->Timer1_Timer();
        ui->verify();  // nothing more said
        compileDecompile::setProgramStarter({});
        delete start->mainWindow();
    }
}

// A download the compile result refuses sends nothing to the device, from either window.
TEST_F(NwJobs, ARefusedDownloadSendsNothingAndSaysSo) {
    Form1* main = connect();
    struct Case {
        const char* name;
        std::optional<std::string> compiled;
        std::string message;
    };
    const Case cases[] = {
        {"no compile", std::nullopt, "Nothing was downloaded."},
        {"failed compile", "COMPILE FAILED!\r\nLine: 3\r\n",
         "COMPILE FAILED!\r\nLine: 3\r\nNothing was downloaded."},
    };
    compileDecompile::setProgramStarter([](const std::string&) {
        ADD_FAILURE() << "the loader ran";
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(folder.exeFile("CompileOut.txt").c_str());
        if (c.compiled)
            platform::writeFileAtomic(folder.exeFile("CompileOut.txt"), *c.compiled);
        clearLogs();
        ui->expectMessage(::testing::EndsWith(c.message));
        main->DownloadSAP_Click();
        ui->expectMessage(::testing::EndsWith(c.message));
        main->EditorDownload_Click();
        EXPECT_EQ(commands(), Strings{});
        EXPECT_FALSE(main->DownloadTimer->isActive());
        EXPECT_FALSE(main->PausePolling);
    }
    compileDecompile::setProgramStarter({});
}

}  // namespace

namespace {

class NwWindows : public nwtest::Rig {};

// Escape never closes a main window; in a child window it does what the window's Close does, and an
// editor whose text would be lost asks first.
TEST_F(NwWindows, EscapeKeepsMainWindowsAndClosesChildWindowsAsTheirClose) {
    Form1* main = connect();
    struct Row {
        const char* window;
        QWidget* widget;
    };
    start->show();
    for (const Row& r : {Row{"start window", start.get()}, Row{"main window", main}}) {
        ASSERT_TRUE(r.widget->isVisible()) << r.window;
        QTest::keyClick(r.widget, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(r.widget->isVisible()) << r.window;
    }
    ASSERT_EQ(start->mainWindow(), main);
    bool shown = false;
    ui->onModal([&](QDialog& w) {
        shown = w.isVisible();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible()) << "setup";
    });
    main->SetupButton_Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(main->PausePolling);

    main->OrgProgram->setPlainText("PRG 0");
    struct Editor {
        const char* name;
        const char* edit;  // a line added to the editor's text; nullptr: left as it came
        std::optional<bool> answer;
        bool closes;
    };
    for (const Editor& e : {Editor{"unchanged", nullptr, std::nullopt, true},
                            Editor{"changed, kept open", "X100", false, false},
                            Editor{"changed, discarded", "X100", true, true}}) {
        SCOPED_TRACE(e.name);
        if (e.answer)
            ui->expectQuestion("The program text has changes that were not saved. Discard them?", *e.answer);
        ui->onModal([&](QDialog& w) {
            auto& editor = static_cast<ProgramEditForm&>(w);
            if (e.edit)
                editor.OrgProgram->appendPlainText(QString::fromLatin1(e.edit));
            QTest::keyClick(editor.OrgProgram, Qt::Key_Escape);
            EXPECT_EQ(w.isVisible(), !e.closes);
            if (w.isVisible()) {
                editor.OrgProgram->setPlainText(main->OrgProgram->toPlainText());
                editor.Command8_Click();
            }
            EXPECT_FALSE(w.isVisible());
        });
        main->OpenProgEdit_Click();
        EXPECT_EQ(main->OrgProgram->toPlainText(), "PRG 0");
        ui->verify();
    }
}

// The line count shown is that of the last compile: a failed compile leaves none.
TEST_F(NwJobs, TheLineCountFollowsTheLastCompile) {
    Form1* main = connect();
    std::string result;
    compileDecompile::setProgramStarter([&](const std::string&) {
        platform::writeFileAtomic(folder.exeFile("CompileOut.txt"), result);
        return true;
    });
    main->OrgProgram->setPlainText("PRG 0\nEND");
    result = "PS0\r\nXX\r\n\r\n";
    ui->expectMessage("Done!");
    main->CompileAll_Click();
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines:  2");
    result = "COMPILE FAILED!\r\nLine: 2\r\n";
    ui->expectMessage(::testing::HasSubstr("COMPILE FAILED!"));
    main->CompileAll_Click();
    EXPECT_EQ(main->CompiledTotal->text(), "Total Lines: ");
    compileDecompile::setProgramStarter({});
}

// A parameter file is read only when it is a regular file: a named pipe must not block the window.
TEST_F(NwSetup, AParameterFileThatIsNoRegularFileIsNotRead) {
    Form1* main = connect();
    const std::string pipe = folder.path() + "/pipe.par";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    openSetup(main, [&](::Setup& s) {
        const nwSetup::SetupValues before = s.Values();
        ui->answerOpen(pipe);
        ui->expectMessage("File " + pipe + " does not exist!");
        s.OpenParameters_Click();
        EXPECT_EQ(s.Values(), before);
    });
}

// Closing the main window loses its program text: a text not kept asks first, from Close, the title
// bar and the start window's Exit alike.
TEST_F(NwWindows, AProgramTextNotKeptIsNotLostUnasked) {
    QPointer<Form1> main = connect();
    const std::string question = "The program text has changes that were not saved. Discard them?";
    main->OrgProgram->insertPlainText("PRG 0");  // typed
    ui->expectQuestion(question, false);
    main->Command8_Click();
    ui->expectQuestion(question, false);
    main->close();
    ui->expectQuestion(question, false);
    start->Command1_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(main);
    EXPECT_TRUE(start->net().state.Open());
    // Saved, it closes without a question.
    const std::string file = folder.path() + "/kept.prg";
    ui->answerSave(file);
    ui->expectMessage("Save Done!");
    main->SaveProg->click();
    main->Command8_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
    EXPECT_FALSE(start->net().state.Open());
}

}  // namespace

namespace {

std::string Unanswered(const std::string& command) {
    return "Comm Error! No resposne to command: " + command + ".";
}
::testing::Matcher<const std::string&> FaultMessage(const testsupport::ReplyFault& f, const std::string& command) {
    if (f.losesLink)
        return ::testing::Eq(Unanswered(command));
    return testsupport::NamesRefusal(command, testsupport::FaultReply(f, command));
}

// Each write of Down, the Store button's STORE, and each write of the driver Write with the transfer's
// start, answered with "?", junk, nothing or not at all: the run stops there, named, with nothing after
// it and no success text.
TEST_F(NwSetup, DownStoreAndTheDriverWriteStopAtAReplyThatIsNoAcknowledgement) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        // Each click says its own failure, also after an earlier one was said.
        const auto fresh = [&] {
            nw->faults().clear();
            clearLogs();
        };
        // Each command of `run` in turn answered with each fault: the click sends `run` up to it.
        const auto stopsAt = [&](const Strings& run, const std::function<void()>& click) {
            for (const std::string& command : run) {
                for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
                    SCOPED_TRACE(command + " " + std::to_string(static_cast<int>(f.kind)));
                    fresh();
                    nw->faults().add(testsupport::FaultAt(f, command));
                    ui->expectMessage(FaultMessage(f, command));
                    click();
                    ui->verify();
                    EXPECT_FALSE(s.Timer1->isActive() || s.Timer2->isActive());
                    EXPECT_EQ(commands(), testsupport::SentThrough(run, command));
                }
            }
        };
        fresh();
        ui->expectMessage("Settings downloaded!");
        s.DownloadPar_Click();
        stopsAt(commands(), [&] { s.DownloadPar_Click(); });
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE("STORE " + std::to_string(static_cast<int>(f.kind)));
            fresh();
            nw->faults().add(testsupport::FaultAt(f, "STORE"));
            ui->expectQuestion("Are you sure you want to save parameters to flash?", true)
                .expectMessage(FaultMessage(f, "STORE"));
            s.StoreToFlash_Click();
            ui->verify();
            EXPECT_EQ(commands(), Strings{"STORE"});
        }
        // The driver write: its settings and "SL=0" at the click, "RW" on the first tick.
        ui->expectMessage("Driver Read Successful!");
        ReadDriver(s);
        ui->verify();
        stopsAt({"DRVMS=256", "DRVRC=2000", "DRVIC=700", "DRVIT=20", "DRVDP=1", "DRVCK=0", "SL=0", "RW"}, [&] {
            s.Command2_Click();
            for (int i = 0; i < 6 && s.Timer2->isActive(); ++i)
                s.Timer2_Timer();
        });
        // The driver read's start.
        stopsAt({"SL=0", "RR"}, [&] { s.Command1_Click(); });
    });
}

// A query failing for good: each Upload and each driver Read says so, the link's message or the
// settings not read.
TEST_F(NwSetup, EveryUploadAndDriverReadThatLeavesASettingNotReadSaysSoEachTime) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
            nw->faults().clear();
            nw->faults().add(testsupport::FaultAt(f, "LCA", 0));
            nw->faults().add(testsupport::FaultAt(f, "DRVIC", 0));
            for (int click = 0; click < 2; ++click) {
                ui->expectMessage(f.losesLink ? Unanswered("LCA") : setting::NotReadMessage({"LCA"}, ""));
                s.UploadPar_Click();
                ui->verify();
                ui->expectMessage(f.losesLink ? testsupport::TextMatcher(::testing::Eq(Unanswered("DRVIC")))
                                              : testsupport::TextMatcher(::testing::HasSubstr("Idle Curr could not be read")));
                ReadDriver(s);
                ui->verify();
            }
        }
        nw->faults().clear();
    });
}

// The wait for a transfer's status ends 10 s after its first query, on the program's clock, with one
// message: the failure when the status stays 0, the link's own when the query goes unanswered. A
// click meanwhile is told that a transfer is under way and starts nothing.
TEST_F(NwSetup, TheWaitForATransfersStatusIsBoundedAndClicksMeanwhileAreTold) {
    Form1* main = connect();
    nw->setDriver({256, 2000, 700, 20, 1});
    openSetup(main, [&](::Setup& s) {
        for (bool unanswered : {false, true}) {
            SCOPED_TRACE(unanswered ? "R2 unanswered" : "R2 stays 0");
            nw->faults().clear();
            if (unanswered)
                nw->faults().add(testsupport::FaultAt({sim::FaultKind::Silence, "", true}, "R2", 0));
            else
                nw->setDriverMode(sim::NwDevice::DriverMode::Stuck);
            s.Command1_Click();
            const long long first = platform::MonotonicMs();
            if (unanswered)
                ui->expectMessage(Unanswered("R2"));
            s.Timer1_Timer();  // the first "R2"
            ui->verify();
            // Clicks while the transfer is under way: told, nothing sent.
            clearLogs();
            ui->expectMessage(::Setup::kTransferUnderWay).expectMessage(::Setup::kTransferUnderWay);
            s.Command1_Click();
            s.Command2_Click();
            ui->verify();
            EXPECT_TRUE(commands().empty());
            // Asked again on each tick while the wait lasts, silently.
            int ticks = 0;
            while (s.Timer1->isActive() && platform::MonotonicMs() - first < ::Setup::kDriverStatusMs - 1000) {
                s.Timer1_Timer();
                ++ticks;
                if (!unanswered)
                    platform::Sleep(100);
            }
            EXPECT_GT(ticks, 3);
            EXPECT_TRUE(s.Timer1->isActive());
            platform::Sleep(1000);
            if (!unanswered)
                ui->expectMessage("Driver Communication Error!");
            s.Timer1_Timer();
            s.Timer1_Timer();
            ui->verify();
            EXPECT_FALSE(s.Timer1->isActive());
            EXPECT_LE(platform::MonotonicMs() - first, ::Setup::kDriverStatusMs + 2 * platform::kNetReplyTimeoutMs);
            nw->setDriverMode(sim::NwDevice::DriverMode::Answering);
            nw->faults().clear();
            // The next Read goes through.
            s.Command1_Click();
            s.Timer1_Timer();
            ui->expectMessage("Driver Read Successful!");
            s.Timer1_Timer();
            ui->verify();
        }
    });
}

}  // namespace
