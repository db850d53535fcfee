// The setup window on a simulated ZRN-TC-L: the upload per firmware, its failures, the download
// sequence with its questions, the store, and the parameter file through the window.
#include <gmock/gmock.h>

#include "common/core/SettingOrigin.h"
#include "platform/TextFile.h"
#include "tclconsole/SetupParameters.h"
#include "tests/tclconsole/TclRig.h"
#include "tests/support/FileLines.h"
#include "tests/support/SetupFaults.h"

namespace {

using Strings = std::vector<std::string>;
using sim::FaultKind;
using tclrig::MakeFault;

struct Setup : tclrig::HandedOver {
    Setup() { state.FirmwareVersion = 339; }
    std::unique_ptr<SetupParameters> open() {
        auto w = std::make_unique<SetupParameters>(link());
        w->Form_Load();
        return w;
    }
    // The window opened again on a link as after a new start, the device without faults.
    std::unique_ptr<SetupParameters> reopened() {
        state.Linked();
        state.Answered();
        state.ClosePort();
        tcl->faults().clear();
        return open();
    }
};

const Strings kUpload339 = {"TOC",   "HCA",  "RZ",  "DOBOOT", "EOBOOT", "EDO",  "ID",   "DB",   "DN",
                            "SLOAD", "IERR", "POL", "LCA",    "CM",     "CURR", "CURI", "CURT", "SLT",
                            "SLM",   "SLE",  "SLA", "SLR",    "RT",     "SL",   "AR",   "EDEC"};

TEST_F(Setup, UploadPerFirmwareFillsTheControls) {
    tcl->command("POL=4114");  // Dir, Limit, Enable
    tcl->command("SLOAD=3");
    tcl->command("CURR=1200");
    tcl->command("CM=0");
    tcl->command("SLR=2.5");
    auto w = open();
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(commands(), kUpload339);
    EXPECT_TRUE(w->PolHigh[0]->isChecked());
    EXPECT_TRUE(w->PolHigh[1]->isChecked());
    EXPECT_TRUE(w->PolLow[2]->isChecked());
    EXPECT_TRUE(w->PolHigh[9]->isChecked());
    EXPECT_TRUE(w->RunOnBoot->isChecked());
    EXPECT_TRUE(w->RunOnBoot2->isChecked());
    EXPECT_EQ(w->RunCurrent->text(), "1200");
    EXPECT_EQ(w->PosicheckRatio->text(), "2.5");
    EXPECT_TRUE(w->Ena232->isChecked());
    EXPECT_EQ(w->LCA->text(), "300");
    EXPECT_EQ(w->DeviceIDCombo->currentText(), "01");

    state.FirmwareVersion = 331;
    clearLog();
    state.ClosePort();
    auto old = open();
    Strings at331;
    for (const auto& c : kUpload339) {
        if (c != "TOC" && c != "HCA" && c != "RZ" && c != "EOBOOT" && c != "IERR")
            at331.push_back(c);
    }
    EXPECT_EQ(commands(), at331);
    EXPECT_EQ(old->RunOnBoot2->checkState(), Qt::PartiallyChecked);  // never read below 332
    for (QWidget* gated : std::initializer_list<QWidget*>{old->HCA, old->EOBOOT, old->IERR, old->Watchdog,
                                                          old->RunOnBoot2, old->PolHigh[9], old->PolLow[8]})
        EXPECT_FALSE(gated->isEnabled()) << gated->objectName().toStdString();
    EXPECT_TRUE(old->DOBOOT->isEnabled());
}

TEST_F(Setup, UploadFailures) {
    tcl->faults().add(MakeFault(FaultKind::Garbage, "ID", "Torqwell-TC ", 1));
    ui->expectMessage("ID does not match: Torqwell-TC ");
    auto w = open();
    EXPECT_FALSE(state.Open());
    EXPECT_EQ(commands().back(), "ID");

    // One bad reply leaves that setting not read; the rest are read and the link stays.
    state.Linked();
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Garbage, "POL", "?POL", 1));
    ui->expectMessage(setting::NotReadMessage({"Polarity"}, ""));
    w->UploadPar->click();
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(commands().back(), "EDEC");
    EXPECT_FALSE(w->PolHigh[0]->isChecked() || w->PolLow[0]->isChecked());

    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Silence, "SLT", {}, 1));
    ui->expectMessage("No Reply to Command: SLT");
    w->UploadPar->click();
    EXPECT_EQ(w->PosicheckTolRange->text(), "");  // the failed exchange's "0" is no value
    EXPECT_EQ(commands().back(), "SLT");
    EXPECT_FALSE(state.Open());

    // The user's next Upload takes the link again and reads it all.
    clearLog();
    w->UploadPar->click();
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(commands().front(), "TOC");
    EXPECT_EQ(commands().back(), "EDEC");
    EXPECT_NE(w->PosicheckTolRange->text(), "");
}

