// The ZRN-TC-S setup window on its own port: upload, download, store and the parameter file.
#include <gmock/gmock.h>

#include <algorithm>

#include "common/core/CommandText.h"
#include "common/core/SettingOrigin.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "tcsconsole/SetupParameters.h"
#include "tests/tcsconsole/TcsRig.h"
#include "tests/support/FileLines.h"
#include "tests/support/SetupFaults.h"

using Frames = std::vector<std::string>;
using ::testing::StartsWith;

namespace {

class TcsSetup : public tcsrig::Fixture {
  protected:
    // The window as the main window hands it over: its link fields, and its link state with the
    // firmware version read.
    std::unique_ptr<SetupParameters> open(int firmware, bool portStatus = true, bool link = true) {
        mainLink.FirmwareVersion = firmware;
        auto w = std::make_unique<SetupParameters>();
        w->MainLink = &mainLink;
        w->ComPortStatus = portStatus;
        w->ComStatus = link;
        w->ComAddress = "01";
        w->ComPortNumber = 1;
        w->Baudrate = "9600";
        w->Form_Load();
        return w;
    }
    std::shared_ptr<sim::TcsDevice> device = addDevice("01", 9600, 322);
    commLink::LinkState mainLink;
};

TEST_F(TcsSetup, UploadAsksByFirmwareAndGreysWhatItLacks) {
    const std::pair<int, Frames> cases[] = {
        {316, {"DN", "CURR", "CURI", "MS", "POL", "SLOAD", "DB", "RT"}},
        {321, {"DN", "CURR", "CURI", "MS", "POL", "DL", "SLOAD", "DB", "RT"}},
        {322, {"DN", "CURR", "CURI", "MS", "POL", "DL", "LCA", "HCA", "DOBOOT", "SLOAD", "DB", "RT"}},
    };
    for (const auto& [firmware, expected] : cases) {
        device->setFirmware(firmware);
        device->command("SLOAD=3");
        clearLog();
        auto w = open(firmware);
        EXPECT_EQ(commands(), expected) << firmware;
        EXPECT_EQ(w->DisableLimit->isEnabled(), firmware >= 317) << firmware;
        for (QWidget* c : {static_cast<QWidget*>(w->Autostart1), static_cast<QWidget*>(w->LCA),
                           static_cast<QWidget*>(w->HCA), static_cast<QWidget*>(w->DOBOOT)})
            EXPECT_EQ(c->isEnabled(), firmware >= 322) << firmware;
        EXPECT_TRUE(w->Autostart->isChecked());
        // Below 322 "Auto Run 1" is never read: it shows so.
        EXPECT_EQ(w->Autostart1->checkState(), firmware >= 322 ? Qt::Checked : Qt::PartiallyChecked);
        EXPECT_EQ(w->RunCurrentSelect->currentText(), "1000");
        EXPECT_EQ(w->IdleCurrentSelect->currentText(), "500");
        EXPECT_EQ(w->Microstep->currentText(), "16");
    }
}

TEST_F(TcsSetup, UploadShowsThePolarityRowsAndTheBaud) {
    device->command("POL=5");
    auto w = open(322);
    EXPECT_TRUE(w->DirPol2->isChecked());
    EXPECT_TRUE(w->LimPol1->isChecked());
    EXPECT_TRUE(w->HomePol2->isChecked());
    EXPECT_TRUE(w->dopol1->isChecked());
    EXPECT_EQ(w->baudCombo->currentText(), "9600");
    sim::Fault six = testsupport::MakeFault(sim::FaultKind::ErrorReply, "DB", 1);
    six.text = "6";
    device->faults().add(six);
    w->baudCombo->setCurrentText("38400");
    ui->expectMessage(setting::NotReadMessage({"Baud Rate"}, ""));
    w->UploadPar_Click();
    EXPECT_EQ(w->baudCombo->currentIndex(), -1);  // an unknown code is no baud: not read, and said
}

TEST_F(TcsSetup, AnUploadValueOutsideTheListsLeavesThatListNotRead) {
    device->command("CURR=150");
    auto w = open(322);
    EXPECT_EQ(commands().size(), 12u);
    EXPECT_TRUE(w->ComStatus) << "no lost link";
    EXPECT_EQ(w->RunCurrentSelect->currentText(), "");
    EXPECT_EQ(w->IdleCurrentSelect->currentText(), "500");
}

TEST_F(TcsSetup, WithoutPortOrLinkTheUploadSaysSoAndSendsNothing) {
    ui->expectMessage("Communication port not open!");
    auto a = open(322, false, false);
    EXPECT_FALSE(portOpen(1));
    EXPECT_EQ(a->DeviceIDCombo->count(), 99);
    ui->expectMessage("Communication with device not open!");
    auto b = open(322, true, false);
    EXPECT_TRUE(portOpen(1));
    EXPECT_TRUE(commands().empty());
}

TEST_F(TcsSetup, DownloadWritesEverySettingInOrder) {
    for (int firmware : {316, 322}) {
        device->setFirmware(firmware);
        auto w = open(firmware);
        w->LimPol2->setChecked(true);
        w->sapol2->setChecked(true);
        w->Autostart->setChecked(true);
        w->Autostart1->setChecked(true);
        w->HCA->setText(" 25 ");
        clearLog();
        ui->expectMessage("Download Done!");
        w->DownloadPar_Click();
        // Below 322 "Auto Run 1", HCA, LCA and DO Boot were never read: nothing of them is sent.
        Frames expected = {"CURR=1000", "CURI=500", "MS=16", "POL=18", "DN"};
        if (firmware >= 317)
            expected.push_back("DL=0");
        if (firmware >= 322) {
            for (const char* c : {"SLOAD= 3", "HCA=25", "LCA=0", "DOBOOT=0"})
                expected.push_back(c);
        } else {
            expected.push_back("SLOAD= 1");
        }
        expected.insert(expected.end(), {"DB", "RT=0"});
        EXPECT_EQ(commands(), expected) << firmware;
        ui->verify();
        w->Close_Click();
    }
}

TEST_F(TcsSetup, TheIdAndBaudQuestions) {
    auto w = open(322);
    w->DeviceIDCombo->setCurrentText("05");
    w->baudCombo->setCurrentText("38400");
    ui->expectQuestion("Are you sure you want change Device ID to 05?", false);
    ui->expectQuestion("Are you sure you want change the baudrate?", false);
    ui->expectMessage("Download Done!");
    clearLog();
    w->DownloadPar_Click();
    EXPECT_EQ(w->DeviceIDCombo->currentText(), "01");
    EXPECT_THAT(commands(), ::testing::Not(::testing::Contains(StartsWith("DN="))));
    EXPECT_THAT(commands(), ::testing::Not(::testing::Contains(StartsWith("DB="))));
    w->DeviceIDCombo->setCurrentText("05");
    ui->expectQuestion("Are you sure you want change Device ID to 05?", true);
    ui->expectMessage(
        "Device ID Set.  Perform store to flash and reset power for new Device ID to take effect.");
    ui->expectQuestion("Are you sure you want change the baudrate?", true);
    ui->expectMessage(
        "Baudrate change done.  Store to flash, exit program, and reset power for new baudrate to take "
        "effect.");
    ui->expectMessage("Download Done!");
    clearLog();
    w->DownloadPar_Click();
    EXPECT_THAT(commands(), ::testing::Contains("DN=TCQ05"));
    EXPECT_THAT(commands(), ::testing::Contains("DB=3"));
    EXPECT_EQ(device->command("DN"), "TCQ05");
    EXPECT_EQ(ui->questions()[0].title, "Device ID");
}

TEST_F(TcsSetup, ATimeOutOrARefusedWriteEndsTheDownloadWithoutSuccess) {
    auto w = open(322);
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "CURR=1000", 1));
    ui->expectMessage("No Reply to Command: CURR=1000");
    clearLog();
    w->DownloadPar_Click();
    EXPECT_EQ(commands(), Frames{"CURR=1000"});
    w->Close_Click();
    auto again = open(322);
    device->faults().add(testsupport::MakeFault(sim::FaultKind::ErrorReply, "MS=16", 1));
    ui->expectMessage("Error setting MS=16: the device answered ?MS=16");
    clearLog();
    again->DownloadPar_Click();
    EXPECT_EQ(commands(), (Frames{"CURR=1000", "CURI=500", "MS=16"}));
}

