// The setup windows on a device primed with values other than the defaults: one query of the load
// answered with "?", with junk or not at all leaves that setting not read; Down / Write / Save then send
// nothing, write no file and name it. With no fault the window writes back exactly what the device held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/core/SettingOrigin.h"
#include "hvconsole/ChooseSetup.h"
#include "hvconsole/DIO.h"
#include "hvconsole/EZSetup.h"
#include "hvconsole/ReadingDriver.h"
#include "hvconsole/Setup.h"
#include "platform/TextFile.h"
#include "tests/hvconsole/SetupFixture.h"

namespace {

using hvtest::choose;
using hvtest::Commands;
using hvtest::text;
using ::testing::ElementsAreArray;

enum class Fault { None, Error, Junk, OutOfForm, Silence, Empty };

const char* FaultName(Fault f) {
    switch (f) {
        case Fault::None: return "none";
        case Fault::Error: return "?";
        case Fault::Junk: return "junk";
        case Fault::OutOfForm: return "out of form";
        case Fault::Silence: return "silence";
        case Fault::Empty: return "empty";
    }
    return "";
}

// The device's answer to the next `command`: "?" and the command, garbage bytes, a number the field
// cannot hold, nothing at all, or an empty line. The last two lose the link.
sim::Fault MakeFault(Fault f, const std::string& command, const std::string& outOfForm = "") {
    switch (f) {
        case Fault::Error: return {sim::FaultKind::ErrorReply, command, 1, 0, ""};
        case Fault::Junk: return {sim::FaultKind::Garbage, command, 1, 0, ""};
        case Fault::OutOfForm: return {sim::FaultKind::Garbage, command, 1, 0, outOfForm};
        case Fault::Empty: return {sim::FaultKind::EmptyReply, command, 1, 0, ""};
        default: return hvtest::silence(command, 1);
    }
}
bool LosesTheLink(Fault f) {
    return f == Fault::Silence || f == Fault::Empty;
}
std::string LinkMessage(Fault f, const std::string& command) {
    return f == Fault::Silence ? "No Reply to Command: " + command : "No Response!";
}

struct SetupFaults : hvtest::SetupWindowTest {
    QTemporaryDir folder;
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    // The link as the main window takes it back after a loss.
    void linkBack() {
        hvLink.state.Linked();
        hvLink.state.Answered();
    }
    void passTransfers() {
        ui->onModal([this](QDialog& w) {
            clock->advance(2000);
            w.accept();
        });
    }
    // Save: refused with the message before any file dialog, no file written.
    void expectSaveRefused(QPushButton* save, const std::string& message, const char* file) {
        const std::size_t dialogs = ui->saveDialogs().size();
        ui->expectMessage(message);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(ui->saveDialogs().size(), dialogs);
        EXPECT_FALSE(platform::fileExists(path(file)));
    }
};

// ---- advanced setup

// The load's queries in order, with the name the refusal gives each setting (both Auto Run boxes come
// from "SLOAD"), a reply of the field's type it cannot hold, and the device's value.
struct Query {
    const char* command;
    std::vector<std::string> names;
    const char* outOfForm;
    const char* primed;
};
const std::vector<Query> kAdvancedLoad = {
    {"TOC", {"Time-out Counter (TOC)"}, "1e9", "500"},
    {"EOBOOT", {"EO Boot (EOBOOT)"}, "x", "1"},
    {"DOBOOT", {"DO Boot (DOBOOT)"}, "3 3", "3"},
    {"HCA", {"HCA"}, "OK", "7"},
    {"LCA", {"LCA"}, "-", "2"},
    {"EDEC", {"Enable Decel (EDEC)"}, "2", "1"},
    {"IERR", {"IERR"}, "-1", "1"},
    {"RZ", {"RZ"}, "10", "1"},
    {"SLOAD", {"Auto Run 0 (SLOAD)", "Auto Run 1 (SLOAD)"}, "4", "3"},
    {"DB", {"Baud Rate (DB)"}, "7", "3"},
    {"SL", {"Posicheck Enable (SL)"}, "3", "1"},
    {"SLT", {"Tol Range (SLT)"}, "five", "4"},
    {"SLE", {"Error Range (SLE)"}, "9 00", "900"},
    {"SLA", {"Max Attempt (SLA)"}, "", "6"},
    {"SLR", {"Ratio (SLR)"}, "0.5.1", "0.5"},
    {"DN", {"Device ID (DN)"}, "HVQ1", ""},
    {"POL", {"Polarity (POL)"}, "-2", "9522"},
    {"EDIO", {"DIO Control Enable (EDIO)"}, "01x", "1"},
    {"RT", {"ID appended to response (RT)"}, "2", "1"},
};

struct AdvancedFaults : SetupFaults {
    void prime() {
        for (const Query& q : kAdvancedLoad)
            if (*q.primed)
                device({std::string(q.command) + "=" + q.primed});
    }
};

// What the download writes for a device as primed: every setting back as it was.
const Commands kAdvancedRoundTrip{"SR=0",  "ABORT", "EOBOOT=1", "DOBOOT=3", "TOC=500",  "LCA=2",  "HCA=7",
                                  "EDEC=1", "IERR=1", "RZ=1",    "POL= 9522", "SLOAD=3", "DN",     "DB",
                                  "SL=1",  "SLT=4", "SLE=900",  "SLA=6",    "SLR=0.5",  "DOBOOT=3", "EOBOOT=1",
                                  "EDIO=1", "RT=1",  "STORE"};

TEST_F(AdvancedFaults, WithNoFaultDownWritesBackExactlyWhatTheDeviceHeld) {
    prime();
    auto w = loadedWindow<::Setup>();
    EXPECT_TRUE(w->EOPolHigh->isChecked());  // 9522: Dir, Limit, Home, x2, Output, Enable
    EXPECT_TRUE(w->EncoderX2->isChecked());
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_THAT(sent(), ElementsAreArray(kAdvancedRoundTrip));
    EXPECT_EQ(hv->command("POL"), "9522");
    EXPECT_EQ(hv->command("SLOAD"), "3");
}

// Each query of the load, each fault: the setting shows not read; Down and Save name it and nothing
// goes out. After a lost link the settings from that query on are not read, and the rest are read.
TEST_F(AdvancedFaults, ASettingTheLoadCouldNotReadIsNeverWrittenBack) {
    for (std::size_t at = 0; at < kAdvancedLoad.size(); ++at) {
        const Query& q = kAdvancedLoad[at];
        for (Fault f : {Fault::Error, Fault::Junk, Fault::OutOfForm, Fault::Silence, Fault::Empty}) {
            SCOPED_TRACE(std::string(q.command) + " " + FaultName(f));
            prime();
            linkBack();
            hv->faults().add(MakeFault(f, q.command, q.outOfForm));
            if (LosesTheLink(f))
                ui->expectMessage(LinkMessage(f, q.command));
            auto w = loadedWindow<::Setup>();
            ui->verify();
            std::vector<std::string> unread;
            for (std::size_t i = at; i < (LosesTheLink(f) ? kAdvancedLoad.size() : at + 1); ++i)
                unread.insert(unread.end(), kAdvancedLoad[i].names.begin(), kAdvancedLoad[i].names.end());
            // Also with the link still lost: the one message naming them.
            ui->expectMessage(setting::NotReadMessage(unread));
            QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
            EXPECT_THAT(sent(), ::testing::IsEmpty());

            choose(w->MicrostepSelect, "8");
            choose(w->RunCurrentSelect, "1000");
            choose(w->IdleCurrentSelect, "500");
            choose(w->IdleTimeSelect, "50");
            expectSaveRefused(w->SaveParameters, setting::NotReadMessage(unread, "saving"), "a.par");
            ui->verify();
            hv->faults().clear();
        }
    }
}

// The Upload button says "Settings uploaded!" only when every setting was read; otherwise it names
// those it could not read, and they show so.
TEST_F(AdvancedFaults, AnUploadThatLeftASettingNotReadSaysSoInsteadOfSuccess) {
    prime();
    auto w = loadedWindow<::Setup>();
    for (std::size_t at : {std::size_t{5}, std::size_t{16}}) {  // EDEC, POL
        const Query& q = kAdvancedLoad[at];
        SCOPED_TRACE(q.command);
        hv->faults().add(MakeFault(Fault::Error, q.command));
        ui->expectMessage(setting::NotReadMessage(q.names, ""));
        QTest::mouseClick(w->UploadPar, Qt::LeftButton);
        ui->verify();
        ui->expectMessage("Settings uploaded!");
        QTest::mouseClick(w->UploadPar, Qt::LeftButton);
        ui->verify();
    }
}

// A setting shows not read, never a default: the polarity word with no option chosen, a box in its
// partial state, an empty box; once the user sets them the download goes out whole.
TEST_F(AdvancedFaults, WhatASettingNotReadShowsAndTheUsersValueAfterIt) {
    prime();
    hv->faults().add(MakeFault(Fault::Error, "POL"));
    hv->faults().add(MakeFault(Fault::Junk, "IERR"));
    hv->faults().add(MakeFault(Fault::Error, "HCA"));
    auto w = loadedWindow<::Setup>();
    for (QRadioButton* option : {w->DirPolHigh, w->DirPolLow, w->EncoderX1, w->EncoderX2, w->EOPolHigh})
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();
    EXPECT_EQ(w->IERR->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(text(w->HCA), "");
    EXPECT_EQ(text(w->LCA), "2");

    QTest::mouseClick(w->IERR, Qt::LeftButton);  // checked
    QTest::keyClicks(w->HCA, "8");
    for (QRadioButton* option : {w->DirPolHigh, w->HomePolLow, w->LimitPolLow, w->LatchPolLow, w->ZPolLow,
                                 w->OutPolLow, w->InPolLow, w->SAPolLow, w->EOPolLow})
        option->click();
    ui->expectMessage("Polarity (POL) could not be read from the device; read it again or set it before "
                      "downloading.");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);  // the encoder is not chosen yet
    EXPECT_THAT(sent(), ::testing::IsEmpty());
    w->EncoderX4->click();
    ui->expectMessage("Settings downloaded!");
    QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
    EXPECT_THAT(sent(), ::testing::IsSupersetOf(Commands{"HCA=8", "IERR=1", "POL= 514", "STORE"}));
}

// ---- advanced setup: the driver lists

struct Driver {
    const char* command;
    const char* name;
};
const Driver kDriver[] = {{"DRVMS", "uStepping (DRVMS)"},
                          {"DRVRC", "Run Curr (DRVRC)"},
                          {"DRVIC", "Idle Curr (DRVIC)"},
                          {"DRVIT", "Idle Time (DRVIT)"}};

TEST_F(AdvancedFaults, AfterADriverReadThatFailedTheWriteSendsNothing) {
    hv->setDriverSettings({16, 2000, 700, 30});
    {
        auto w = loadedWindow<::Setup>();
        ui->expectMessage("Driver settings uploaded!");
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        bus.log().clear();
        ui->expectMessage("Driver settings downloaded!");
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(Commands{"EO", "SL", "EDIO", "DRVMS=16", "DRVRC=2000", "DRVIC=700",
                                                      "DRVIT=30", "DRVCK=0", "RW", "R4", "EO=1"}));
    }
    for (std::size_t at = 0; at < std::size(kDriver); ++at) {
        for (Fault f : {Fault::Error, Fault::Junk, Fault::OutOfForm, Fault::Silence}) {
            const Driver& d = kDriver[at];
            SCOPED_TRACE(std::string(d.command) + " " + FaultName(f));
            linkBack();
            auto w = loadedWindow<::Setup>();
            hv->faults().add(MakeFault(f, d.command, "7000"));
            if (LosesTheLink(f))
                ui->expectMessage(LinkMessage(f, d.command));
            else
                ui->expectMessage(::testing::StartsWith(std::string("Driver values not in the lists: ") + d.command));
            QTest::mouseClick(w->Command1, Qt::LeftButton);
            ui->verify();
            // A lost link leaves that one and those after it not read.
            std::vector<std::string> unread;
            for (const Driver& other : kDriver)
                if (&other == &d || (LosesTheLink(f) && &other > &d))
                    unread.push_back(other.name);
            linkBack();
            bus.log().clear();
            ui->expectMessage(setting::NotReadMessage(unread, "writing"));
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            EXPECT_THAT(sent(), ::testing::IsEmpty());
            ui->verify();
            hv->faults().clear();
        }
    }
}