// A setting whose read fails, or whose reply is not a number, stays unread and is never written back.
TEST_F(Setup, AnUnreadSettingIsShownEmptyAndDownSendsNothing) {
    struct Case {
        const char* name;
        sim::Fault fault;
        const char* message;  // of the upload
    } cases[] = {
        {"silent", MakeFault(FaultKind::Silence, "CURR", {}, 1), "No Reply to Command: CURR"},
        {"empty", MakeFault(FaultKind::EmptyReply, "CURR", {}, 1), "No Response!"},
        {"error reply", MakeFault(FaultKind::ErrorReply, "CURR", {}, 1), nullptr},
        {"garbage", MakeFault(FaultKind::Garbage, "CURR", "1\xE9\x01", 1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.Linked();
        state.Answered();  // a new start: the next loss is reported
        state.ClosePort();
        tcl->faults().clear();
        tcl->faults().add(c.fault);
        if (c.message)
            ui->expectMessage(c.message);
        auto w = open();
        EXPECT_EQ(w->RunCurrent->text(), "");
        if (!c.message) {
            EXPECT_EQ(w->IdleCurrent->text(), "500");  // the upload went on
        }
        state.Linked();  // the device answers again
        clearLog();
        ui->expectMessage(::testing::StartsWith(c.message ? "Run, Idle, Time, " : "Run could not be read"));
        w->DownloadPar->click();
        EXPECT_TRUE(commands().empty());
        w->Close->click();
    }
}

// The device primed with values other than the window's initial ones.
void Prime(sim::TclDevice& tcl) {
    for (const char* c : {"EDO=1", "AR=1", "EDEC=1", "RZ=1", "POL=5426", "SLOAD=2", "IERR=1", "LCA=250",
                          "HCA=260", "TOC=40", "CURR=1200", "SL=1", "RT=1", "DOBOOT=3", "EOBOOT=1"})
        tcl.command(c);
}

// With every reply of its form, Down writes back exactly what the device held; a setting the firmware
// lacks was never asked for, and Down leaves it out instead of sending a default.
TEST_F(Setup, DownWritesBackWhatTheUploadRead) {
    Prime(*tcl);
    const struct {
        int firmware;
        Strings sent;
    } cases[] = {
        {339, {"SR=0",     "SR0=0", "SR1=0",   "ABORT",    "TOC=40",   "HCA=260", "EDO=1",     "RZ=1",
               "POL=5426", "RT=1",  "LCA=250", "DOBOOT=3", "EOBOOT=1", "SL=1",    "CURR=1200", "CURI=500",
               "CURT=500", "SLT=5", "SLM=1",   "SLE=1000", "SLA=10",   "SLR=1",   "SLOAD= 2",  "IERR= 1",
               "TOC=40",   "CM",    "DN",      "DB",       "AR=1",     "EDEC=1"}},
        {327, {"SR=0",  "SR0=0",     "SR1=0",    "ABORT",    "EDO=1", "POL=5426", "RT=1",     "LCA=250",
               "SL=1",  "CURR=1200", "CURI=500", "CURT=500", "SLT=5", "SLM=1",    "SLE=1000", "SLA=10",
               "SLR=1", "SLOAD= 0",  "CM",       "DN",       "DB",    "AR=1",     "EDEC=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        state.FirmwareVersion = c.firmware;
        auto w = open();
        clearLog();
        ui->expectMessage("WARNING: Enabling Auto-Response will interfere with the performance of the GUI.")
            .expectMessage("Download Done!");
        w->DownloadPar->click();
        EXPECT_EQ(commands(), c.sent);
        w->Close->click();
    }
}

// One silent or empty reply while the window loads (the device answers again after it): Down names
// the settings not read and sends nothing; the user's Upload takes the link again, the whole read goes
// out, and Down then writes back exactly what the device held.
TEST_F(Setup, AfterALinkLostAtLoadUploadReadsItAllAndDownWritesItBack) {
    Prime(*tcl);
    const Strings written = {"SR=0",     "SR0=0", "SR1=0",   "ABORT",    "TOC=40",   "HCA=260", "EDO=1",
                             "RZ=1",     "POL=5426", "RT=1", "LCA=250",  "DOBOOT=3", "EOBOOT=1", "SL=1",
                             "CURR=1200", "CURI=500", "CURT=500", "SLT=5", "SLM=1",  "SLE=1000", "SLA=10",
                             "SLR=1",    "SLOAD= 2", "IERR= 1", "TOC=40",   "CM",      "DN",       "DB",
                             "AR=1",     "EDEC=1"};
    for (FaultKind kind : {FaultKind::Silence, FaultKind::EmptyReply}) {
        for (const char* failing : {"TOC", "POL", "EDEC"}) {
            SCOPED_TRACE(std::string(failing) + (kind == FaultKind::Silence ? " silent" : " empty"));
            state.Linked();
            state.Answered();
            state.ClosePort();
            tcl->faults().clear();
            tcl->faults().add(MakeFault(kind, failing, {}, 1));
            ui->expectMessage(kind == FaultKind::Silence ? std::string("No Reply to Command: ") + failing
                                                         : std::string("No Response!"));
            auto w = open();
            ui->verify();
            ASSERT_FALSE(state.Open());
            clearLog();
            ui->expectMessage(::testing::AllOf(::testing::HasSubstr("could not be read from the device"),
                                               ::testing::EndsWith("before downloading.")));
            w->DownloadPar->click();
            EXPECT_EQ(commands(), Strings{});
            ui->verify();

            w->UploadPar->click();
            EXPECT_EQ(commands(), kUpload339);
            EXPECT_EQ(w->LCA->text(), "250");
            EXPECT_TRUE(w->RZ->isChecked());
            clearLog();
            ui->expectMessage("WARNING: Enabling Auto-Response will interfere with the performance of the GUI.")
                .expectMessage("Download Done!");
            w->DownloadPar->click();
            EXPECT_EQ(commands(), written);
            ui->verify();
            w->Close->click();
        }
    }
}

// Each query of the load, each fault once: a "?" or junk reply leaves that setting not read and the rest
// read (the link stays); a silent or empty reply leaves it and every setting after it not read. Down
// then names exactly those, link or no link, and sends nothing.
TEST_F(Setup, AFaultAtAnyQueryOfTheLoadLeavesThoseSettingsNotReadAndDownNamesThem) {
    const testsupport::LoadQueries load = {
        {"TOC", {"Time-out Counter"}}, {"HCA", {"HCA"}},         {"RZ", {"RZ"}},
        {"DOBOOT", {"DO Boot"}},       {"EOBOOT", {"EO Boot"}},   {"EDO", {"Alm/Inp"}},
        {"DB", {"Baud Rate"}},         {"DN", {"Device ID"}},     {"SLOAD", {"Auto Run 0", "Auto Run 1"}},
        {"IERR", {"IERR"}},            {"POL", {"Polarity"}},     {"LCA", {"LCA"}},
        {"CM", {"Communication"}},     {"CURR", {"Run"}},         {"CURI", {"Idle"}},
        {"CURT", {"Time"}},            {"SLT", {"Tolerance"}},    {"SLM", {"Idle Tol"}},
        {"SLE", {"Error Range"}},      {"SLA", {"Max Attempt"}},  {"SLR", {"Ratio"}},
        {"RT", {"Append ID"}},         {"SL", {"Posicheck Enable"}}, {"AR", {"Auto Response"}},
        {"EDEC", {"Enable Decel"}}};
    Prime(*tcl);
    for (std::size_t k = 0; k < load.size(); ++k) {
        const char* query = load[k].first;
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            const FaultKind kind = f.kind;
            const bool lost = f.losesLink;
            SCOPED_TRACE(std::string(query) + " " + std::to_string(static_cast<int>(kind)));
            state.Linked();
            state.Answered();
            state.ClosePort();
            tcl->faults().clear();
            tcl->faults().add(MakeFault(kind, query, f.text, 1));
            if (kind == FaultKind::Silence)
                ui->expectMessage(std::string("No Reply to Command: ") + query);
            else if (kind == FaultKind::EmptyReply)
                ui->expectMessage("No Response!");
            clearLog();
            auto w = open();
            ui->verify();
            EXPECT_EQ(state.Open(), !lost);
            // The whole read went out unless the link was lost.
            const Strings& sentAll = kUpload339;
            const auto at = std::find(sentAll.begin(), sentAll.end(), query);
            EXPECT_EQ(commands(), lost ? Strings(sentAll.begin(), at + 1) : sentAll);
            clearLog();
            ui->expectMessage(setting::NotReadMessage(testsupport::NotReadAfter(load, k, lost)));
            w->DownloadPar->click();
            EXPECT_EQ(commands(), Strings{});
            ui->verify();
            w->Close->click();
        }
    }
}

// A check box whose read is refused, answered with junk or not answered shows its partial state (never
// clear); Down then sends nothing and names what could not be read.
TEST_F(Setup, AnUnreadCheckBoxIsPartialAndDownSendsNothing) {
    struct Case {
        const char* query;
        FaultKind kind;
        const char* text;           // the junk
        const char* uploadMessage;  // none: the upload goes on past it
        const char* label;          // as the message names it
        QCheckBox* SetupParameters::*box;
    } cases[] = {
        {"EDO", FaultKind::ErrorReply, "", nullptr, "Alm/Inp", &SetupParameters::EDOEnable},
        {"EDO", FaultKind::Garbage, "1x", nullptr, "Alm/Inp", &SetupParameters::EDOEnable},
        {"EDO", FaultKind::EmptyReply, "", "No Response!", "Alm/Inp", &SetupParameters::EDOEnable},
        {"AR", FaultKind::ErrorReply, "", nullptr, "Auto Response", &SetupParameters::AREnable},
        {"AR", FaultKind::Garbage, "\x81", nullptr, "Auto Response", &SetupParameters::AREnable},
        {"AR", FaultKind::EmptyReply, "", "No Response!", "Auto Response", &SetupParameters::AREnable},
        {"EDEC", FaultKind::ErrorReply, "", nullptr, "Enable Decel", &SetupParameters::DecEnable},
        {"EDEC", FaultKind::Garbage, "1;", nullptr, "Enable Decel", &SetupParameters::DecEnable},
        {"EDEC", FaultKind::EmptyReply, "", "No Response!", "Enable Decel", &SetupParameters::DecEnable},
    };
    Prime(*tcl);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " " + std::to_string(static_cast<int>(c.kind)));
        state.Linked();
        state.Answered();  // a new start: the next loss is reported
        state.ClosePort();
        tcl->faults().clear();
        tcl->faults().add(MakeFault(c.kind, c.query, c.text, 1));
        if (c.uploadMessage)
            ui->expectMessage(c.uploadMessage);
        auto w = open();
        ui->verify();
        EXPECT_EQ((w.get()->*c.box)->checkState(), Qt::PartiallyChecked);
        if (!c.uploadMessage) {
            EXPECT_EQ(w->RZ->checkState(), Qt::Checked) << "the upload read the others";
        }
        state.Linked();  // the device answers again
        clearLog();
        ui->expectMessage(
            ::testing::AllOf(::testing::HasSubstr(c.label), ::testing::HasSubstr("could not be read")));
        w->DownloadPar->click();
        ui->verify();
        EXPECT_EQ(commands(), Strings{});
        // Nor does a file keep it.
        ui->expectMessage(
            ::testing::AllOf(::testing::HasSubstr(c.label), ::testing::EndsWith("before saving.")));
        w->SaveParameters->click();
        ui->verify();
        // Set by the user, the box is the user's: it goes out as set.
        if (!c.uploadMessage) {
            QCheckBox* box = w.get()->*c.box;
            box->click();
            ASSERT_NE(box->checkState(), Qt::PartiallyChecked);
            const std::string value = box->isChecked() ? "1" : "0";
            clearLog();
            if (w->AREnable->isChecked())
                ui->expectMessage(
                    "WARNING: Enabling Auto-Response will interfere with the performance of the GUI.");
            ui->expectMessage("Download Done!");
            w->DownloadPar->click();
            ui->verify();
            const Strings sent = commands();
            EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(c.query) + "=" + value), 1);
        }
        w->Close->click();
    }
}