// A reply that is not of its setting's form ends the upload at that setting: one message, nothing
// more asked, and the link stays.
TEST_F(TcsSetup, AnUploadReplyNotOfItsFormLeavesThatSettingNotReadAndTheUploadGoesOn) {
    const Frames all = {"DN", "CURR", "CURI", "MS", "POL", "DL", "LCA", "HCA", "DOBOOT", "SLOAD", "DB", "RT"};
    for (const char* query : {"DN", "POL", "DL", "SLOAD", "DB", "RT"}) {
        sim::Fault fault = testsupport::MakeFault(sim::FaultKind::ErrorReply, query, 1);
        fault.text = "x";
        device->faults().add(fault);
        clearLog();
        auto w = open(322);
        EXPECT_EQ(commands(), all) << query;
        EXPECT_TRUE(w->ComStatus) << query;
        EXPECT_EQ(w->RunCurrentSelect->currentText(), "1000") << query;
        ui->verify();
        w->Close_Click();
    }
}

// Each query of the load, each fault once: a "?" or junk reply leaves that setting not read and the rest
// read (the link stays); a silent or empty reply leaves it and every setting after it not read. Down
// then names exactly those, with the link still lost, and sends nothing.
TEST_F(TcsSetup, AFaultAtAnyQueryOfTheLoadLeavesThoseSettingsNotReadAndDownNamesThem) {
    const testsupport::LoadQueries load = {
        {"DN", {"Device ID"}}, {"CURR", {"Run"}},      {"CURI", {"Idle"}},
        {"MS", {"Microstep"}}, {"POL", {"Polarity"}},  {"DL", {"Disable Limit"}},
        {"LCA", {"LCA"}},      {"HCA", {"HCA"}},       {"DOBOOT", {"DO Boot"}},
        {"SLOAD", {"Auto Run 0", "Auto Run 1"}},       {"DB", {"Baud Rate"}},
        {"RT", {"Append name to response"}}};
    // The order the download names them in.
    const std::vector<std::string> named = {"Run",       "Idle",      "Microstep",  "Polarity",
                                            "Device ID", "Auto Run 0", "Baud Rate", "Append name to response",
                                            "Disable Limit", "Auto Run 1", "LCA",    "HCA", "DO Boot"};
    for (std::size_t k = 0; k < load.size(); ++k) {
        const char* query = load[k].first;
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            const sim::FaultKind kind = f.kind;
            const bool lost = f.losesLink;
            SCOPED_TRACE(std::string(query) + " " + std::to_string(static_cast<int>(kind)));
            sim::Fault fault = testsupport::MakeFault(kind, query, 1);
            fault.text = f.text;
            device->faults().add(fault);
            if (kind == sim::FaultKind::Silence)
                ui->expectMessage(std::string("No Reply to Command: ") + query);
            else if (lost)
                ui->expectMessage("No Response!");
            clearLog();
            auto w = open(322);
            ui->verify();
            EXPECT_EQ(w->ComStatus, !lost);
            EXPECT_EQ(commands().size(), lost ? k + 1 : load.size());
            clearLog();
            ui->expectMessage(setting::NotReadMessage(testsupport::NotReadAfter(load, k, lost, named)));
            w->DownloadPar_Click();
            EXPECT_TRUE(frames().empty());
            ui->verify();
            device->faults().clear();
            w->Close_Click();
        }
    }
}

