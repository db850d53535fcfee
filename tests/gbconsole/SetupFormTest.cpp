// The setup window: the read and its firmware gates, the download, the parameter file.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "common/core/SettingOrigin.h"
#include "gbconsole/SetupForm.h"
#include "platform/Sleep.h"
#include "tests/gbconsole/GbFixture.h"
#include "tests/support/FileLines.h"
#include "tests/support/SetupFaults.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Opens the setup window over a polling main window and checks what it sends to a simulated
// device, what it shows and what it keeps in a parameter file. Loading or Upload reads the
// settings; Command4 writes them and ends with STORE, but is refused while a setting is still
// unread; Command1 and Command2 save and open the file. Both windows share one link, so many tests
// end with a tick of the main window. before marks where counting starts in the command log, and
// setup has to be released before its main window is replaced.
class Setup : public gbtest::Fixture {
  protected:
    // A setup window loaded on a polling main window.
    SetupForm& open(int firmware = 316, bool linked = true) {
        // The main window comes first because the setup window takes its link from it and has it
        // as parent.
        polling(firmware);
        setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
        // ComStatus must be set before Form_Load, which reads it: when it is false the load shows
        // "Communication not open!" and sends nothing.
        setup->ComStatus = linked;
        // The mark is set after polling(), so commands the main window sent while starting are
        // left out of sent().
        before = usbCommands().size();
        setup->Form_Load();
        return *setup;
    }
    std::vector<std::string> sent() const { return commandsSince(before); }
    // Moves the mark before the click, so the result holds this download alone and a later sent()
    // counts from here, no longer from the load.
    std::vector<std::string> download() {
        before = usbCommands().size();
        setup->Command4->click();
        return sent();
    }
    // Gives the names of the greyed widgets. Qt also reports a widget as disabled when its parent
    // is, so the children of a disabled group are listed too.
    std::vector<std::string> disabled() const {
        std::vector<std::string> names;
        for (QWidget* w : setup->findChildren<QWidget*>()) {
            if (!w->isEnabled() && !w->objectName().isEmpty())
                names.push_back(w->objectName().toStdString());
        }
        // findChildren follows the widget tree; sorting makes the list comparable with the sorted
        // lists of the tests.
        std::sort(names.begin(), names.end());
        return names;
    }
    // As a member of the derived class it is destroyed before the fixture's window. The other way
    // round, the window would delete its child and this pointer would delete it a second time.
    std::unique_ptr<SetupForm> setup;
    std::size_t before = 0;
};