// A box text goes into its command only as a number: nothing of a refused text reaches the line.
TEST_F(Setup, DownRefusesABoxThatHoldsNoNumberAndSendsNothing) {
    auto w = open();
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* message;
    } cases[] = {
        {w->RunCurrent, "100@09J+", "Run: \"100@09J+\" is not a number from -2147483648 to 2147483647."},
        {w->PosicheckRatio, "1@09J+", "Ratio: \"1@09J+\" is not a number from 0 to 2147483647."},
        {w->LCA, "", "LCA could not be read from the device; read it again or set it before downloading."},
        {w->DOBOOT, "1\r@09J+", "DO Boot: \"1@09J+\" is not a number from -2147483648 to 2147483647."},
    };
    for (const auto& c : cases) {
        const QString before = c.box->text();
        c.box->setText(c.text);
        clearLog();
        const std::string message = c.message;
        ui->expectMessage(message.ends_with("downloading.") ? message : message + " Nothing was sent.");
        w->DownloadPar->click();
        EXPECT_TRUE(commands().empty()) << c.text;
        c.box->setText(before);
    }
    // Blanks around a number are no part of it.
    w->RunCurrent->setText(" 1200 ");
    clearLog();
    ui->allowAnyMessages();
    w->DownloadPar->click();
    const Strings sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "CURR=1200"), 1);
}