// One bad reply at the load: its setting is not read and a download names it, sending nothing; the
// next Upload takes the link again and reads everything, and the download writes back what was read.
TEST_F(TcsSetup, AfterABadReplyUploadReadsAgainAndDownWritesWhatWasRead) {
    for (const char* set : {"CURR=700", "CURI=300", "MS=4", "POL=5", "DL=1", "LCA=12", "HCA=34", "DOBOOT=2",
                            "SLOAD=3", "RT=1"})
        ASSERT_EQ(device->command(set), "OK") << set;
    const Frames written = {"CURR=700", "CURI=300", "MS=4",     "POL=5",    "DN",  "DL=1",
                            "SLOAD= 3", "HCA=34",   "LCA=12",   "DOBOOT=2", "DB",  "RT=1"};
    const testsupport::SetupFault cases[] = {
        {"HCA", sim::FaultKind::EmptyReply, "", "No Response!", "HCA"},
        {"CURR", sim::FaultKind::Silence, "", "No Reply to Command: CURR", "Run, Idle"},
        {"DB", sim::FaultKind::EmptyReply, "", "No Response!", "Baud Rate"},
        {"SLOAD", sim::FaultKind::Garbage, "\xfe\x01", "", "Auto Run 0"},
        {"POL", sim::FaultKind::ErrorReply, "?", "", "Polarity"},
        {"DN", sim::FaultKind::ErrorReply, "?DN", "", "Device ID"},
    };
    for (const testsupport::SetupFault& c : cases) {
        SCOPED_TRACE(c.query);
        device->faults().add(c.fault());
        if (*c.message)
            ui->expectMessage(c.message);
        auto w = open(322);
        ui->verify();
        clearLog();
        ui->expectMessage(testing::HasSubstr(c.unread));
        w->DownloadPar_Click();
        EXPECT_TRUE(frames().empty());
        ui->verify();
        w->UploadPar_Click();  // the fault is gone: silent
        ui->verify();
        EXPECT_TRUE(w->ComStatus);
        EXPECT_EQ(w->RunCurrentSelect->currentText(), "700");
        EXPECT_EQ(w->HCA->text(), "34");
        clearLog();
        ui->expectMessage("Download Done!");
        w->DownloadPar_Click();
        EXPECT_EQ(commands(), written);
        ui->verify();
        w->Close_Click();
    }
}

