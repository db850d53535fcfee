// The move table window on a simulated ZRN-HV, and its .dio file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "hvconsole/DIO.h"
#include "hvconsole/MoveTable.h"
#include "hvconsole/Setup.h"
#include "platform/TextFile.h"
#include "tests/hvconsole/SetupFixture.h"

namespace {

using hvtest::Commands;
using hvtest::text;
using ::testing::ElementsAreArray;

// Tests that check the load itself build a DIO directly; the others use loaded(), after which the
// command log is empty and sent() shows just what the test caused.
struct DIOTest : hvtest::SetupWindowTest {
    QTemporaryDir folder;
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    std::unique_ptr<DIO> loaded() { return loadedWindow<DIO>(); }
    // The 80 field names in move and field order.
    static Commands fields(const std::string& suffix = "") {
        // Field f of move m lands at index m * 5 + f, so MP21 is entry 11. The suffix turns the
        // queries into writes, as with "=0".
        Commands out;
        for (int m = 0; m < moveTable::kMoves; ++m)
            for (int f = 0; f < moveTable::kFields; ++f)
                out.push_back(moveTable::FieldName(m, f) + suffix);
        return out;
    }
};

// The move is a single hex digit, so move 10 gives A and move 15 gives F; the field follows as a
// decimal digit.
TEST_F(DIOTest, FieldNamesAreTheHexMoveCodeAndTheFieldDigit) {
    EXPECT_EQ(moveTable::FieldName(10, 1), "MPA1");
    EXPECT_EQ(moveTable::FieldName(15, 4), "MPF4");
    EXPECT_EQ(moveTable::FieldName(0, 0), "MP00");
}

TEST_F(DIOTest, LoadReadsTheEightyFieldsSilentlyAndUploadSaysSo) {
    // The field digits stand for type, target, high speed, low speed and acceleration, in that
    // order. Type 22 shows as SSPDM, and fields not set here read as 0, which for a type is NONE.
    device({"MP00=2", "MP01=1000", "MP02=5000", "MP03=100", "MP04=300", "MPF0=22", "MPF4=-7"});
    DIO w{modVeltrunic::Link(hvLink)};
    EXPECT_THAT(sent(), ElementsAreArray(fields()));
    EXPECT_EQ(text(w.MoveType[0]), "ABS");
    EXPECT_EQ(text(w.Target[0]), "1000");
    EXPECT_EQ(text(w.Hspd[0]), "5000");
    EXPECT_EQ(text(w.Lspd[0]), "100");
    EXPECT_EQ(text(w.Acc[0]), "300");
    EXPECT_EQ(text(w.MoveType[15]), "SSPDM");
    EXPECT_EQ(text(w.Acc[15]), "-7");
    EXPECT_EQ(text(w.MoveType[7]), "NONE");

    // The load has already sent the same 80 queries; without clearing them the count below would
    // be 160.
    bus.log().clear();
    ui->expectMessage("Upload Done!");
    QTest::mouseClick(w.Upload, Qt::LeftButton);
    EXPECT_EQ(sent().size(), 80u);
}

// A reply that is no number, or a type outside the list, leaves its control not read (empty, no
// entry) and the read goes on; a download then names it and sends nothing.
TEST_F(DIOTest, AnOddFieldReplyIsShownNotReadAndNotWrittenBack) {
    // The replies probe both ends and the syntax: 23 is one past the highest type, 22, and -1 is
    // below the lowest. "ABS" is a list text rather than its number, and "1e3" is refused although
    // it could be read as 1000.
    struct Case {
        const char* field;
        const char* reply;
        const char* name;
    } cases[] = {{"MP00", "23", "Move Type of move 0 (MP00)"}, {"MP00", "-1", "Move Type of move 0 (MP00)"},
                 {"MP00", "ABS", "Move Type of move 0 (MP00)"}, {"MP01", "1e3", "Target Pos of move 0 (MP01)"},
                 {"MP01", "", "Target Pos of move 0 (MP01)"},   {"MP01", "?", "Target Pos of move 0 (MP01)"}};
    for (const auto& c : cases) {
        device({"MP00=2", "MP01=1000"});
        auto w = loaded();
        // Both values change behind the window's back after the load. The field that is not
        // disturbed must then show the new value, which proves that the read went past the bad
        // reply.
        hv->command("MP00=5");
        hv->command("MP01=7");
        hv->faults().add({sim::FaultKind::Garbage, c.field, 1, 0, c.reply});
        ui->expectMessage(std::string(c.name) + " could not be read from the device.");  // not "Upload Done!"
        QTest::mouseClick(w->Upload, Qt::LeftButton);
        EXPECT_EQ(sent().size(), 80u) << c.field << " " << c.reply;
        // With MP00 disturbed the type is blank and the target shows 7; with MP01 disturbed the
        // type shows JOG+ and the target is blank. The old ABS or 1000 must not stay visible.
        const bool type = std::string(c.field) == "MP00";
        EXPECT_EQ(text(w->MoveType[0]), type ? "" : "JOG+") << c.reply;
        EXPECT_EQ(text(w->Target[0]), type ? "7" : "") << c.reply;
        // Drops the 80 upload queries, so that an empty log below means the download sent nothing.
        bus.log().clear();
        ui->expectMessage(std::string(c.name) +
                          " could not be read from the device; read it again or set it before downloading.");
        QTest::mouseClick(w->Download, Qt::LeftButton);
        EXPECT_TRUE(sent().empty());
        // Checked in each round, so a message that never came is noticed with the case that caused
        // it.
        ui->verify();
    }
}

// The comparison covers the complete command list, so a STORE at the end would fail it. The list
// index is the type number: index 3 goes out as MP00=3.
TEST_F(DIOTest, DownloadWritesEveryFieldRoundedAndDoesNotStore) {
    auto w = loaded();
    w->MoveType[0]->setCurrentIndex(3);
    w->Target[0]->setText("1000");
    // 2.5 lies halfway between 2 and 3 and goes to the even 2, so MP02=2 is expected.
    w->Hspd[0]->setText("2.5");  // halves go to even
    ui->expectMessage("Download Done!");
    QTest::mouseClick(w->Download, Qt::LeftButton);
    Commands expected;
    for (int m = 0; m < moveTable::kMoves; ++m)
        for (int f = 0; f < moveTable::kFields; ++f)
            expected.push_back(moveTable::FieldName(m, f) + "=0");
    expected[0] = "MP00=3";
    expected[1] = "MP01=1000";
    expected[2] = "MP02=2";
    EXPECT_THAT(sent(), ElementsAreArray(expected));
    // Asks the simulated device itself, to show that the value arrived there and was not merely
    // sent.
    EXPECT_EQ(hv->command("MP01"), "1000");
}

// The bad text is in entry 3 * 5 + 3 = 18. Nothing being sent shows that the texts are checked
// before the first write; otherwise 18 fields would already have changed.
TEST_F(DIOTest, ADownloadWithATextThatIsNoNumberSendsNothing) {
    auto w = loaded();
    w->Lspd[3]->setText("fast");
    ui->expectMessage("Enter a number for Low Spd of move 3!");
    QTest::mouseClick(w->Download, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());
}

// MP21 is entry 11, so twelve commands go out: eleven answered ones and the silent one. A repeat
// of it or a further field would change the count.
TEST_F(DIOTest, AFailedFieldEndsTheDownload) {
    auto w = loaded();
    hv->faults().add(hvtest::silence("MP21=0"));
    ui->expectMessage("No Reply to Command: MP21=0");
    QTest::mouseClick(w->Download, Qt::LeftButton);
    EXPECT_EQ(sent().back(), "MP21=0");
    EXPECT_EQ(sent().size(), 12u);
}

// Three passes through the same button: refused, accepted and answered with success, accepted and
// answered with an error. The log is not cleared after the first, which must leave it empty.
TEST_F(DIOTest, StoreAsksFirstAndReportsTheReply) {
    auto w = loaded();
    const char question[] = "Are you sure you want to save parameters to flash?";
    ui->expectQuestion(question, false);
    QTest::mouseClick(w->SetSN, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ui->questions().back().title, "Store to Flash");

    ui->expectQuestion(question, true);
    ui->expectMessage("Store to Flash done!");
    QTest::mouseClick(w->SetSN, Qt::LeftButton);
    EXPECT_THAT(sent(), ElementsAreArray(Commands{"STORE"}));

    hv->faults().add({sim::FaultKind::ErrorReply, "STORE", 1, 0, ""});
    ui->expectQuestion(question, true);
    ui->expectMessage("Error setting flash!");
    QTest::mouseClick(w->SetSN, Qt::LeftButton);
}

// A link no failure made unusable is not taken: each button says why and nothing goes out.
TEST_F(DIOTest, WithTheLinkUnusableTheDeviceButtonsSendNothingAndSayWhy) {
    // The link is made unusable before the window is built, so its load reads nothing and the 80
    // fields stay unread.
    hvLink.state.ExchangeFailed();
    DIO w{modVeltrunic::Link(hvLink)};
    // The message names eight fields and counts the remaining 72. The unread fields are reported
    // before the link is looked at, so "Communication Error!" does not appear here.
    ui->expectMessage(::testing::HasSubstr("and 72 more could not be read from the device; read them again or "
                                           "set them before downloading."));
    QTest::mouseClick(w.Download, Qt::LeftButton);
    ui->expectMessage("Communication Error!");
    QTest::mouseClick(w.Upload, Qt::LeftButton);
    // The question comes first here too; the state of the link shows only after the yes.
    ui->expectQuestion("Are you sure you want to save parameters to flash?", true);
    ui->expectMessage("Communication Error!");
    QTest::mouseClick(w.SetSN, Qt::LeftButton);
    EXPECT_TRUE(sent().empty());
}

TEST_F(DIOTest, TheAdvancedWindowHandsThePortToTheTableAndTakesItBack) {
    auto setup = loadedWindow<::Setup>();
    // Runs while the table window is modal. The port is open during that time, closes with the
    // window, and must be open again once the click below has returned.
    ui->onModal([&](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "DIO Control");
        EXPECT_TRUE(port.PortOpen());
        w.close();  // the title-bar close box hands the port back too
        EXPECT_FALSE(port.PortOpen());
    });
    QTest::mouseClick(setup->Command4, Qt::LeftButton);
    EXPECT_TRUE(port.PortOpen());
    // Only the table's own 80 reads are in the log, so taking the port back sends no command.
    EXPECT_EQ(sent(), fields());
}