TEST_F(Setup, OpenedUnlinkedSaysSoOnceAndLeavesThePort) {
    state.ExchangeFailed();
    ui->expectMessage("Communication port not open!");
    auto w = open();
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(commands().empty());
}

TEST_F(Setup, DownloadSequenceWithItsQuestions) {
    auto w = open();
    w->PolHigh[0]->setChecked(true);
    w->PolHigh[1]->setChecked(true);
    w->RunOnBoot->setChecked(true);
    w->RunOnBoot2->setChecked(true);
    w->Watchdog->setText("40");
    w->LCA->setText("250");
    w->Ena232->setChecked(true);
    w->DeviceIDCombo->setCurrentText("05");
    w->baudCombo->setCurrentText("38400");
    w->AREnable->setChecked(true);
    clearLog();
    ui->expectQuestion("Current Communication is RS-485.  Are you sure you want change to RS-232?", false)
        .expectQuestion("Are you sure you want change Device ID to 05?", true)
        .expectMessage(
            "Device ID Set.  Perform store to flash and reset power for new Device ID to take effect.")
        .expectQuestion("Are you sure you want change the baudrate?", false)
        .expectMessage("WARNING: Enabling Auto-Response will interfere with the performance of the GUI.")
        .expectMessage("Download Done!");
    w->DownloadPar->click();
    EXPECT_EQ(frames()[0], "@01SR=0\r");
    EXPECT_EQ(
        commands(),
        (Strings{"SR=0",     "SR0=0", "SR1=0",   "ABORT",    "TOC=40",   "HCA=300", "EDO=0",     "RZ=0",
                 "POL=18",   "RT=0",  "LCA=250", "DOBOOT=0", "EOBOOT=0", "SL=0",    "CURR=1000", "CURI=500",
                 "CURT=500", "SLT=5", "SLM=1",   "SLE=1000", "SLA=10",   "SLR=1",   "SLOAD= 3",  "IERR= 0",
                 "TOC=40",   "CM",    "DN",      "DN=TCQ05", "DB",       "AR=1",    "EDEC=0"}));
    EXPECT_TRUE(w->Ena485->isChecked());  // No put the device's method back
    EXPECT_EQ(w->baudCombo->currentText(), "38400");
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 100), 3);  // the three SR commands
}

