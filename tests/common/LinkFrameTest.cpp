// The serial frame and the USB block against ports and a library that answer from a script.
#include <gmock/gmock.h>

#include <deque>
#include <memory>

#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"
#include "platform/SerialControl.h"
#include "platform/VeltrunicCom.h"
#include "sim/Bus.h"
#include "sim/FakeSleep.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "tests/support/FakeClock.h"

using linkFrame::ReplyStatus;
using ::testing::ElementsAre;

namespace {

// A port whose reads follow a script: the answer comes once a frame is written, each character in
// turn, '~' one empty read; after the script every read is empty. `readsDone` counts the reads since
// the last write.
struct Script {
    // Bytes the port can read now; `write` moves `answer` here, and what a test leaves unread
    // stays for the next exchange to find.
    std::deque<char> reads;
    std::string answer;
    // Frames from every exchange run together here, as nothing clears it between them.
    std::string written;
    // Starts again at zero on each write, so reads made before a frame goes out, such as those
    // that clear leftovers, don't count.
    int readsDone = 0;
};

// The port owns its backend, so the script is shared: the test keeps its own pointer to set
// answers and look at what was written.
class ScriptedBackend : public platform::SerialBackend {
  public:
    explicit ScriptedBackend(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    void write(const std::string& bytes) override {
        s_->written += bytes;
        // The answer is appended, not swapped in, so unread bytes of an earlier reply still come
        // first. Clearing `answer` then makes it good for one frame only.
        s_->reads.insert(s_->reads.end(), s_->answer.begin(), s_->answer.end());
        s_->answer.clear();
        s_->readsDone = 0;
    }
    int readByte() override {
        ++s_->readsDone;
        // An exhausted script looks like a silent device: the read returns at once with -1 and
        // never blocks, so only the limit on empty reads ends an exchange.
        if (s_->reads.empty())
            return -1;
        const char c = s_->reads.front();
        s_->reads.pop_front();
        // The cast keeps a character above 0x7F from coming out negative and being taken for an
        // empty read.
        return c == '~' ? -1 : static_cast<unsigned char>(c);
    }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings&) override {}

  private:
    std::shared_ptr<Script> s_;
};

std::string Empties(int n) {
    return std::string(static_cast<std::size_t>(n), '~');
}

// Members are built before the constructor body runs, so the script and the fake clock exist by
// the time the port is set up.
class SerialFrame : public ::testing::Test {
  protected:
    SerialFrame() {
        // The opener must be in place before `SetUpPort`, which opens the port through it. The
        // number and settings are ignored: whatever is opened gets the one script.
        platform::setSerialOpener([this](int, const platform::SerialSettings&, bool) {
            return std::make_unique<ScriptedBackend>(script);
        });
        commLink::SetUpPort(port, 1, "9600");
    }
    // The opener is global and captures `this`; left in place, it would point to a destroyed
    // fixture in the next test.
    ~SerialFrame() override { platform::setSerialOpener({}); }
    // Nothing is readable yet: the text reaches the port with the next frame written.
    void replies(const std::string& reads) { script->answer = reads; }
    linkFrame::Reply exchange(const std::string& command, const linkFrame::SerialRules& rules,
                              const std::string& address = "01") {
        return linkFrame::SerialExchange(port, address, command, rules);
    }

    std::shared_ptr<Script> script = std::make_shared<Script>();
    testsupport::FakeClock clock;
    platform::SerialControl port;
};

struct ReadCase {
    const char* name;
    std::string reads;
    // The read gives up on the empty read after this many, so a limit of 100 lets 100 pass and
    // fails at 101.
    int maxEmptyReads;
    bool stripPrefix;
    // Zero means the reply ends at its first CR; otherwise a CR that comes before this many
    // characters is part of the text.
    std::size_t replyLength;
    ReplyStatus status;
    // Checked for silent replies too: the characters that came before the read gave up are kept.
    std::string text;
};
// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SerialRead : public SerialFrame, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SerialRead, EndsAtCrOrAfterTheEmptyReadLimit) {
    const ReadCase& c = GetParam();
    linkFrame::SerialRules rules;
    rules.maxEmptyReads = c.maxEmptyReads;
    rules.stripPrefix = c.stripPrefix;
    rules.replyLength = c.replyLength;
    replies(c.reads);
    const linkFrame::Reply r = exchange("PX", rules);
    EXPECT_EQ(script->written, "@01PX\r");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.text);
}