// The device id and baud steps of the download: a failed read or a refused change ends the download
// there with its own message, never with "Download Done!".
TEST_F(TcsSetup, TheIdOrBaudStepEndsTheDownloadOnAFailure) {
    const Frames upToDn = {"CURR=1000", "CURI=500", "MS=16", "POL=0", "DN"};
    Frames upToDb = upToDn;
    for (const char* c : {"DL=0", "SLOAD= 0", "HCA=0", "LCA=0", "DOBOOT=0", "DB"})
        upToDb.push_back(c);
    struct Case {
        sim::FaultKind kind;
        const char* command;
        const char* id;
        const char* baud;
        const char* message;
        Frames expected;
    } cases[] = {
        {sim::FaultKind::Silence, "DN", "01", "9600", "No Reply to Command: DN", upToDn},
        {sim::FaultKind::Silence, "DB", "01", "9600", "No Reply to Command: DB", upToDb},
        {sim::FaultKind::ErrorReply, "DN=TCQ05", "05", "9600", "Error setting device ID", {}},
        {sim::FaultKind::ErrorReply, "DB=3", "01", "38400", "Error setting baudrate.", {}},
    };
    for (Case& c : cases) {
        if (c.expected.empty()) {
            c.expected = std::string(c.command).rfind("DN", 0) == 0 ? upToDn : upToDb;
            c.expected.push_back(c.command);
        }
        auto w = open(322);
        w->DeviceIDCombo->setCurrentText(c.id);
        w->baudCombo->setCurrentText(c.baud);
        device->faults().add(testsupport::MakeFault(c.kind, c.command, 1));
        clearLog();
        if (std::string(c.id) != "01")
            ui->expectQuestion("Are you sure you want change Device ID to 05?", true);
        if (std::string(c.baud) != "9600")
            ui->expectQuestion("Are you sure you want change the baudrate?", true);
        ui->expectMessage(c.message);
        w->DownloadPar_Click();
        EXPECT_EQ(commands(), c.expected) << c.command;
        ui->verify();
        w->Close_Click();
    }
}