TEST_F(Setup, DownloadAnswersNoToTheDeviceIdAndStopsAtAFailure) {
    auto w = open();
    w->DeviceIDCombo->setCurrentText("05");
    tcl->command("DN=TCQ07");
    clearLog();
    ui->expectQuestion("Are you sure you want change Device ID to 05?", false)
        .expectMessage("Download Done!");
    w->DownloadPar->click();
    EXPECT_EQ(w->DeviceIDCombo->currentText(), "07");
    const Strings sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "DN=TCQ05"), 0);

    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Silence, "SLA=10", {}, 1));
    ui->expectMessage("No Reply to Command: SLA=10");
    w->DownloadPar->click();
    EXPECT_EQ(commands().back(), "SLA=10");
    EXPECT_FALSE(state.Open());

    state.Linked();
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::ErrorReply, "POL=0", {}, 1));
    ui->expectMessage("The device refused POL=0: ?POL=0");
    w->DownloadPar->click();
    EXPECT_EQ(commands().back(), "POL=0");
}

// The method and the baud rate change only when the user confirms: each answer's frames and messages.
TEST_F(Setup, DownloadChangesTheMethodAndTheBaudRateOnlyWhenConfirmed) {
    const std::string toRs232 = "Current Communication is RS-485.  Are you sure you want change to RS-232?";
    const std::string toRs485 = "Current Communication is RS-232.  Are you sure you want change to RS-485?";
    struct Case {
        const char* deviceMethod;
        bool rs485;  // the window's choice
        bool yes;
        const std::string& question;
        Strings sent;         // from "CM" to "DN"
        const char* changed;  // the message after a change
        bool showsRs485;      // the window's choice afterwards
    } cases[] = {
        {"CM=1",
         false,
         true,
         toRs232,
         {"CM", "CM=0"},
         "Communication Method changed to RS-232.  Store to Flash and power cycle and use RS-232 to "
         "communicate.",
         false},
        {"CM=0",
         true,
         true,
         toRs485,
         {"CM", "CM=1"},
         "Communication Method changed to RS-485.  Store to Flash and power cycle and use RS-485 to "
         "communicate.",
         true},
        {"CM=0", true, false, toRs485, {"CM"}, nullptr, false},
    };
    auto w = open();
    for (const Case& c : cases) {
        tcl->command(c.deviceMethod);
        tcl->command("DB=1");
        (c.rs485 ? w->Ena485 : w->Ena232)->setChecked(true);
        w->baudCombo->setCurrentText("38400");
        clearLog();
        ui->expectQuestion(c.question, c.yes);
        if (c.changed)
            ui->expectMessage(c.changed);
        ui->expectQuestion("Are you sure you want change the baudrate?", true)
            .expectMessage(
                "Baudrate change done.  Store to flash, exit program, and reset power for new baudrate "
                "to take effect.")
            .expectMessage("Download Done!");
        w->DownloadPar->click();
        const Strings sent = commands();
        const auto cm = std::find(sent.begin(), sent.end(), "CM");
        EXPECT_EQ(Strings(cm, std::find(cm, sent.end(), "DN")), c.sent) << c.question << " " << c.yes;
        EXPECT_EQ(Strings(sent.end() - 4, sent.end()), (Strings{"DB", "DB=3", "AR=0", "EDEC=0"}));
        EXPECT_EQ(w->Ena485->isChecked(), c.showsRs485) << c.question << " " << c.yes;
    }
    // A method or a baud rate the device refuses ends the download there, said.
    tcl->command("CM=1");
    w->Ena232->setChecked(true);
    tcl->faults().add(MakeFault(FaultKind::ErrorReply, "CM=0", {}, 1));
    clearLog();
    ui->expectQuestion(toRs232, true).expectMessage("The device refused CM=0: ?CM=0");
    w->DownloadPar->click();
    EXPECT_EQ(commands().back(), "CM=0");
    w->Ena485->setChecked(true);
    tcl->command("DB=1");
    tcl->faults().add(MakeFault(FaultKind::ErrorReply, "DB=3", {}, 1));
    clearLog();
    ui->expectQuestion("Are you sure you want change the baudrate?", true).expectMessage("Error setting baudrate.");
    w->DownloadPar->click();
    EXPECT_EQ(commands().back(), "DB=3");
}