// What a firmware lacks is neither asked for nor left enabled. Versions 107 and 108 differ in the
// DOPol buttons alone, 112 adds three queries, and 116 adds HCA and leaves nothing greyed.
TEST_F(Setup, TheReadFollowsTheFirmware) {
    const std::vector<std::string> base = {"DN", "VER", "ICN", "ACR", "CUR", "DL", "POL"};
    // The added queries come after the base ones in the order given, and that order is compared:
    // HCA is read last, after SLOAD.
    auto with = [&](std::initializer_list<std::string> more) {
        auto all = base;
        all.insert(all.end(), more);
        return all;
    };
    const std::vector<std::string> early = {
        "DIPol",      "DIPolHigh",     "DIPolLow",     "DOBOOT", "DOBOOTLabel", "EOBOOT",    "EOBOOTLabel",
        "EnablePol",  "EnablePolHigh", "EnablePolLow", "HCA",    "HCALabel",    "HomePol",   "HomePolHigh",
        "HomePolLow", "LCA",           "LCALabel",     "Label1", "RunOnBoot1",  "SAPolHigh", "SAPolLow"};
    // Sorts after adding, because disabled() returns its names sorted.
    auto plus = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        std::sort(v.begin(), v.end());
        return v;
    };
    struct Case {
        int firmware;
        std::vector<std::string> queries;
        std::vector<std::string> disabled;
    } cases[] = {
        {107, with({"SLOAD"}), plus(early, {"DOPol", "DOPolHigh", "DOPolLow"})},
        {108, with({"SLOAD"}), plus(early, {})},
        {112, with({"DOBOOT", "EOBOOT", "LCA", "SLOAD"}),
         plus({"HCA", "HCALabel", "Label1", "SAPolHigh", "SAPolLow"}, {})},
        {116, with({"DOBOOT", "EOBOOT", "LCA", "SLOAD", "HCA"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        open(c.firmware);
        EXPECT_EQ(sent(), c.queries);
        EXPECT_EQ(disabled(), c.disabled);
        EXPECT_EQ(setup->DN->currentText(), "01");
        // The setup window goes first, as it is a child of the window released next.
        setup.reset();
        window.reset();
    }
}

// SLOAD holds one bit for each box, 1 for RunOnBoot and 2 for RunOnBoot1. At 112 the word 3 checks
// both; at 111 the same word leaves RunOnBoot clear.
TEST_F(Setup, AutoRunBitsBeforeAndFrom112) {
    // Below 112 "Auto Run 1" is never read: it shows so.
    for (auto [firmware, first, second] :
         {std::tuple{111, false, Qt::PartiallyChecked}, {112, true, Qt::Checked}}) {
        SCOPED_TRACE(firmware);
        polling(firmware);
        ASSERT_EQ(gbDevice->command("SLOAD=3"), "OK");
        // Built by hand and not by open(), because the device must be given its word between
        // polling() and the load.
        setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
        setup->ComStatus = true;
        setup->Form_Load();
        EXPECT_EQ(setup->RunOnBoot->isChecked(), first);
        EXPECT_EQ(setup->RunOnBoot1->checkState(), second);
        setup.reset();
        window.reset();
    }
}

// Each of the seven lowest bits stands for one pair of buttons. 37 is 32 + 4 + 1, so bits 0, 2 and
// 5 are high: direction, home and enable. 128 sets only a bit that has no button, and all seven
// stay low.
TEST_F(Setup, PolarityWords) {
    for (auto [word, high] :
         {std::pair{"37", std::vector<bool>{true, false, true, false, false, true, false}},
          {"128", std::vector<bool>(7, false)}}) {
        SCOPED_TRACE(word);
        polling();
        // The device refuses to be set to 128, so that word can reach the window only through the
        // faked reply below. word is a char pointer, hence the comparison by way of std::string.
        ASSERT_EQ(gbDevice->command(std::string("POL=") + word),
                  word == std::string("128") ? "?POL=128" : "OK");
        if (std::string(word) == "128")
            gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "POL", 1, "128"));
        setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
        setup->ComStatus = true;
        setup->Form_Load();
        // Listed in bit order, so index i is the button for bit i.
        const QRadioButton* highs[] = {setup->DirPolHigh, setup->LimitPolHigh, setup->HomePolHigh,
                                       setup->DOPolHigh,  setup->DIPolHigh,    setup->EnablePolHigh,
                                       setup->SAPolHigh};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(highs[i]->isChecked(), high[static_cast<std::size_t>(i)]) << i;
        setup.reset();
        window.reset();
    }
}

// "GBQ5" has one digit where a device number takes two. The number is then left unselected, which
// is index -1, and the rest of the read goes on over the same handle.
TEST_F(Setup, AnUndecodableDeviceNumberIsNotReadAndClosesNothing) {
    polling();
    // A value set before the load, to show that a query after the bad DN was read and displayed.
    gbDevice->command("CUR=1200");
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "DN", 1, "GBQ5"));
    setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
    setup->ComStatus = true;
    // Handles closed earlier are forgotten, so the list shows what the load alone closed.
    usbCalls->closed.clear();
    setup->Form_Load();
    EXPECT_TRUE(setup->ComStatus) << "no lost link";
    EXPECT_EQ(setup->DN->currentIndex(), -1);
    EXPECT_EQ(setup->RunCurrent->text(), "1200") << "the read went on";
    EXPECT_THAT(usbCalls->closed, IsEmpty());
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST")) << "the main window polls on";
}