// `gapsBelowTheLimit` and `gapOverTheLimit` differ by one empty read: after 100 the "2" is still
// taken and the text is "12", after 101 the result is Silent with "1". In `crInsideAFixedLength`
// the first CR comes as the second character of six, so it is kept. `plain` has no "#01" and
// passes unchanged even with stripping on.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialRead,
    ::testing::Values(
        ReadCase{"plain", "1234\r", 100, true, 0, ReplyStatus::Answered, "1234"},
        ReadCase{"prefixStripped", "#01123\r", 100, true, 0, ReplyStatus::Answered, "123"},
        ReadCase{"prefixKept", "#01123\r", 100, false, 0, ReplyStatus::Answered, "#01123"},
        ReadCase{"emptyReply", "\r", 100, true, 0, ReplyStatus::Answered, ""},
        ReadCase{"gapsBelowTheLimit", "1" + Empties(100) + "2\r", 100, true, 0, ReplyStatus::Answered, "12"},
        ReadCase{"gapOverTheLimit", "1" + Empties(101) + "2\r", 100, true, 0, ReplyStatus::Silent, "1"},
        ReadCase{"shortLimit", Empties(31) + "2\r", 30, true, 0, ReplyStatus::Silent, ""},
        ReadCase{"noCr", "1234", 100, true, 0, ReplyStatus::Silent, "1234"},
        ReadCase{"crInsideAFixedLength", "a\rbcde\r", 100, true, 6, ReplyStatus::Answered, "a\rbcde"},
        ReadCase{"restStaysInThePort", "12\r34\r", 100, true, 0, ReplyStatus::Answered, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialFrame, PausesAfterEachEmptyReadUpToTheLimit) {
    linkFrame::SerialRules rules;
    rules.maxEmptyReads = 30;
    rules.emptyReadPauseMs = 2;
    EXPECT_EQ(exchange("DN", rules).status, ReplyStatus::Silent);
    // The read that goes over the limit is paused after as well: 30 + 1 pauses of 2 ms make 62 ms.
    EXPECT_EQ(clock.waits().size(), 31u);
    EXPECT_EQ(clock.totalMs(), 62);
}

struct WaitCase {
    std::string command;
    std::vector<int> waits;
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.command;
}

// Has the same name as the function under test, which is why the call below is qualified with
// `linkFrame::`.
class StandardWaits : public SerialFrame, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(StandardWaits, ComeBeforeTheReplyIsRead) {
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(1000);
    // The reply has no empty reads, so no pause between reads mixes with the waits being checked.
    replies("1\r");
    exchange(GetParam().command, rules);
    EXPECT_EQ(clock.waits(), GetParam().waits);
}

// The 1000 is the argument given to `linkFrame::StandardWaits`; the 200 is its own. Near misses
// fix the matching: "STORE" waits but "STORED" doesn't, "DN=HVQ02" waits but a bare "DN" doesn't.
// "ZSR" gets both waits, the short one first.
INSTANTIATE_TEST_SUITE_P(Commands, StandardWaits,
                         ::testing::Values(WaitCase{"STORE", {200}}, WaitCase{"STORED", {}},
                                           WaitCase{"DN=HVQ02", {200}}, WaitCase{"DN", {}},
                                           WaitCase{"ZH+", {200}}, WaitCase{"SR=1", {1000}},
                                           WaitCase{"SASR0", {1000}}, WaitCase{"ZSR", {200, 1000}},
                                           WaitCase{"HSPD=500", {}}));

// Work done while the frame is on the line comes after the frame is out and before the waits and the
// first read, so the exchange does not wait for it.
TEST_F(SerialFrame, WorkWhileOnTheLineComesBetweenTheFrameAndItsReply) {
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(1000);
    replies("1\r");
    std::string writtenThen;
    // Starts at a value the hook can't record, as does `waitsThen`, so a hook that never ran fails
    // the checks below.
    int readsThen = -1;
    std::size_t waitsThen = 99;
    rules.whileOnLine = [&] {
        writtenThen = script->written;
        readsThen = script->readsDone;
        waitsThen = clock.waits().size();
    };
    EXPECT_EQ(exchange("SR=1", rules).text, "1");
    EXPECT_EQ(writtenThen, "@01SR=1\r");
    EXPECT_EQ(readsThen, 0);
    EXPECT_EQ(waitsThen, 0u);
    EXPECT_EQ(clock.waits(), std::vector<int>{1000});
}

TEST_F(SerialFrame, ABroadcastReadsNothingWhenTheRulesSaySo) {
    linkFrame::SerialRules rules;
    rules.readBroadcast = false;
    replies("1\r");
    EXPECT_EQ(exchange("STOP", rules, "00").status, ReplyStatus::Broadcast);
    EXPECT_EQ(script->written, "@00STOP\r");
    // Must be checked before the second exchange, whose reads would count from its own write.
    EXPECT_EQ(script->readsDone, 0);
    rules.readBroadcast = true;
    replies("2\r");
    EXPECT_EQ(exchange("STOP", rules, "00").text, "2");  // the first reply, left unread, is not taken
}

TEST_F(SerialFrame, AClosedPortFailsWithTheControlsDescription) {
    port.setPortOpen(false);
    const linkFrame::Reply r = exchange("PX", {});
    EXPECT_EQ(r.status, ReplyStatus::Failed);
    EXPECT_FALSE(r.failure.empty());
}

TEST_F(SerialFrame, TheWatchSeesEachCharacterAndCanStopTheRead) {
    linkFrame::SerialRules rules;
    // With this off a CR is an ordinary character, so only the watch or the empty-read limit ends
    // the read.
    rules.endAtCr = false;
    replies("HVQ01\rHVQ01\r");
    std::vector<std::string> seenAtCr;
    const linkFrame::Reply r =
        linkFrame::SerialExchange(port, "01", "DN", rules, [&](char c, const std::string& soFar) {
            if (c == '\r')
                seenAtCr.push_back(soFar);
            // Returning false at the second CR stops the read, and the exchange still counts as
            // Answered.
            return seenAtCr.size() < 2;
        });
    EXPECT_EQ(r.status, ReplyStatus::Answered);
    // The watch runs before the character is added: at the first CR the text so far is "HVQ01",
    // without the CR itself.
    EXPECT_THAT(seenAtCr, ElementsAre("HVQ01", "HVQ01\rHVQ01"));
}

// A reply that comes after its exchange timed out is waiting on the port when the next frame goes out.
struct LateCase {
    const char* name;
    int pauseMs;
    bool endAtCr;
    bool hooked;
};
void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs against a simulated device on a manual clock. The clock is declared first because the
// sleep, bus and device are built on it, and the port last so that it is destroyed before the wire
// and bus it talks through.
class LateReply : public ::testing::TestWithParam<LateCase> {
  protected:
    LateReply() {
        bus.add(device);
        commLink::SetUpPort(port, 1, "9600");
    }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    // Sleeping moves the manual clock on, so delays pass without real waiting.
    sim::FakeSleep sleep{*clock};
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> device = std::make_shared<sim::HvDevice>(clock, "01");
    sim::InProcessSerial wire{bus, 1};
    platform::SerialControl port;
};

TEST_P(LateReply, IsNotReadAsTheNextCommandsReply) {
    const LateCase& c = GetParam();
    linkFrame::SerialRules rules;
    rules.emptyReadPauseMs = c.pauseMs;
    // Keeps the patience near 100 ms whatever the pause: 100 reads of 1 ms or 50 of 2 ms. That is
    // short of the 150 ms delay set below, so the first exchange ends without its reply.
    rules.maxEmptyReads = 100 / c.pauseMs;
    rules.endAtCr = c.endAtCr;
    std::vector<std::string> discarded;
    if (c.hooked)
        rules.discarded = [&](const std::string& bytes) { discarded.push_back(bytes); };
    device->faults().add({sim::FaultKind::Delay, "PX", 1, 150, ""});

    const linkFrame::Reply first = linkFrame::SerialExchange(port, "01", "PX", rules);
    // When a CR doesn't end the read, running into the limit is the normal end, so even an empty
    // text is Answered.
    EXPECT_EQ(first.status, c.endAtCr ? ReplyStatus::Silent : ReplyStatus::Answered);
    EXPECT_EQ(first.text, "");
    platform::Sleep(100);  // the late reply comes in before the next command
    const linkFrame::Reply next = linkFrame::SerialExchange(port, "01", "VER", rules);

    EXPECT_EQ(next.status, ReplyStatus::Answered);
    EXPECT_EQ(next.text, c.endAtCr ? "V226" : "V226\r");
    // Both frames reached the device once each; the late reply caused no resend.
    EXPECT_THAT(bus.log().framesIn(), ElementsAre("@01PX\r", "@01VER\r"));
    const std::vector<std::string> replies = bus.log().repliesOut();
    // Stops the test here if a reply is missing, as `replies[0]` is read next.
    ASSERT_EQ(replies.size(), 2u);
    if (c.hooked) {
        // The late reply is handed over whole in a single call. Without a hook it is dropped all
        // the same, as the check of `next.text` shows.
        EXPECT_THAT(discarded, ElementsAre(replies[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, LateReply,
                         ::testing::Values(LateCase{"reply", 1, true, true},
                                           LateCase{"longerPauses", 2, true, true},
                                           LateCase{"probeReadingToTheLimit", 2, false, true},
                                           LateCase{"dropped", 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scripted reply becomes readable only after the write, so the port is empty when leftovers
// are looked for.
TEST_F(SerialFrame, NothingWaitingCallsNoHook) {
    linkFrame::SerialRules rules;
    int calls = 0;
    rules.discarded = [&](const std::string&) { ++calls; };
    replies("12\r");
    EXPECT_EQ(exchange("PX", rules).text, "12");
    EXPECT_EQ(calls, 0);
}

// A library that hands back one scripted block.
class BlockLibrary : public platform::UsbBackend {
  public:
    int result = 1;
    std::string reply;
    std::vector<std::string> sent;

    int getNumDevices(int& count) override { return count = 1; }
    int getProductString(int, unsigned char*, int) override { return 1; }
    int setTimeouts(int, int) override { return 1; }
    int open(int, platform::UsbHandleT& handle) override { return handle = 7; }
    int flush(platform::UsbHandleT) override { return 1; }
    int sendRecv(platform::UsbHandleT, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override {
        EXPECT_EQ(outLen, 64);
        EXPECT_EQ(inLen, 64);
        // Copied by length, not as a C string, so the zero bytes that fill the block can be
        // checked.
        sent.emplace_back(reinterpret_cast<const char*>(out), 64);
        // Writes only the scripted bytes and leaves the rest of the caller's buffer as it was;
        // `reply` must not be longer than the 64 bytes of the block.
        std::copy(reply.begin(), reply.end(), in);
        return result;
    }
    int close(platform::UsbHandleT) override { return 1; }
};

class UsbBlock : public ::testing::Test {
  protected:
    UsbBlock() { platform::setUsbBackend(library); }
    // The backend is global, so it is taken out again before the next test.
    ~UsbBlock() override { platform::setUsbBackend(nullptr); }
    std::shared_ptr<BlockLibrary> library = std::make_shared<BlockLibrary>();
};

TEST_F(UsbBlock, TheCommandFillsABlockOfZeroBytes) {
    // The text runs from after the "#01" to the first zero byte, so "junk" is cut off. The zero is
    // added as a string of its own because a literal would end at it.
    library->reply = std::string("#01") + "1234" + std::string(1, '\0') + "junk";
    const linkFrame::Reply r = linkFrame::UsbExchange(7, "PX", {});
    EXPECT_EQ(r.status, ReplyStatus::Answered);
    EXPECT_EQ(r.text, "1234");
    ASSERT_EQ(library->sent.size(), 1u);
    // The block holds the bare command, with no address and no CR: 2 characters and 62 zeros make
    // 64.
    EXPECT_EQ(library->sent[0], "PX" + std::string(62, '\0'));
}

TEST_F(UsbBlock, ACommandOverSixtyFourCharactersIsNotSent) {
    // Exactly 64 characters still fit, with no room left for a closing zero.
    EXPECT_EQ(linkFrame::UsbExchange(7, std::string(64, 'A'), {}).status, ReplyStatus::Answered);
    EXPECT_EQ(linkFrame::UsbExchange(7, std::string(65, 'A'), {}).status, ReplyStatus::TooLong);
    EXPECT_EQ(library->sent.size(), 1u);
}

TEST_F(UsbBlock, AFailedLibraryCallIsAFailure) {
    library->result = 0;
    const linkFrame::Reply r = linkFrame::UsbExchange(7, "PX", {});
    EXPECT_EQ(r.status, ReplyStatus::Failed);
    // The library's own return value is passed on beside the status.
    EXPECT_EQ(r.libraryResult, 0);
}

TEST_F(UsbBlock, ZeroBytesInsideAFixedReplyBelongToIt) {
    // The explicit length is needed: without it the string would end at the second byte.
    library->reply = std::string("\x01\x00\x02\x00\x00\x03", 6);
    linkFrame::UsbRules rules;
    rules.fixedReplyBytes = 6;
    rules.stripPrefix = false;
    EXPECT_EQ(linkFrame::UsbExchange(7, "SA1", rules).text, std::string("\x01\x00\x02\x00\x00\x03", 6));
    // With the default rules the same block ends at its first zero byte, leaving one character.
    EXPECT_THAT(linkFrame::UsbExchange(7, "SA1", {}).text, ::testing::StrEq("\x01"));
}

}  // namespace