TEST_F(Setup, StoreAsksFirst) {
    auto w = open();
    clearLog();
    ui->expectQuestion("Are you sure you want to save parameters to flash?", false);
    w->SetSN->click();
    EXPECT_TRUE(commands().empty());
    ui->expectQuestion("Are you sure you want to save parameters to flash?", true)
        .expectMessage("Store to Flash done!");
    w->SetSN->click();
    EXPECT_EQ(commands(), (Strings{"STORE"}));
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 200), 1);
}

TEST_F(Setup, ParameterFileThroughTheWindow) {
    auto w = open();
    // An emptied box holds no value: no file keeps it.
    w->LCA->setText("");
    w->HCA->setText("");
    ui->expectMessage(
        "HCA and LCA could not be read from the device; read them again or set them before saving.");
    w->SaveParameters->click();
    ui->verify();
    w->LCA->setText("0");
    w->HCA->setText("310");
    const std::string path = folder.path() + "/a.par";
    ui->answerSave(path).expectMessage("Save Parameters to file done!");
    w->SaveParameters->click();
    const auto saved = platform::readFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->substr(0, 21), "0\r\n0\r\n0\r\n0\r\n0\r\n1000\r\n");
    // A file whose line 16 holds no address changes nothing.
    std::string bad = *saved;
    bad.replace(bad.find("\r\n01\r\n"), 6, "\r\n7\r\n");
    const std::string badPath = folder.path() + "/bad.par";
    ASSERT_TRUE(platform::writeFileAtomic(badPath, "18" + bad.substr(1)));
    ui->answerOpen(badPath).expectMessage(::testing::StartsWith("Line 16 of "));
    w->OpenParameters->click();
    EXPECT_TRUE(w->PolLow[0]->isChecked());
    // A good one comes back whole.
    w->LCA->setText("123");
    ui->answerOpen(path);
    w->OpenParameters->click();
    EXPECT_EQ(w->LCA->text(), "0");
    EXPECT_EQ(w->HCA->text(), "310");
    ui->answerOpen(folder.path() + "/none.par")
        .expectMessage("File " + folder.path() + "/none.par does not exist!");
    w->OpenParameters->click();
    // An empty file and an oversized one are refused: they are said and change nothing.
    const tclSetup::SetupValues before = w->Values();
    for (const auto& refused : testsupport::RefusedParameterFiles(folder.path())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        w->OpenParameters->click();
        EXPECT_EQ(w->Values(), before);
    }
}

