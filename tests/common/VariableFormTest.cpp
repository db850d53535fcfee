// The variables window's ways of reading a tick and of sending its command line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>
#include <stdexcept>

#include "common/windows/VariableForm.h"
#include "platform/Sleep.h"
#include "platform/WidgetText.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

using consoleWindows::AddressedCommandLine;
using consoleWindows::CommandThroughLink;
using consoleWindows::OneVariableATick;
using consoleWindows::VariableForm;
using consoleWindows::VariableSettings;
using consoleWindows::WholeTableATick;

namespace {

// A device answering from its table ("" when it has none) and failing the commands in `fails`; every
// command it got in `sent`.
class Variables : public ::testing::Test {
  protected:
    Variables() { state.Linked(); }
    std::unique_ptr<VariableForm> window(VariableSettings settings) {
        settings.count = 4;
        auto w = std::make_unique<VariableForm>(
            commLink::MakeConsoleLink(state,
                                      [this](const std::string& command, std::string& reply) {
                                          sent.push_back(command);
                                          auto& answers = replies[command];
                                          reply = answers.empty() ? "" : answers.front();
                                          if (answers.size() > 1)
                                              answers.erase(answers.begin());
                                          return fails.count(command) ? -1 : 0;
                                      }),
            settings);
        w->Timer1->stop();
        return w;
    }
    static std::string text(const QLineEdit* box) { return platform::fromQString(box->text()); }

