// A setup window's run of steps: what is sent, what is filled and what is said when a reply is refused
// or the link fails on the way.
#include <gtest/gtest.h>

#include <map>

#include "common/link/SetupRun.h"
#include "tests/support/ScriptedUi.h"

using setupRun::Result;
using setupRun::Step;

namespace {

// A device that answers each command from its table ("" when it has none) and a link that fails at
// one command.
class SetupRun : public ::testing::Test {
  protected:
    setupRun::Exchange exchange() {
        return [this](const std::string& command, std::string& reply) {
            sent.push_back(command);
            if (command == failsAt)
                return false;
            const auto it = replies.find(command);
            reply = it == replies.end() ? "" : it->second;
            return true;
        };
    }
    // A step that fills `field` with a whole-number reply and refuses any other.
    Step number(const char* command, std::string& field) {
        return {command, [&field](const std::string& r) {
                    if (r.empty() || r.find_first_not_of("0123456789") != std::string::npos)
                        return false;
                    field = r;
                    return true;
                }};
    }
    setupRun::Policy stopWith(const char* text) {
        return {[this, text](const std::string& c, const std::string& r) {
                    ++stops;
                    return text + c + "/" + r;
                }};
    }

    std::map<std::string, std::string> replies{
        {"LCA", "300"}, {"HCA", "?HCA"}, {"RT", "1"}, {"SL", "0"}, {"SL=1", "OK"}};
    std::string failsAt;
    std::vector<std::string> sent;
    int stops = 0;
    std::string lca, hca, rt, sl;
    testsupport::ScriptedUiScope ui;
};

TEST_F(SetupRun, AStopPolicyEndsAtTheFirstRefusedReplyWithOneMessage) {
    auto policy = stopWith("Refused ");
    ui->expectMessage("Refused HCA/?HCA");
    const Result r =
        setupRun::Run({number("LCA", lca), number("HCA", hca), number("RT", rt)}, exchange(), policy);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.end, Result::End::Refused);
    EXPECT_EQ(r.at, 1u);
    EXPECT_EQ(r.command, "HCA");
    EXPECT_EQ(r.reply, "?HCA");
    EXPECT_EQ(sent, (std::vector<std::string>{"LCA", "HCA"}));  // nothing after the refused step
    EXPECT_EQ(lca, "300");                                      // filled before it
    EXPECT_EQ(hca, "");
    EXPECT_EQ(rt, "");
    EXPECT_EQ(stops, 1);
}

TEST_F(SetupRun, AFailedLinkEndsTheRunWithoutAWordOfItsOwn) {
    // The exchange has reported the loss.
    failsAt = "RT";
    const Result r = setupRun::Run({number("LCA", lca), number("RT", rt), number("SL", sl)}, exchange(),
                                   stopWith("Refused "));
    EXPECT_EQ(r.end, Result::End::LinkFailed);
    EXPECT_EQ(r.at, 1u);
    EXPECT_EQ(sent, (std::vector<std::string>{"LCA", "RT"}));
    EXPECT_EQ(lca, "300");
    EXPECT_EQ(rt, "");
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(SetupRun, WithoutAMessageARefusedStepEndsTheRunQuietly) {
    const Result r = setupRun::Run({number("HCA", hca), number("RT", rt)}, exchange());
    EXPECT_EQ(r.end, Result::End::Refused);
    EXPECT_EQ(sent, (std::vector<std::string>{"HCA"}));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(SetupRun, ACommandIsMadeAtItsTurnAndNothingMadeSendsNothing) {
    // The second command is made from what the first filled; the third has no value to send.
    const Result r = setupRun::Run({number("LCA", lca),
                                    {[this] { return std::optional<std::string>("CURR=" + lca); }},
                                    {[] { return std::optional<std::string>(); }},
                                    setupRun::Write("SL=1")},
                                   exchange(), stopWith("Refused "));
    EXPECT_TRUE(r);
    EXPECT_EQ(sent, (std::vector<std::string>{"LCA", "CURR=300", "SL=1"}));
    EXPECT_EQ(r.skipped, (std::vector<std::size_t>{2}));
}

// Only the acknowledgement takes a write: the error reply, line noise, an empty reply and a reply
// still framed (the exchange drops the RT prefix) refuse it, and nothing after it goes out.
TEST_F(SetupRun, AnyReplyButTheAcknowledgementRefusesAWrite) {
    for (const char* answer : {"?LCA", "?", "\x7f~%\xfe\x1b?!", "x7", "", "OK ", "ok", "#01OK", "0"}) {
        SCOPED_TRACE(answer);
        sent.clear();
        replies["LCA=5"] = answer;
        replies["HCA=5"] = "OK";
        ui->expectMessage(std::string("Refused LCA=5/") + answer);
        const Result r =
            setupRun::Run({setupRun::Write("HCA=5"), setupRun::Write("LCA=5"), setupRun::Write("STORE")},
                          exchange(), stopWith("Refused "));
        ui->verify();
        EXPECT_EQ(r.end, Result::End::Refused);
        EXPECT_EQ(r.reply, answer);
        EXPECT_EQ(sent, (std::vector<std::string>{"HCA=5", "LCA=5"}));
    }
}

TEST_F(SetupRun, AStepOfItsOwnSendsThroughTheRunsExchangeAndCanEndIt) {
    // A question step: it reads, decides and writes; false ends the run where it stands.
    auto ownStep = [this](bool goOn) {
        return Step::Own([this, goOn](const setupRun::Exchange& ex) {
            std::string reply;
            if (!ex("DN", reply))
                return false;
            ex("DN=HVQ" + reply, reply);
            return goOn;
        });
    };
    replies["DN"] = "07";
    replies["RT=1"] = "OK";
    Result r = setupRun::Run({ownStep(true), setupRun::Write("RT=1")}, exchange());
    EXPECT_TRUE(r);
    EXPECT_EQ(sent, (std::vector<std::string>{"DN", "DN=HVQ07", "RT=1"}));
    sent.clear();
    r = setupRun::Run({ownStep(false), setupRun::Write("RT=1")}, exchange());
    EXPECT_EQ(r.end, Result::End::LinkFailed);
    EXPECT_EQ(r.at, 0u);
    EXPECT_EQ(sent, (std::vector<std::string>{"DN", "DN=HVQ07"}));
}

TEST_F(SetupRun, OnAConsoleLinkALostLinkIsReportedOnceAndNothingMoreIsSent) {
    commLink::LinkState state;
    state.Linked();
    int exchanges = 0;
    const auto link = commLink::MakeConsoleLink(state, [&](const std::string&, std::string& reply) {
        ++exchanges;
        reply = "300";
        return exchanges == 1 ? 0 : -1;
    });
    ui->expectMessage("Communication Error!");
    const Result r = setupRun::Run({number("LCA", lca), number("HCA", hca), number("RT", rt)},
                                   setupRun::LinkExchange(link));
    EXPECT_EQ(r.end, Result::End::LinkFailed);
    EXPECT_EQ(r.at, 1u);
    EXPECT_EQ(exchanges, 2);
    EXPECT_EQ(lca, "300");
    EXPECT_FALSE(state.Open());
    // A second run on the link marked unusable sends nothing.
    ui->expectMessage("Communication Error!");
    EXPECT_EQ(setupRun::Run({number("LCA", lca)}, setupRun::LinkExchange(link)).end, Result::End::LinkFailed);
    EXPECT_EQ(exchanges, 2);
}

}  // namespace