TEST_F(Setup, CloseHandsThePortBackOnEveryPath) {
    {
        auto w = open();
        EXPECT_TRUE(portOpen());
        w->Close->click();
        EXPECT_FALSE(portOpen());
    }
    auto w = open();
    w->show();
    w->close();  // the title bar
    EXPECT_FALSE(portOpen());
}

}  // namespace

namespace {

// The link's own message for a silent or empty reply.
std::string LinkMessage(const testsupport::ReplyFault& f, const std::string& command) {
    return f.kind == FaultKind::Silence ? "No Reply to Command: " + command : std::string("No Response!");
}

// Each write of Down answered with "?", junk, nothing or not at all ends the download there, named:
// nothing after it, no success text. The Store button judges the same replies the same way.
TEST_F(Setup, DownStopsAtAWriteThatIsNotAcknowledgedAndStoreJudgesAlike) {
    Prime(*tcl);
    const std::string autoResponse = "WARNING: Enabling Auto-Response will interfere with the performance of the GUI.";
    Strings all;
    {
        auto w = open();
        clearLog();
        ui->expectMessage(autoResponse).expectMessage("Download Done!");
        w->DownloadPar->click();
        all = commands();
        w->Close->click();
    }
    for (const std::string& command : testsupport::WritesOf(all, {"ABORT"})) {
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(command + " " + std::to_string(static_cast<int>(f.kind)));
            auto w = reopened();
            tcl->faults().add(testsupport::FaultAt(f, command));
            clearLog();
            if (command == "EDEC=1")
                ui->expectMessage(autoResponse);
            if (f.losesLink)
                ui->expectMessage(LinkMessage(f, command));
            else
                ui->expectMessage(testsupport::NamesRefusal(command, testsupport::FaultReply(f, command)));
            w->DownloadPar->click();
            ui->verify();
            EXPECT_EQ(commands(), testsupport::SentThrough(all, command));
            w->Close->click();
        }
    }
    for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        auto w = reopened();
        tcl->faults().add(testsupport::FaultAt(f, "STORE"));
        clearLog();
        ui->expectQuestion("Are you sure you want to save parameters to flash?", true)
            .expectMessage(f.losesLink ? LinkMessage(f, "STORE") : std::string("Error setting flash!"));
        w->SetSN->click();
        ui->verify();
        EXPECT_EQ(commands(), Strings{"STORE"});
        w->Close->click();
    }
}