// One bad reply at the load: its setting (after a lost link, those read after it too) not read, and the
// download names them, sending nothing. Upload takes a link lost on the way again at once, reads it
// all, and the download then writes what was read; the main window polls on.
TEST_F(Setup, AfterABadReplyUploadReadsAgainAndDownloadWritesWhatWasRead) {
    // The last two cases lose the link. CUR is asked before POL, so silence at CUR leaves Polarity
    // unread as well, and the test looks for that name in the message.
    const testsupport::SetupFault cases[] = {
        {"SLOAD", sim::FaultKind::Garbage, "\x81\x82?", "", "Auto Run 0"},
        {"POL", sim::FaultKind::ErrorReply, "?", "", "Polarity"},
        {"DL", sim::FaultKind::ErrorReply, "?DL", "", "Disable Limit"},
        {"POL", sim::FaultKind::UsbEmptyReply, "", "Communication Error!", "Polarity"},
        {"CUR", sim::FaultKind::Silence, "", "Communication Error!", "Polarity"},
    };
    for (const testsupport::SetupFault& c : cases) {
        SCOPED_TRACE(c.query);
        // The old setup window must go before polling() replaces the main window that is its
        // parent.
        setup.reset();
        // Firmware 116 has every setting the download can write, so the whole list can be
        // compared.
        polling(116);
        // Values are given to the device itself, so the writes below show that Upload read them
        // and the window did not fall back on values of its own.
        for (const char* set : {"POL=37", "LCA=12", "HCA=34", "DOBOOT=2", "EOBOOT=1", "SLOAD=3", "DL=1",
                                "CUR=1200", "ACR=300", "ICN=20"})
            ASSERT_EQ(gbDevice->command(set), "OK") << set;
        gbDevice->faults().add(c.fault());
        setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
        setup->ComStatus = true;
        if (*c.message)
            ui->expectMessage(c.message);
        setup->Form_Load();
        ui->verify();
        // The refusal comes whether or not the link was lost: a setting that was not read blocks
        // the download before the first write.
        ui->expectMessage(testing::HasSubstr(c.unread));
        EXPECT_THAT(download(), IsEmpty());
        ui->verify();
        // The user's Upload takes the device again at once, before the main window's probe.
        setup->Upload->click();
        ui->verify();
        EXPECT_TRUE(setup->ComStatus);
        EXPECT_EQ(setup->RunCurrent->text(), "1200");
        ui->expectMessage("Parameters Downloaded!");
        // POL and SLOAD are written with a space after the equals sign, the other values without
        // one. DN goes first and STORE last.
        EXPECT_THAT(download(), ElementsAre("DN=GBQ01", "POL= 37", "LCA=12", "HCA=34", "DOBOOT=2", "EOBOOT=1",
                                            "SLOAD= 3", "DL=1", "CUR=1200", "ACR=300", "ICN=20", "STORE"));
        ui->verify();
        EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST")) << "the main window polls on";
    }
}

// Each setting query of the load, each fault once: "?" or junk leaves that setting not read and the rest
// read (the link stays); a silent or empty reply leaves it and every setting after it not read. The
// download then names exactly those, with the link still lost, and sends nothing.
TEST_F(Setup, AFaultAtAnyQueryOfTheLoadLeavesThoseSettingsNotReadAndTheDownloadNamesThem) {
    // Held in the order the load asks, since a lost link leaves unread everything from the failing
    // query on. SLOAD stands for two settings.
    const testsupport::LoadQueries load = {
        {"ICN", {"Idle Time"}},     {"ACR", {"Idle Current"}}, {"CUR", {"Run Current"}},
        {"DL", {"Disable Limit"}},  {"POL", {"Polarity"}},     {"DOBOOT", {"DO Boot"}},
        {"EOBOOT", {"EO Boot"}},    {"LCA", {"LCA"}},          {"SLOAD", {"Auto Run 0", "Auto Run 1"}},
        {"HCA", {"HCA"}}};
    // The order the download names them in.
    const std::vector<std::string> named = {"Polarity", "Auto Run 0", "Disable Limit", "Run Current",
                                            "Idle Current", "Idle Time", "LCA", "HCA", "DO Boot", "EO Boot",
                                            "Auto Run 1"};
    // The index is needed as well as the query, because the settings expected to be unread depend
    // on the position in the list.
    for (std::size_t k = 0; k < load.size(); ++k) {
        const char* query = load[k].first;
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults(sim::FaultKind::UsbEmptyReply)) {
            const bool lost = f.losesLink;
            SCOPED_TRACE(std::string(query) + " " + std::to_string(static_cast<int>(f.kind)));
            setup.reset();
            polling(116);
            sim::Fault fault = gbtest::MakeFault(f.kind, query, 1, f.text);
            gbDevice->faults().add(fault);
            setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
            setup->ComStatus = true;
            if (lost)
                ui->expectMessage("Communication Error!");
            setup->Form_Load();
            ui->verify();
            // Junk or a question mark is still an answer, so ComStatus drops only for the faults
            // that lose the link.
            EXPECT_EQ(setup->ComStatus, !lost);
            ui->expectMessage(setting::NotReadMessage(testsupport::NotReadAfter(load, k, lost, named)));
            EXPECT_THAT(download(), IsEmpty());
            ui->verify();
        }
    }
}