// A setting whose read failed or whose reply is no value of its field stays unread, and the download
// then names it and sends nothing.
TEST_F(TcsSetup, AnUnreadSettingIsNeverWrittenBack) {
    struct Case {
        sim::FaultKind kind;
        const char* query;
        const char* text;
        const char* uploadMessage;  // "" for none
        QLineEdit* SetupParameters::*box;
        const char* downloadMessage;
    } cases[] = {
        {sim::FaultKind::ErrorReply, "LCA", "", "", &SetupParameters::LCA,
         "LCA could not be read from the device; read it again or set it before downloading."},
        {sim::FaultKind::Garbage, "HCA", "\xfe\x01", "", &SetupParameters::HCA,
         "HCA could not be read from the device; read it again or set it before downloading."},
        {sim::FaultKind::ErrorReply, "DOBOOT", "TCQ05", "", &SetupParameters::DOBOOT,
         "DO Boot could not be read from the device; read it again or set it before downloading."},
        {sim::FaultKind::EmptyReply, "HCA", "", "No Response!", &SetupParameters::HCA,
         "Auto Run 0, Baud Rate, Append name to response, Auto Run 1, HCA and DO Boot could not be read "
         "from the device; read them again or set them before downloading."},
        {sim::FaultKind::Silence, "LCA", "", "No Reply to Command: LCA", &SetupParameters::LCA,
         "Auto Run 0, Baud Rate, Append name to response, Auto Run 1, LCA, HCA and DO Boot could not be "
         "read from the device; read them again or set them before downloading."},
    };
    for (const Case& c : cases) {
        sim::Fault fault = testsupport::MakeFault(c.kind, c.query, 1);
        fault.text = c.text;
        device->faults().add(fault);
        if (*c.uploadMessage)
            ui->expectMessage(c.uploadMessage);
        auto w = open(322);
        EXPECT_EQ((w.get()->*c.box)->text(), "") << c.query;
        clearLog();
        ui->expectMessage(c.downloadMessage);
        w->DownloadPar_Click();
        EXPECT_TRUE(commands().empty()) << c.query;
        ui->verify();
        w->Close_Click();
    }
}