// A device id or baud change the device does not acknowledge is said and ends the download there.
TEST_F(Setup, AnIdOrBaudChangeNotAcknowledgedEndsTheDownload) {
    for (const char* change : {"DN=TCQ05", "DB=3"}) {
        SCOPED_TRACE(change);
        auto w = open();
        const bool id = change[1] == 'N';
        (id ? w->DeviceIDCombo : w->baudCombo)->setCurrentText(id ? "05" : "38400");
        tcl->faults().add(MakeFault(FaultKind::Garbage, change, "x7", 1));
        clearLog();
        testsupport::ExpectChangeNotAcknowledged(*ui, id ? std::optional<std::string>("05") : std::nullopt);
        w->DownloadPar->click();
        ui->verify();
        EXPECT_EQ(commands().back(), change);
        w->Close->click();
    }
}

// A query failing for good: each Upload says so, the link's message or the settings not read.
TEST_F(Setup, EveryUploadThatLeavesASettingNotReadSaysSoEachTime) {
    for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        auto w = reopened();
        tcl->faults().add(testsupport::FaultAt(f, "LCA", 0));
        for (int click = 0; click < 2; ++click) {
            ui->expectMessage(f.losesLink ? LinkMessage(f, "LCA") : setting::NotReadMessage({"LCA"}, ""));
            w->UploadPar->click();
            ui->verify();
        }
        tcl->faults().clear();
        w->Close->click();
    }
}

}  // namespace