// ---- basic setup and the move table

// The primed move table: every field a value of its own, type 2 to 17.
void PrimeMoves(sim::HvDevice& hv) {
    for (int m = 0; m < moveTable::kMoves; ++m) {
        hv.command(moveTable::FieldName(m, 0) + "=" + std::to_string(m + 2));
        for (int f = 1; f < moveTable::kFields; ++f)
            hv.command(moveTable::FieldName(m, f) + "=" + std::to_string(100 * m + 10 * f + 1));
    }
}
Commands MoveWrites() {
    Commands out;
    for (int m = 0; m < moveTable::kMoves; ++m) {
        out.push_back(moveTable::FieldName(m, 0) + "=" + std::to_string(m + 2));
        for (int f = 1; f < moveTable::kFields; ++f)
            out.push_back(moveTable::FieldName(m, f) + "=" + std::to_string(100 * m + 10 * f + 1));
    }
    return out;
}
Commands Only(const Commands& commands, const char* prefix) {
    Commands out;
    for (const auto& c : commands)
        if (c.rfind(prefix, 0) == 0 && c.find('=') != std::string::npos)
            out.push_back(c);
    return out;
}

struct BasicFaults : SetupFaults {};

TEST_F(BasicFaults, WithNoFaultBothWindowsWriteBackTheTableAndTheDriverAsTheDeviceHeldThem) {
    PrimeMoves(*hv);
    hv->setDriverSettings({16, 2000, 700, 30});
    device({"EO=1", "SL=1", "EDIO=1"});
    {
        auto w = loadedWindow<DIO>();
        ui->expectMessage("Download Done!");
        QTest::mouseClick(w->Download, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(MoveWrites()));
    }
    passTransfers();
    auto w = loadedWindow<EZSetup>();
    passTransfers();
    ui->expectMessage("Settings downloaded and stored to flash!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const Commands commands = sent();
    EXPECT_THAT(Only(commands, "MP"), ElementsAreArray(MoveWrites()));
    EXPECT_THAT(Only(commands, "DRV"),
                ElementsAreArray(Commands{"DRVMS=16", "DRVRC=2000", "DRVIC=700", "DRVIT=1", "DRVCK=0"}));
    EXPECT_THAT(commands, ::testing::IsSupersetOf(Commands{"SL=1", "EDIO=1"}));
    EXPECT_EQ(commands.back(), "STORE");
}

// The name a refusal gives a field of the table, and the control that shows it.
std::string FieldSetting(int move, int field) {
    static const char* const columns[] = {"Move Type", "Target Pos", "High Spd", "Low Spd", "Accel"};
    return std::string(columns[field]) + " of move " + std::to_string(move) + " (" +
           moveTable::FieldName(move, field) + ")";
}
bool ShownNotRead(const MoveRows& rows, int move, int field) {
    const std::array<QLineEdit*, 4> boxes{rows.Target[move], rows.Hspd[move], rows.Lspd[move], rows.Acc[move]};
    return field == 0 ? rows.MoveType[move]->currentIndex() == -1 : text(boxes[field - 1]).empty();
}

// One field of the table, each fault: that field (and after a lost link every field from it on) is not
// read; the window's Down / Write and Save name it and nothing goes out.
TEST_F(BasicFaults, AMoveFieldTheLoadCouldNotReadIsNeverWrittenBack) {
    const std::pair<int, int> fields[] = {{0, 0}, {2, 3}, {15, 4}};
    PrimeMoves(*hv);
    for (auto [move, field] : fields) {
        const std::string command = moveTable::FieldName(move, field);
        for (Fault f : {Fault::Error, Fault::Junk, Fault::OutOfForm, Fault::Silence, Fault::Empty}) {
            for (bool basic : {false, true}) {
                SCOPED_TRACE(command + " " + FaultName(f) + (basic ? " basic" : " table"));
                linkBack();
                hv->faults().add(MakeFault(f, command, field == 0 ? "23" : "1.5e3"));
                if (LosesTheLink(f))
                    ui->expectMessage(LinkMessage(f, command));
                if (basic)
                    passTransfers();
                std::unique_ptr<QDialog> window;
                if (basic)
                    window = loadedWindow<EZSetup>();
                else
                    window = loadedWindow<DIO>();
                ui->verify();
                const auto& rows = dynamic_cast<const MoveRows&>(*window);
                EXPECT_TRUE(ShownNotRead(rows, move, field));
                std::vector<std::string> unread;
                for (int i = move * moveTable::kFields + field;
                     i < (LosesTheLink(f) ? moveTable::kMoves * moveTable::kFields : move * moveTable::kFields + field + 1);
                     ++i)
                    unread.push_back(FieldSetting(i / moveTable::kFields, i % moveTable::kFields));
                QPushButton* down = basic ? dynamic_cast<EZSetup&>(*window).Command2
                                          : dynamic_cast<DIO&>(*window).Download;
                QPushButton* save = basic ? dynamic_cast<EZSetup&>(*window).SaveParameters
                                          : dynamic_cast<DIO&>(*window).SaveParameters;
                ui->expectMessage(setting::NotReadMessage(unread, basic ? "writing" : "downloading"));
                QTest::mouseClick(down, Qt::LeftButton);
                EXPECT_THAT(sent(), ::testing::IsEmpty());
                expectSaveRefused(save, setting::NotReadMessage(unread, "saving"), "t.dio");
                ui->verify();
                hv->faults().clear();
                if (basic)
                    dynamic_cast<EZSetup&>(*window).done(0);
            }
        }
    }
}

// The basic read's own queries: a reply not of its form leaves its list not read, and the enable
// state read as no 0 or 1 is not put back by a guess.
TEST_F(BasicFaults, ABasicReadQueryNotOfItsFormLeavesItsListNotReadAndSendsNoGuess) {
    struct Case {
        const char* command;
        const char* name;  // the list it leaves not read; none for EO
        int times;
        Commands device;  // a setting whose state is not known is not switched off: the driver needs it off
    } cases[] = {{"EO", nullptr, 1, {"EO=1", "SL=1", "EDIO=1"}},
                 {"SL", "Closed-Loop (SL)", 2, {"EO=1", "SL=0", "EDIO=1"}},  // read twice
                 {"EDIO", "DIO Control (EDIO)", 1, {"EO=1", "SL=1", "EDIO=0"}},
                 {"DRVMS", "Step Resolution (DRVMS)", 1, {"EO=1", "SL=1", "EDIO=1"}},
                 {"DRVRC", "Running Torque (DRVRC)", 1, {"EO=1", "SL=1", "EDIO=1"}},
                 {"DRVIC", "Holding Torque (DRVIC)", 1, {"EO=1", "SL=1", "EDIO=1"}},
                 {"POL", "Plus Direction (POL)", 1, {"EO=1", "SL=1", "EDIO=1"}}};
    hv->setDriverSettings({16, 2000, 700, 30});
    for (const Case& c : cases) {
        for (Fault f : {Fault::Error, Fault::Junk}) {
            SCOPED_TRACE(std::string(c.command) + " " + FaultName(f));
            device(c.device);
            sim::Fault fault = MakeFault(f, c.command);
            fault.times = c.times;
            hv->faults().add(fault);
            passTransfers();
            EZSetup w{modVeltrunic::Link(hvLink)};
            const Commands read = sent();
            EXPECT_THAT(read, ::testing::Not(::testing::Contains("EO=0")));
            if (c.name == nullptr) {
                EXPECT_THAT(read, ::testing::Not(::testing::Contains("EO=1")));  // no restore decided from it
            } else {
                ui->expectMessage(std::string(c.name) +
                                  " could not be read from the device; read it again or set it before "
                                  "writing.");
            }
            bus.log().clear();
            if (c.name == nullptr) {
                passTransfers();
                ui->expectMessage("Settings downloaded and stored to flash!");
            }
            QTest::mouseClick(w.Command2, Qt::LeftButton);
            if (c.name != nullptr) {
                EXPECT_THAT(sent(), ::testing::IsEmpty());
            }
            ui->verify();
            hv->faults().clear();
            bus.log().clear();
            w.done(0);
            bus.log().clear();
        }
    }
}

// ---- a lost link at load, and the user's Upload

Commands MoveReads() {
    Commands out;
    for (int m = 0; m < moveTable::kMoves; ++m)
        for (int f = 0; f < moveTable::kFields; ++f)
            out.push_back(moveTable::FieldName(m, f));
    return out;
}
Commands AdvancedReads() {
    Commands out;
    for (const Query& q : kAdvancedLoad)
        out.push_back(q.command);
    return out;
}

// One silent or empty reply while a window loads (the device answers again after it): the user's
// Upload takes the link again at once, the whole read goes out and the window holds the device's
// values; Down then writes exactly them. The advanced window also when the chooser opens it again.
TEST_F(AdvancedFaults, AfterALinkLostAtLoadTheUsersUploadReadsItAllAndDownWritesItBack) {
    prime();
    PrimeMoves(*hv);
    for (Fault f : {Fault::Silence, Fault::Empty}) {
        for (const char* failing : {"TOC", "SLT", "RT"}) {
            SCOPED_TRACE(std::string(failing) + " " + FaultName(f));
            linkBack();
            hv->faults().add(MakeFault(f, failing));
            ui->expectMessage(LinkMessage(f, failing));
            auto w = loadedWindow<::Setup>();
            ui->verify();
            ASSERT_FALSE(hvLink.state.Open());
            ui->expectMessage("Settings uploaded!");
            QTest::mouseClick(w->UploadPar, Qt::LeftButton);
            EXPECT_THAT(sent(), ElementsAreArray(AdvancedReads()));
            EXPECT_EQ(text(w->Watchdog), "500");
            EXPECT_TRUE(w->EncoderX2->isChecked());
            bus.log().clear();
            ui->expectMessage("Settings downloaded!");
            QTest::mouseClick(w->DownloadPar, Qt::LeftButton);
            EXPECT_THAT(sent(), ElementsAreArray(kAdvancedRoundTrip));
            ui->verify();
        }
        SCOPED_TRACE(std::string("MP73 ") + FaultName(f));
        linkBack();
        hv->faults().add(MakeFault(f, "MP73"));
        ui->expectMessage(LinkMessage(f, "MP73"));
        auto table = loadedWindow<DIO>();
        ui->verify();
        ui->expectMessage("Upload Done!");
        QTest::mouseClick(table->Upload, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(MoveReads()));
        bus.log().clear();
        ui->expectMessage("Download Done!");
        QTest::mouseClick(table->Download, Qt::LeftButton);
        EXPECT_THAT(sent(), ElementsAreArray(MoveWrites()));
        ui->verify();
    }
}

TEST_F(AdvancedFaults, AWindowOpenedAgainFromTheChooserAfterALostLinkReadsAndWritesItAll) {
    prime();
    ChooseSetup chooser{modVeltrunic::Link(hvLink)};
    chooser.show();
    hv->faults().add(MakeFault(Fault::Silence, "SLE"));
    ui->expectMessage(LinkMessage(Fault::Silence, "SLE"));
    ui->onModal([](QDialog& w) { w.close(); });
    QTest::mouseClick(chooser.Command2, Qt::LeftButton);
    ui->verify();
    ASSERT_FALSE(hvLink.state.Open());
    bus.log().clear();
    Commands loaded, written;
    ui->onModal([&](QDialog& w) {
        loaded = sent();
        bus.log().clear();
        ui->expectMessage("Settings downloaded!");
        QTest::mouseClick(w.findChild<QPushButton*>("DownloadPar"), Qt::LeftButton);
        written = sent();
        w.close();
    });
    QTest::mouseClick(chooser.Command2, Qt::LeftButton);
    EXPECT_THAT(loaded, ElementsAreArray(AdvancedReads()));
    EXPECT_THAT(written, ElementsAreArray(kAdvancedRoundTrip));
}

// The basic window's Read after a lost link reads the driver, the direction and the whole table again.
TEST_F(BasicFaults, AfterALinkLostAtLoadTheBasicReadReadsItAllAgain) {
    PrimeMoves(*hv);
    hv->setDriverSettings({16, 2000, 700, 30});
    hv->faults().add(MakeFault(Fault::Silence, "MP52"));
    ui->expectMessage(LinkMessage(Fault::Silence, "MP52"));
    passTransfers();
    auto w = loadedWindow<EZSetup>();
    ui->verify();
    ASSERT_FALSE(hvLink.state.Open());
    passTransfers();
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    const Commands read = sent();
    EXPECT_THAT(Only(read, "MP"), ::testing::IsEmpty());
    Commands moves;
    for (const auto& c : read)
        if (c.rfind("MP", 0) == 0)
            moves.push_back(c);
    EXPECT_THAT(moves, ElementsAreArray(MoveReads()));
    EXPECT_EQ(text(w->MicrostepSelect), "3200");
    EXPECT_EQ(text(w->Target[5]), "511");
    bus.log().clear();
    passTransfers();
    ui->expectMessage("Settings downloaded and stored to flash!");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_THAT(Only(sent(), "MP"), ElementsAreArray(MoveWrites()));
}

}  // namespace