// A box text goes into a command only as a number: one that would frame a second command, or holds a
// control character, is named and nothing is sent.
TEST_F(TcsSetup, ABoxTextThatIsNoNumberSendsNothing) {
    auto w = open(322);
    const std::pair<QLineEdit*, const char*> boxes[] = {{w->HCA, "HCA"}, {w->LCA, "LCA"}, {w->DOBOOT, "DO Boot"}};
    for (const auto& [box, name] : boxes) {
        for (const char* text : {"5@09J+", "1\t2", "x"}) {
            box->setText(text);
            clearLog();
            ui->expectMessage(std::string(name) + ": \"" + commandText::Quoted(text) +
                              "\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
            w->DownloadPar_Click();
            EXPECT_TRUE(frames().empty()) << text;
            ui->verify();
        }
        box->setText("0");
    }
}

// A port that fails in the setup window is closed and reported once; while it cannot be opened again
// later clicks give the console's own word and write nothing.
TEST_F(TcsSetup, AFailedPortIsClosedAndReportedOnce) {
    auto w = open(322);
    vanishPort(1);
    clearLog();
    ui->expectMessage(StartsWith("Communication Error! "));
    w->UploadPar_Click();
    EXPECT_FALSE(w->ComStatus);
    EXPECT_FALSE(portOpen(1));
    ui->expectMessage(testing::HasSubstr("could not be read from the device"));
    w->DownloadPar_Click();
    platform::Sleep(1100);
    ui->expectMessage("Communication with device not open!");
    w->UploadPar_Click();
    EXPECT_TRUE(frames().empty());
    w->Close_Click();
}

// The user's Upload is a new start of the window's link: once the port is back it is opened again at
// once, with no wait, the whole read goes out and the window holds the device's values.
TEST_F(TcsSetup, UploadTakesAFailedPortBackAtOnce) {
    device->command("CURR=1200");
    auto w = open(322);
    vanishPort(1);
    ui->expectMessage(StartsWith("Communication Error! "));
    w->UploadPar_Click();
    ASSERT_FALSE(portOpen(1));
    restorePort(1);
    clearLog();
    w->UploadPar_Click();  // no time has passed since the failure
    EXPECT_TRUE(portOpen(1));
    EXPECT_TRUE(w->ComStatus);
    EXPECT_EQ(commands(),
              (Frames{"DN", "CURR", "CURI", "MS", "POL", "DL", "LCA", "HCA", "DOBOOT", "SLOAD", "DB", "RT"}));
    EXPECT_EQ(w->RunCurrentSelect->currentText(), "1200");
    w->Close_Click();
}

TEST_F(TcsSetup, StoreAsksFirst) {
    auto w = open(322);
    clearLog();
    ui->expectQuestion("Are you sure you want to save parameters to flash?", false);
    w->SetSN_Click();
    EXPECT_TRUE(commands().empty());
    ui->expectQuestion("Are you sure you want to save parameters to flash?", true);
    ui->expectMessage("Store to Flash done!");
    w->SetSN_Click();
    EXPECT_EQ(commands(), Frames{"STORE"});
    EXPECT_EQ(ui->questions()[0].title, "Store to Flash");
}

TEST_F(TcsSetup, TheParameterFileRoundTripsAndABadLineLoadsNothing) {
    auto w = open(322);
    w->DirPol2->setChecked(true);
    w->HomePol2->setChecked(true);
    w->Microstep->setCurrentText("4");
    w->RT->click();  // the user's: checked
    w->HCA->setText("100");
    const std::string path = folder.path() + "/a.par";
    ui->answerSave(path).expectMessage("Save Parameters to file done!");
    w->SaveParameters_Click();
    EXPECT_EQ(platform::readFile(path),
              "5\r\n01\r\n4\r\n1000\r\n500\r\n9600\r\n1\r\n0\r\n0\r\n0\r\n0\r\n100\r\n");
    const tcsSetup::ParameterValues saved = w->Values();
    w->Close_Click();
    auto fresh = open(322);
    ui->answerOpen(path);
    fresh->OpenParameters_Click();
    EXPECT_EQ(fresh->Values(), saved);
    fresh->Close_Click();

    ASSERT_TRUE(platform::writeFileAtomic(
        path, "5\r\n01\r\n4\r\n1000\r\n500\r\n14400\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    auto other = open(322);
    const tcsSetup::ParameterValues before = other->Values();
    ui->answerOpen(path).expectMessage("Line 6 of " + path + " holds no valid value; nothing was loaded.");
    other->OpenParameters_Click();
    EXPECT_EQ(other->Values(), before);
    // An older, shorter file sets what it holds and leaves the rest.
    ASSERT_TRUE(platform::writeFileAtomic(path, "31\r\n07\r\n2\r\n"));
    other->baudCombo->setCurrentText("38400");
    ui->answerOpen(path);
    other->OpenParameters_Click();
    EXPECT_TRUE(other->sapol2->isChecked());
    EXPECT_EQ(other->DeviceIDCombo->currentText(), "07");
    EXPECT_EQ(other->Microstep->currentText(), "2");
    EXPECT_EQ(other->RunCurrentSelect->currentText(), before.runCurrent.c_str());
    EXPECT_EQ(other->baudCombo->currentText(), "38400");
    ui->answerOpen("*.par");
    other->OpenParameters_Click();
    // An empty file and an oversized one are refused: they are said and change nothing.
    const tcsSetup::ParameterValues shown = other->Values();
    for (const auto& refused : testsupport::RefusedParameterFiles(folder.path())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        other->OpenParameters_Click();
        EXPECT_EQ(other->Values(), shown);
    }
    ui->answerSave("").expectMessage("No Parameter File Name!");
    other->SaveParameters_Click();
    // A file's grey box is a value of the file: it is saved as it came.
    const std::string grey = "5\r\n01\r\n4\r\n1000\r\n500\r\n9600\r\n2\r\n0\r\n0\r\n0\r\n0\r\n100\r\n";
    ASSERT_TRUE(platform::writeFileAtomic(path, grey));
    ui->answerOpen(path);
    other->OpenParameters_Click();
    EXPECT_EQ(other->RT->checkState(), Qt::PartiallyChecked);
    ui->answerSave(path + "2").expectMessage("Save Parameters to file done!");
    other->SaveParameters_Click();
    EXPECT_EQ(platform::readFile(path + "2"), grey);
}

TEST_F(TcsSetup, TheMainWindowHandsItsPortOverAndTakesItBack) {
    auto main = loadMain();
    clearLog();
    bool mainPortClosedInside = false;
    ui->onModal([&](QDialog& w) {
        mainPortClosedInside = !main->MSComm1.PortOpen();
        main->Timer1_Timer();  // paused: sends nothing
        dynamic_cast<SetupParameters&>(w).Close_Click();
    });
    click(main->Setup);
    EXPECT_TRUE(mainPortClosedInside);
    EXPECT_EQ(commands().front(), "DN");
    EXPECT_EQ(commands().back(), "RT");  // the upload, and no poll in between
    EXPECT_TRUE(main->MSComm1.PortOpen());
    EXPECT_FALSE(main->PausePolling);
    EXPECT_EQ(portOpenCount(1), 3);  // main, setup, main again
}

// The firmware the main window read is what the setup window it opens asks and greys by.
TEST_F(TcsSetup, TheMainWindowHandsTheFirmwareItReadToTheSetupWindow) {
    const std::pair<int, Frames> cases[] = {
        {316, {"DN", "CURR", "CURI", "MS", "POL", "SLOAD", "DB", "RT"}},
        {322, {"DN", "CURR", "CURI", "MS", "POL", "DL", "LCA", "HCA", "DOBOOT", "SLOAD", "DB", "RT"}},
    };
    for (const auto& [firmware, expected] : cases) {
        device->setFirmware(firmware);
        auto main = loadMain();
        clearLog();
        bool limitEnabled = false, lcaEnabled = false;
        ui->onModal([&](QDialog& w) {
            auto& setup = dynamic_cast<SetupParameters&>(w);
            limitEnabled = setup.DisableLimit->isEnabled();
            lcaEnabled = setup.LCA->isEnabled();
            setup.Close_Click();
        });
        click(main->Setup);
        EXPECT_EQ(commands(), expected) << firmware;
        EXPECT_EQ(limitEnabled, firmware >= 317) << firmware;
        EXPECT_EQ(lcaEnabled, firmware >= 322) << firmware;
    }
}

}  // namespace

namespace {

std::string LinkMessage(const testsupport::ReplyFault& f, const std::string& command) {
    return f.kind == sim::FaultKind::Silence ? "No Reply to Command: " + command : std::string("No Response!");
}

// Each write of Down answered with "?", junk, nothing or not at all ends the download there, named:
// nothing after it, no success text. The Store button judges the same replies the same way.
TEST_F(TcsSetup, DownStopsAtAWriteThatIsNotAcknowledgedAndStoreJudgesAlike) {
    Frames all;
    {
        auto w = open(322);
        clearLog();
        ui->expectMessage("Download Done!");
        w->DownloadPar_Click();
        all = commands();
        w->Close_Click();
    }
    for (const std::string& command : testsupport::WritesOf(all)) {
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
            SCOPED_TRACE(command + " " + std::to_string(static_cast<int>(f.kind)));
            device->faults().clear();
            auto w = open(322);
            device->faults().add(testsupport::FaultAt(f, command));
            clearLog();
            if (f.losesLink)
                ui->expectMessage(LinkMessage(f, command));
            else
                ui->expectMessage(testsupport::NamesRefusal(command, testsupport::FaultReply(f, command)));
            w->DownloadPar_Click();
            ui->verify();
            EXPECT_EQ(commands(), testsupport::SentThrough(all, command));
            w->Close_Click();
        }
    }
    for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        device->faults().clear();
        auto w = open(322);
        device->faults().add(testsupport::FaultAt(f, "STORE"));
        clearLog();
        ui->expectQuestion("Are you sure you want to save parameters to flash?", true)
            .expectMessage(f.losesLink ? LinkMessage(f, "STORE") : std::string("Error setting flash!"));
        w->SetSN_Click();
        ui->verify();
        EXPECT_EQ(commands(), Frames{"STORE"});
        w->Close_Click();
    }
}

// A query failing for good: each Upload says so, the link's message or the settings not read.
TEST_F(TcsSetup, EveryUploadThatLeavesASettingNotReadSaysSoEachTime) {
    for (const testsupport::ReplyFault& f : testsupport::ReplyFaults()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        device->faults().clear();
        auto w = open(322);
        device->faults().add(testsupport::FaultAt(f, "LCA", 0));
        for (int click = 0; click < 2; ++click) {
            ui->expectMessage(f.losesLink ? LinkMessage(f, "LCA") : setting::NotReadMessage({"LCA"}, ""));
            w->UploadPar_Click();
            ui->verify();
        }
        device->faults().clear();
        w->Close_Click();
    }
}

}  // namespace