TEST_F(DIOTest, TheFileHoldsTypeTargetAccelerationAndSpeedsPerMove) {
    device({"MP00=2", "MP01=1000", "MP02=500", "MP03=50", "MP04=20"});
    auto w = loaded();
    ui->answerSave(path("t.dio"));
    ui->expectMessage("Save Parameters to file done!");
    QTest::mouseClick(w->SaveParameters, Qt::LeftButton);
    // The file order differs from the device order: acceleration comes third, before the two
    // speeds. MP02=500, MP03=50 and MP04=20 thus become 20, 500, 50. The type has a blank on both
    // sides.
    std::string expected = " 2 \r\n1000\r\n20\r\n500\r\n50\r\n";
    for (int m = 1; m < moveTable::kMoves; ++m)
        expected += " 0 \r\n0\r\n0\r\n0\r\n0\r\n";
    EXPECT_EQ(platform::readFile(path("t.dio")), expected);
    EXPECT_EQ(ui->saveDialogs().back().filter, "Parameter Files (*.dio)|*.dio");

    // Unlinked, nothing is read and nothing saved; a file makes every field known.
    hvLink.state.ExchangeFailed();
    DIO fresh{modVeltrunic::Link(hvLink)};
    ui->expectMessage(::testing::HasSubstr("and 72 more could not be read from the device; read them again or "
                                           "set them before saving."));
    QTest::mouseClick(fresh.SaveParameters, Qt::LeftButton);
    // The file supplies all 80 fields, so the same window that refused to save a moment ago can
    // now save without a link, and the result must match byte for byte.
    ui->answerOpen(path("t.dio"));
    QTest::mouseClick(fresh.OpenParameters, Qt::LeftButton);
    EXPECT_EQ(text(fresh.MoveType[0]), "ABS");
    EXPECT_EQ(text(fresh.Acc[0]), "20");
    EXPECT_EQ(text(fresh.Hspd[0]), "500");
    ui->answerSave(path("again.dio"));
    ui->expectMessage("Save Parameters to file done!");
    QTest::mouseClick(fresh.SaveParameters, Qt::LeftButton);
    EXPECT_EQ(platform::readFile(path("again.dio")), expected);
    EXPECT_EQ(moveTable::FormatFile(moveTable::ParseFile(expected).table.value()), expected);

    std::string damaged = expected;
    damaged.replace(damaged.rfind(" 0 "), 3, "23");  // move 15's type
    ASSERT_TRUE(platform::writeFileAtomic(path("bad.dio"), damaged));
    ui->answerOpen(path("bad.dio"));
    ui->expectMessage("Error in line 76 of " + path("bad.dio") + "!");
    QTest::mouseClick(fresh.OpenParameters, Qt::LeftButton);
    EXPECT_EQ(moveTable::ParseFile(expected.substr(0, expected.size() - 3)).badLine, 80);
}

}  // namespace