TEST_F(Setup, WithoutALinkNothingIsSent) {
    // Expected before open(), because the load inside it already shows the message.
    ui->expectMessage("Communication not open!");
    auto& s = open(316, false);
    // The list of device numbers stays empty when the load finds no link.
    EXPECT_EQ(s.DN->count(), 0);
    // The download complains about the unread settings and not about the link, so that check comes
    // first.
    ui->expectMessage(testing::HasSubstr("could not be read from the device"));
    EXPECT_THAT(download(), IsEmpty());
    ui->expectMessage("Communication not open!");
    s.Upload->click();
    EXPECT_THAT(sent(), IsEmpty());
}

// All seven high buttons give 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127. RunOnBoot clear and RunOnBoot1
// checked give 0 + 2 = 2. HCA, DOBOOT and EOBOOT are left alone and go back as the 0 that was
// read.
TEST_F(Setup, TheDownloadsBytes) {
    auto& s = open();
    for (QRadioButton* b : {s.DirPolHigh, s.LimitPolHigh, s.HomePolHigh, s.DOPolHigh, s.DIPolHigh,
                            s.EnablePolHigh, s.SAPolHigh})
        b->setChecked(true);
    s.RunOnBoot->setChecked(false);
    s.RunOnBoot1->setChecked(true);
    s.DisableLimit->setChecked(true);
    // The list starts at 00, so index 5 is the device number 05.
    s.DN->setCurrentIndex(5);
    s.LCA->setText("40");
    s.RunCurrent->setText("1200");
    s.IdleCurrent->setText("300");
    s.IdleCounter->setText("20");
    ui->expectMessage("Parameters Downloaded!");
    EXPECT_THAT(download(), ElementsAre("DN=GBQ05", "POL= 127", "LCA=40", "HCA=0", "DOBOOT=0", "EOBOOT=0",
                                        "SLOAD= 2", "DL=1", "CUR=1200", "ACR=300", "ICN=20", "STORE"));
    EXPECT_EQ(gbDevice->polarity(), 127);
    EXPECT_EQ(gbDevice->autoRun(), 2);
    EXPECT_TRUE(gbDevice->stored());
    // The new number shows in the product string too, the name by which the device is listed on
    // USB.
    EXPECT_EQ(gbDevice->usbProductString(), "ZRN-GB GBQ05");
}

// The limits themselves are valid: 100 and 2000 for the run current, 1 and 100 for the idle
// counter. A number outside them drops its own parameter only; the others are written and stored,
// and a second message names the one left out.
TEST_F(Setup, RangeBoundaries) {
    auto& s = open();
    struct Case {
        QLineEdit* box;
        const char* value;
        const char* sent;  // nullptr: the range message instead
        const char* message;
    } cases[] = {
        {s.RunCurrent, "99", nullptr, "Current Range Error!"},
        {s.RunCurrent, "100", "CUR=100", nullptr},
        {s.RunCurrent, "2000", "CUR=2000", nullptr},
        {s.RunCurrent, "2001", nullptr, "Current Range Error!"},
        {s.IdleCurrent, "2001", nullptr, "Current Range Error!"},
        {s.IdleCounter, "0", nullptr, "Idle Counter Range Error!  Must be between 1 and 100"},
        {s.IdleCounter, "1", "ICN=1", nullptr},
        {s.IdleCounter, "100", "ICN=100", nullptr},
        {s.IdleCounter, "101", nullptr, "Idle Counter Range Error!  Must be between 1 and 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box->objectName().toStdString()) + " " + c.value);
        // One window serves all the cases, so the three boxes get valid values again before one of
        // them is changed. A bad value left from the case before would bring messages of its own.
        s.RunCurrent->setText("500");
        s.IdleCurrent->setText("500");
        s.IdleCounter->setText("50");
        c.box->setText(c.value);
        const std::string name = c.box == s.RunCurrent    ? "Run Current"
                                 : c.box == s.IdleCurrent ? "Idle Current"
                                                          : "Idle Time";
        if (c.message) {
            ui->expectMessage(c.message);
            ui->expectMessage("Not downloaded: " + name +
                              ". The other parameters were downloaded and stored.");
        } else {
            ui->expectMessage("Parameters Downloaded!");
        }
        const auto out = download();
        ui->verify();
        // STORE is sent even after a range error, since the remaining parameters are to be kept.
        EXPECT_EQ(out.back(), "STORE");
        const std::string word = c.box == s.RunCurrent ? "CUR=" : c.box == s.IdleCurrent ? "ACR=" : "ICN=";
        // Looks for the parameter by its prefix, so for a value out of range the test proves that
        // no write of it was sent, whatever its number.
        const auto hit =
            std::find_if(out.begin(), out.end(), [&](const std::string& x) { return x.rfind(word, 0) == 0; });
        if (c.sent)
            EXPECT_EQ(hit != out.end() ? *hit : "<none>", c.sent);
        else
            EXPECT_EQ(hit, out.end());
    }
}

// An error reply and an empty reply both end the download with nothing stored, but they differ for
// the link: after the refusal ComStatus stays true and the download can be tried again, after the
// empty reply it is false.
TEST_F(Setup, ARefusedWriteEndsTheDownloadBeforeTheStore) {
    auto& s = open();
    // The star matches whatever value is written, so the fault does not depend on what the box
    // holds.
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, "LCA=*", 1, "?LCA"));
    ui->expectMessage(
        "The device refused \"LCA=0\" with \"?LCA\". Nothing more was written and nothing stored.");
    // DN and POL have reached the device before LCA is refused. What is certain after a refusal is
    // that STORE was not sent, not that nothing has changed.
    EXPECT_THAT(download(), ElementsAre("DN=GBQ01", "POL= 0", "LCA=0"));
    ui->verify();
    EXPECT_FALSE(gbDevice->stored());
    EXPECT_TRUE(s.ComStatus);

    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::UsbEmptyReply, "SLOAD=*", 1));
    ui->expectMessage("Communication Error!");
    // The refusal of LCA was set for one time only, so this download gets past it and on to SLOAD.
    const auto out = download();
    EXPECT_EQ(out.back(), "SLOAD= 0") << "the download ends at the failed exchange";
    EXPECT_FALSE(s.ComStatus);
    EXPECT_FALSE(gbDevice->stored());
    EXPECT_THAT(tick(), IsEmpty()) << "the main window says nothing more and sends nothing";
    EXPECT_EQ(window->Pos->text(), "COM ERR");
}