    commLink::LinkState state;
    std::map<std::string, std::vector<std::string>> replies;
    std::set<std::string> fails;
    std::vector<std::string> sent;
    testsupport::ScriptedUiScope ui;
};

TEST_F(Variables, OneVariableATickAsksTheNextWithABlankAndAsksAgainAfterAnAutoResponseLine) {
    replies = {{"V 1", {"$1,5", "12"}}, {"V 2", {"-3"}}};
    auto w = window({.reading = OneVariableATick{.dollarLinesMax = 2}});
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V 1", "V 1"}));
    EXPECT_EQ(text(w->V0[0]), "12");
    w->Timer1_Timer();
    w->Timer1_Timer();
    w->Timer1_Timer();
    w->Timer1_Timer();  // round the table to the first again
    EXPECT_EQ(sent, (std::vector<std::string>{"V 1", "V 1", "V 2", "V 3", "V 4", "V 1"}));
    EXPECT_EQ(text(w->V0[1]), "-3");
    EXPECT_EQ(text(w->V0[2]), "");  // no answer shows nothing
}

// Auto-response lines for good: read past up to the bound, then the query is refused for that round
// (its box keeps its value) and the poll goes on to the next.
TEST_F(Variables, AutoResponseLinesAreReadPastOnlyUpToTheirBound) {
    replies = {{"V 1", {"7", "$01STOP"}}, {"V 2", {"-3", "-4"}}, {"V 3", {"3"}}, {"V 4", {"4"}}};
    auto w = window({.reading = OneVariableATick{.dollarLinesMax = 2}});
    for (int tick = 0; tick < 8; ++tick)
        w->Timer1_Timer();  // two rounds of four
    EXPECT_EQ(sent, (std::vector<std::string>{"V 1", "V 2", "V 3", "V 4", "V 1", "V 1", "V 1", "V 2", "V 3",
                                              "V 4"}));
    EXPECT_EQ(text(w->V0[0]), "7");
    EXPECT_EQ(text(w->V0[1]), "-4");
    EXPECT_TRUE(state.Open()) << "a refused reply is an answer";
}

// A box shows a reply only when it is a number (as the device sent it); any other reply leaves the
// value last read, or an empty box where none was read yet.
TEST_F(Variables, ABoxShowsOnlyANumber) {
    const struct Case {
        const char* reply;
        const char* shown;  // after "12" was read
    } cases[] = {{"-3", "-3"},   {" 17", " 17"}, {"?V 1", "12"},       {"?", "12"},
                 {"$1,5", "12"}, {"", "12"},     {"\x7f~%\xfe", "12"}, {"OK", "12"}};
    for (const Case& c : cases) {
        replies = {{"V 1", {"12", c.reply}}, {"V 2", {c.reply}}};
        auto w = window({});
        w->Timer1_Timer();
        w->Timer1_Timer();  // V 2, never read before
        EXPECT_EQ(text(w->V0[0]), "12");
        EXPECT_EQ(text(w->V0[1]), std::string(c.shown) == "12" ? "" : c.shown) << c.reply;
        w->Timer1_Timer();
        w->Timer1_Timer();
        w->Timer1_Timer();  // V 1 again
        EXPECT_EQ(text(w->V0[0]), c.shown) << c.reply;
    }
}

// A failed query ends the tick; the next tick goes on after it, and the rest of the table keeps its
// pace while the failed query waits a second to be asked again.
TEST_F(Variables, AFailedQueryIsAskedAgainASecondLaterAndTheRoundGoesOnAfterIt) {
    testsupport::FakeClock clock;
    replies = {{"V0", {"7"}}, {"V1", {"8"}}, {"V2", {"9"}}, {"V3", {"10"}}};
    fails = {"V1"};
    auto w = window({.reading = WholeTableATick{}, .firstVariable = 0});
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V0", "V1"}));
    EXPECT_EQ(w->Timer1->interval(), 10) << "the others at the poll's pace";
    sent.clear();
    w->Timer1_Timer();
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V2", "V3", "V0", "V2", "V3"}));
    EXPECT_EQ(text(w->V0[3]), "10");
    EXPECT_EQ(text(w->V0[1]), "") << "never read";
    sent.clear();
    platform::Sleep(1000);
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V0", "V1"}));
    fails.clear();
    sent.clear();
    platform::Sleep(1000);
    w->Timer1_Timer();
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V2", "V3", "V0", "V1", "V2", "V3"}));
    EXPECT_EQ(text(w->V0[1]), "8");
    EXPECT_EQ(w->Timer1->interval(), 10);
}

// While the link is unusable and stays so, nothing is read: every box not read yet empties, and the
// same variable is asked for when the link is back.
TEST_F(Variables, OnAnUnusableLinkTheBoxesNotReadEmptyAndTheSameVariableIsAskedAgain) {
    replies = {{"V 1", {"5"}}, {"V 2", {"6"}}};
    auto w = window({});
    w->Timer1_Timer();
    state.ExchangeFailed();
    w->Timer1_Timer();
    EXPECT_EQ(text(w->V0[0]), "5");
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(text(w->V0[k]), "") << k;
    state.DeviceIdentified();
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V 1", "V 2", "V 2"}));
    EXPECT_EQ(text(w->V0[1]), "6");
}

TEST_F(Variables, TheCommandLineThroughTheLinkIsRecalledByF1WhereTheWindowRecallsIt) {
    for (const bool recall : {false, true}) {
        sent.clear();
        auto w = window({.commandLine = CommandThroughLink{.recallWithF1 = recall}});
        EXPECT_EQ(w->DeviceID, nullptr);
        w->CommandText->setText("MOVE 5");
        QTest::keyClick(w->CommandText, Qt::Key_Return);
        EXPECT_EQ(sent, (std::vector<std::string>{"MOVE 5"})) << recall;
        EXPECT_EQ(text(w->CommandText), "");
        QTest::keyClick(w->CommandText, Qt::Key_F1);
        EXPECT_EQ(text(w->CommandText), recall ? "MOVE 5" : "") << recall;
        w->CommandText->clear();
        QTest::keyClick(w->CommandText, Qt::Key_Return);  // an empty line goes out only without recall
        EXPECT_EQ(sent.size(), recall ? 1u : 2u) << recall;
    }
}

TEST_F(Variables, AnAddressedCommandLineGoesToItsSenderWithTheAddressBox) {
    state.DeviceAddress = "07";
    std::vector<std::pair<std::string, std::string>> lines;
    auto w = window(
        {.commandLine = AddressedCommandLine{.send =
                                                 [&](const std::string& address, const std::string& command) {
                                                     lines.emplace_back(address, command);
                                                     if (command == "BAD")
                                                         throw std::runtime_error("Address must be 00 to 99");
                                                 },
                                             .cleanFirst = true}});
    ASSERT_NE(w->DeviceID, nullptr);
    EXPECT_EQ(text(w->DeviceID), "07");
    w->CommandText->setText("SR0=1\r");
    QTest::keyClick(w->CommandText, Qt::Key_Return);
    w->CommandText->setText("\t\r");  // nothing left once cleaned
    QTest::keyClick(w->CommandText, Qt::Key_Return);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{{"07", "SR0=1"}}));
    EXPECT_TRUE(sent.empty());  // nothing through the link's exchange
    ui->expectMessage("Communication Error! Address must be 00 to 99");
    w->CommandText->setText("BAD");
    QTest::keyClick(w->CommandText, Qt::Key_Return);
}

}  // namespace
