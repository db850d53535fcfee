// The variables window's ways of reading a tick and of sending its command line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <map>
#include <stdexcept>

#include "common/windows/VariableForm.h"
#include "platform/WidgetText.h"
#include "tests/support/ScriptedUi.h"

using consoleWindows::AddressedCommandLine;
using consoleWindows::CommandThroughLink;
using consoleWindows::OneVariableATick;
using consoleWindows::VariableForm;
using consoleWindows::VariableSettings;
using consoleWindows::WholeTableATick;

namespace {

// A device answering from its table ("" when it has none); every command it got in `sent`.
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
                                          return 0;
                                      }),
            settings);
        w->Timer1->stop();
        return w;
    }
    static std::string text(const QLineEdit* box) { return platform::fromQString(box->text()); }

    commLink::LinkState state;
    std::map<std::string, std::vector<std::string>> replies;
    std::vector<std::string> sent;
    testsupport::ScriptedUiScope ui;
};

TEST_F(Variables, OneVariableATickAsksTheNextWithABlankAndAsksAgainAfterAnAutoResponseLine) {
    replies = {{"V 1", {"$1,5", "12"}}, {"V 2", {"-3"}}};
    auto w = window({.reading = OneVariableATick{.askAgainOnDollar = true}});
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

TEST_F(Variables, WithoutAskingAgainAnAutoResponseLineIsShownAsItCame) {
    replies = {{"V 1", {"$1,5", "12"}}};
    auto w = window({});
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V 1"}));
    EXPECT_EQ(text(w->V0[0]), "$1,5");
}

TEST_F(Variables, AWholeTableATickReadsEveryVariableUntilTheFirstEmptyReply) {
    replies = {{"V0", {"7"}}, {"V1", {"8"}}, {"V2", {"9"}}, {"V3", {"10"}}};
    auto w = window({.reading = WholeTableATick{}, .firstVariable = 0});
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V0", "V1", "V2", "V3"}));
    EXPECT_EQ(text(w->V0[3]), "10");
    sent.clear();
    replies.erase("V1");  // the link lost half-way
    w->Timer1_Timer();
    EXPECT_EQ(sent, (std::vector<std::string>{"V0", "V1"}));
    EXPECT_EQ(text(w->V0[1]), "");
    EXPECT_EQ(text(w->V0[2]), "9");  // not read this tick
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