// Firmware 107 has no LCA, HCA, DOBOOT or EOBOOT. They are left out of the writes, and their never
// having been read does not block the download.
TEST_F(Setup, FeaturesTheFirmwareLacksAreNotWritten) {
    auto& s = open(107);
    s.RunCurrent->setText("500");
    s.IdleCurrent->setText("500");
    s.IdleCounter->setText("50");
    ui->expectMessage("Parameters Downloaded!");
    EXPECT_THAT(download(), ElementsAre("DN=GBQ01", "POL= 0", "SLOAD= 0", "DL=0", "CUR=500", "ACR=500",
                                        "ICN=50", "STORE"));
    EXPECT_TRUE(gbDevice->stored());
}

// Three kinds of unusable reply end the same way: an empty box and a download that names the
// setting. "1X" shows that a number with text behind it is not cut down to 1.
TEST_F(Setup, ASettingNotReadIsShownEmptyAndNeverWrittenBack) {
    const struct {
        const char* what;
        sim::Fault fault;
        // The box is kept by object name, since each case builds a new window and a pointer taken
        // before the loop would have nothing to point at.
        const char* box;
        std::string refusal;
    } cases[] = {
        {"an error reply", gbtest::MakeFault(sim::FaultKind::ErrorReply, "ACR", 1), "IdleCurrent",
         "Idle Current could not be read from the device; read it again or set it before downloading."},
        {"garbage", gbtest::MakeFault(sim::FaultKind::Garbage, "LCA", 1, "\x81\x82?"), "LCA",
         "LCA could not be read from the device; read it again or set it before downloading."},
        {"a reply with text", gbtest::MakeFault(sim::FaultKind::ErrorReply, "EOBOOT", 1, "1X"), "EOBOOT",
         "EO Boot could not be read from the device; read it again or set it before downloading."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.reset();  // owned by the window polling() replaces
        polling();
        gbDevice->faults().add(c.fault);
        setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
        setup->ComStatus = true;
        setup->Form_Load();
        EXPECT_EQ(setup->findChild<QLineEdit*>(c.box)->text(), "");
        ui->expectMessage(c.refusal);
        EXPECT_THAT(download(), IsEmpty());
        ui->verify();
        EXPECT_FALSE(gbDevice->stored());
    }
}

// A line feed after each reply is no part of it: the values read show as read and go back as read.
TEST_F(Setup, ALineFeedAfterTheRepliesIsNoPartOfThem) {
    // The fault is added once the main window is running, so it is the setup window's read that is
    // put to the test.
    polling();
    gbDevice->faults().add(sim::parseFault("lf"));
    setup = std::make_unique<SetupForm>(window->ChildLink(), window.get());
    setup->ComStatus = true;
    setup->Form_Load();
    for (QLineEdit* box : {setup->RunCurrent, setup->IdleCurrent, setup->IdleCounter}) {
        EXPECT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_FALSE(box->text().contains('\n')) << box->objectName().toStdString();
    }
    ui->expectMessage("Parameters Downloaded!");
    const auto written = download();
    // A line feed kept from the reply would travel back inside the written command, and this exact
    // match would fail.
    EXPECT_THAT(written, ::testing::Contains("ACR=" + setup->IdleCurrent->text().toStdString()));
    EXPECT_TRUE(gbDevice->stored());
}

// Text that is no number stops the whole download before its first write, DN included. This is
// stricter than the range check, where a true number outside the limits costs only its own
// parameter. The text after the digits must not reach the device as part of a command.
TEST_F(Setup, ATypedTextFramesNoSecondCommand) {
    auto& s = open();
    for (auto [box, message] :
         {std::pair{s.HCA, "HCA: \"100@09J+\" is not a number from 0 to 2147483647. Nothing was sent."},
          {s.DOBOOT, "DO Boot: \"1\" is not a number from 0 to 3. Nothing was sent."},
          {s.RunCurrent, "Run Current: \"500J+\" is not a number from 100 to 2000. Nothing was sent."}}) {
        const QString kept = box->text();
        // The DO Boot text ends with a carriage return and line feed. They make it invalid, yet
        // the message leaves them out and quotes just "1". "500J+" starts with a number inside the
        // range and is refused all the same.
        box->setText(box == s.HCA ? "100@09J+" : box == s.DOBOOT ? "1\r\n" : "500J+");
        ui->expectMessage(message);
        EXPECT_THAT(download(), IsEmpty());
        ui->verify();
        // The valid text is put back, so the next pass has one bad box and its message names that
        // box.
        box->setText(kept);
    }
}

// The setup window has told the user about the loss, so the main window's next tick takes it over
// without a command or a message of its own.
TEST_F(Setup, ALostLinkInTheWindowIsReportedOnce) {
    auto& s = open();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::Silence, "*"));
    ui->expectMessage("Communication Error!");
    s.Upload->click();
    EXPECT_FALSE(s.ComStatus);
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_FALSE(window->linkOpen());
}

// Saves, changes the boxes and opens the file again, so that every value checked afterwards except
// the idle counter must have come from the file.
TEST_F(Setup, SaveAndOpenTheParameterFile) {
    auto& s = open();
    s.HomePolHigh->setChecked(true);
    s.RunOnBoot->setChecked(true);
    s.DN->setCurrentIndex(7);
    s.HCA->setText("33");
    s.IdleCounter->setText("9");
    const std::string path = folder.path() + "/setup.par";
    ui->answerSave(path);
    ui->expectMessage("Save Parameters to file done!");
    s.Command1->click();
    const auto bytes = platform::readFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "4\r\n0\r\n0\r\n 1 \r\n 0 \r\n07\r\n0\r\n33\r\n 0 \r\n1000\r\n500\r\n9\r\n");

    s.HomePolLow->setChecked(true);
    s.RunOnBoot->setChecked(false);
    s.DN->setCurrentIndex(1);
    // Opening must replace a text that could not itself be saved.
    s.HCA->setText("x");
    ui->answerOpen(path);
    s.Command2->click();
    EXPECT_TRUE(s.HomePolHigh->isChecked());
    EXPECT_TRUE(s.RunOnBoot->isChecked());
    EXPECT_EQ(s.DN->currentText(), "07");
    EXPECT_EQ(s.HCA->text(), "33");
    EXPECT_EQ(s.IdleCounter->text(), "9");
    EXPECT_THAT(ui->openDialogs().back().title, "Open XRL-E1 Parameter File");

    // The folder does not exist, so the write fails after a name has been chosen.
    const std::string nowhere = folder.path() + "/missing/setup.par";
    ui->answerSave(nowhere);
    ui->expectMessage("Cannot write " + nowhere + "!");
    s.Command1->click();
    // An empty answer is a file dialog left without a name; it gets a message of its own and
    // nothing is written.
    ui->answerSave("");
    ui->expectMessage("No Parameter File Name!");
    s.Command1->click();

    // A box that holds no whole number is named before the file dialog: Open would refuse the file.
    s.LCA->setText("zz");
    // The count shows that the check on the boxes came before the dialog: had the dialog opened,
    // it would be one higher.
    const std::size_t dialogs = ui->saveDialogs().size();
    ui->expectMessage("Enter a number for LCA!");
    s.Command1->click();
    EXPECT_EQ(ui->saveDialogs().size(), dialogs);
}

TEST_F(Setup, ABadFileIsReportedWithNothingApplied) {
    auto& s = open();
    struct Case {
        const char* bytes;
        int line;
    } cases[] = {
        {"4\r\n0\r\n0\r\n 1\t\r\n 0 \r\n07\r\n0\r\n33\r\n 0 \r\n1000\r\n500\r\n", 4},
        {"4\r\n0\r\n0\r\n 1 \r\n 0 \r\n7\r\n0\r\n33\r\n 0 \r\n1000\r\n500\r\n9\r\n", 6},
        {"4\r\n0\r\n0\r\n 1 \r\n 0 \r\n07\r\nzz\r\n33\r\n 0 \r\n1000\r\n500\r\n9\r\n", 7},  // LCA
    };
    const std::string path = folder.path() + "/bad.par";
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::writeFileAtomic(path, c.bytes));
        const auto before = gbSetupFile::FormatParameterFile({});
        ui->answerOpen(path);
        ui->expectMessage("Line " + std::to_string(c.line) + " of " + path +
                          " is not valid; nothing was taken.");
        s.Command2->click();
        ui->verify();
        EXPECT_FALSE(s.HomePolHigh->isChecked());
        EXPECT_FALSE(s.RunOnBoot->isChecked());
        EXPECT_EQ(s.DN->currentText(), "01");
        EXPECT_NE(s.HCA->text(), "33");
    }
    ui->answerOpen(folder.path() + "/none.par");
    ui->expectMessage("File " + folder.path() + "/none.par does not exist!");
    s.Command2->click();
    // The same window is used for each refused file, so the checks also show that nothing builds
    // up from one to the next.
    for (const auto& refused : testsupport::RefusedParameterFiles(folder.path())) {
        ui->answerOpen(refused.path).expectMessage(refused.message);
        s.Command2->click();
        EXPECT_FALSE(s.HomePolHigh->isChecked());
        EXPECT_EQ(s.DN->currentText(), "01");
    }

    // Opening a pipe for reading waits until someone writes to it, which would hang the window.
    // The file has to be turned down by its type first, and it is reported as if it did not exist.
    const std::string fifo = folder.path() + "/fifo.par";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ui->answerOpen(fifo);
    ui->expectMessage("File " + fifo + " does not exist!");
    s.Command2->click();  // never blocks on the pipe
}

// The grey state shows only a file's 2: after a file is opened a user's click checks or clears a box,
// Download sends what the user set and Save keeps it as 0 or 1.
TEST_F(Setup, AfterAFileAClickChecksOrClearsABoxNeverGreysIt) {
    auto& s = open();
    const std::string path = folder.path() + "/boxes.par";
    struct Case {
        const char* lines;  // lines 4, 5 and 9
        Qt::CheckState opened;
    } cases[] = {
        {" 0 ", Qt::Unchecked},
        {" 1 ", Qt::Checked},
        {" 2 ", Qt::PartiallyChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A std::string is needed here so that the plus signs below join text.
        const std::string l = c.lines;
        ASSERT_TRUE(platform::writeFileAtomic(
            path,
            "0\r\n0\r\n0\r\n" + l + "\r\n" + l + "\r\n01\r\n0\r\n0\r\n" + l + "\r\n500\r\n500\r\n50\r\n"));
        ui->answerOpen(path);
        s.Command2->click();
        for (QCheckBox* box : {s.RunOnBoot, s.RunOnBoot1, s.DisableLimit})
            EXPECT_EQ(box->checkState(), c.opened);
        // Two clicks: each one checks or clears, none greys.
        for (int click = 0; click < 2; ++click) {
            // RunOnBoot, RunOnBoot1 and DisableLimit are all clicked in both rounds, so a box
            // opened as grey also shows where its second click leads.
            for (QCheckBox* box : {s.RunOnBoot, s.RunOnBoot1, s.DisableLimit}) {
                box->click();
                EXPECT_NE(box->checkState(), Qt::PartiallyChecked) << box->objectName().toStdString();
            }
        }
        // Brings the boxes to one known state whatever the file held: RunOnBoot1 and DisableLimit
        // checked, RunOnBoot clear. The expected writes are then the same in all three cases,
        // SLOAD 0 + 2 = 2 and DL 1.
        for (QCheckBox* box : {s.RunOnBoot1, s.DisableLimit}) {
            if (box->checkState() != Qt::Checked)
                box->click();
        }
        if (s.RunOnBoot->checkState() == Qt::Checked)
            s.RunOnBoot->click();
        ui->expectMessage("Parameters Downloaded!");
        const auto out = download();
        ui->verify();
        EXPECT_EQ(std::count(out.begin(), out.end(), "SLOAD= 2"), 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), "DL=1"), 1);
        ui->answerSave(path);
        ui->expectMessage("Save Parameters to file done!");
        s.Command1->click();
        const auto saved = platform::readFile(path).value_or("");
        EXPECT_EQ(saved.substr(saved.find("0\r\n0\r\n0\r\n") + 9, 14), " 0 \r\n 1 \r\n01\r\n");
        EXPECT_EQ(saved.find(" 2 "), std::string::npos);
    }
}

// The file has 11 lines with bare line feeds. Opening it sets the boxes of those lines and leaves
// the idle counter as the user had it.
TEST_F(Setup, AnOlderShorterFileAppliesTheLinesItHolds) {
    auto& s = open();
    // Typed before opening, so that a counter cleared or set to a default by the short file would
    // be noticed.
    s.IdleCounter->setText("9");
    const std::string path = folder.path() + "/old.par";
    ASSERT_TRUE(platform::writeFileAtomic(path, "4\n0\n0\n 1 \n 0 \n07\n0\n33\n 0 \n1000\n700\n"));
    ui->answerOpen(path);
    s.Command2->click();
    EXPECT_TRUE(s.HomePolHigh->isChecked());
    EXPECT_EQ(s.DN->currentText(), "07");
    EXPECT_EQ(s.IdleCurrent->text(), "700");
    EXPECT_EQ(s.IdleCounter->text(), "9") << "line 12 is not in the file";
}

}  // namespace

namespace {

// Each write of the download, STORE last, answered with "?", junk, nothing or not at all ends it there,
// named: nothing after it, nothing stored, no success text.
TEST_F(Setup, TheDownloadStopsAtAWriteOrStoreThatIsNotAcknowledged) {
    // A first download without faults supplies the list of commands, so the cases below follow the
    // real order of the writes and end with STORE.
    open();
    ui->expectMessage("Parameters Downloaded!");
    const std::vector<std::string> all = download();
    ui->verify();
    ASSERT_EQ(all.back(), "STORE");
    for (const std::string& command : testsupport::WritesOf(all)) {
        for (const testsupport::ReplyFault& f : testsupport::ReplyFaults(sim::FaultKind::UsbEmptyReply)) {
            SCOPED_TRACE(command + " " + std::to_string(static_cast<int>(f.kind)));
            // Each case begins with a new window and a device without faults, since a fault from
            // the case before could otherwise end this download early.
            setup.reset();
            gbDevice->faults().clear();
            open();
            gbDevice->faults().add(testsupport::FaultAt(f, command));
            // A lost link has the general message; a reply that is no acknowledgement has one that
            // names the command and quotes the reply.
            if (f.losesLink)
                ui->expectMessage("Communication Error!");
            else
                ui->expectMessage(testsupport::NamesRefusal(command, testsupport::FaultReply(f, command)));
            // The command that failed is itself in the log, as it was sent, and it must be the
            // last one there.
            EXPECT_EQ(download(), testsupport::SentThrough(all, command));
            ui->verify();
        }
    }
}

// A query failing for good: each Upload says so, the link's message or the settings not read.
TEST_F(Setup, EveryUploadThatLeavesASettingNotReadSaysSoEachTime) {
    for (const testsupport::ReplyFault& f : testsupport::ReplyFaults(sim::FaultKind::UsbEmptyReply)) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.kind)));
        setup.reset();
        open();
        // A count of 0 keeps the fault in place for both clicks, where a 1 would let the second
        // Upload succeed.
        gbDevice->faults().add(testsupport::FaultAt(f, "LCA", 0));
        for (int click = 0; click < 2; ++click) {
            ui->expectMessage(f.losesLink ? std::string("Communication Error!")
                                          : setting::NotReadMessage({"LCA"}, ""));
            setup->Upload->click();
            ui->verify();
        }
        // The lasting fault is removed before the next pass, whose open() has to read all the
        // settings without a message.
        gbDevice->faults().clear();
    }
}

}  // namespace
