/*
 * Sends a command over a serial port or the USB library and turns what comes back, or the failure,
 * into a Reply. A serial exchange drains the line if the unsettled flag is set, writes the frame,
 * waits, reads, and drains again if it drained before. The flag belongs to the caller and outlives
 * one exchange: a silent reply sets it, and the next exchange clears it once the drain succeeds.
 * The USB path keeps no state between calls.
 */
#include "LinkFrame.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "platform/SerialControl.h"
#include "platform/Sleep.h"

namespace linkFrame {

namespace {
template <typename Fits>
bool AnyOf(const std::vector<std::string>& texts, const Fits& fits) {
    return std::any_of(texts.begin(), texts.end(), fits);
}

std::string Stripped(const std::string& text, bool strip) {
    return strip ? bitHelpers::StripReplyPrefix(text) : text;
}
}  // namespace

bool CommandWait::appliesTo(const std::string& command) const {
    // The tests are joined by ||, so a command that fits several lists of one wait is delayed
    // once; an empty list fits nothing.
    return AnyOf(exactly, [&](const std::string& t) { return command == t; }) ||
           AnyOf(startsWith, [&](const std::string& t) { return command.rfind(t, 0) == 0; }) ||
           AnyOf(contains, [&](const std::string& t) { return command.find(t) != std::string::npos; });
}

std::vector<CommandWait> StandardWaits(int srMs) {
    // The two waits add up: with srMs 300, a command "ZSR" waits 200 + 300 = 500 ms.
    return {{200, {"STORE"}, {"DN=", "Z"}, {}}, {srMs, {}, {}, {"SR"}}};
}

void WriteFrame(platform::SerialControl& port, const std::string& address, const std::string& command,
                const DiscardHook& discarded) {
    const std::string waiting = port.DiscardInput();
    if (!waiting.empty() && discarded)
        discarded(waiting);
    port.Output("@" + address + command + "\r");
}

void WaitAfter(const std::vector<CommandWait>& waits, const std::string& command) {
    for (const auto& w : waits)
        if (w.appliesTo(command))
            platform::Sleep(w.ms);
}

Reply ReadReply(platform::SerialControl& port, const SerialRules& rules, const CharacterWatch& watch) {
    Reply reply;
    try {
        int emptyReads = 0;
        bool waitFirst = rules.emptyReadPauseMs > 0 && port.waitSeesWaitingInput();
        for (;;) {
            const std::string c = waitFirst ? std::string() : port.Input();
            waitFirst = false;
            // The limit counts from the last character: with maxEmptyReads 100 and 30 counted,
            // waitForInput is asked for 71 pauses, and a count of 101 ends the reading.
            if (c.empty()) {
                // The pauses left before the limit are waited in one, ending when a character comes.
                emptyReads += port.waitForInput(rules.emptyReadPauseMs, rules.maxEmptyReads + 1 - emptyReads);
                if (emptyReads > rules.maxEmptyReads) {
                    // Without an end at CR, quiet is the normal end of the input, so it counts as
                    // answered, even with no text.
                    reply.status = rules.endAtCr ? ReplyStatus::Silent : ReplyStatus::Answered;
                    return reply;
                }
                continue;
            }
            emptyReads = 0;
            if (watch && !watch(c[0], reply.text)) {
                reply.status = ReplyStatus::Answered;
                return reply;
            }
            // A CR at another position of a fixed-length reply is data: with replyLength 5, one
            // after three characters is added to the text.
            if (rules.endAtCr && c[0] == '\r' &&
                (rules.replyLength == 0 || reply.text.size() == rules.replyLength))
                break;
            reply.text += c;
        }
    } catch (const std::exception& e) {
        reply.status = ReplyStatus::Failed;
        reply.failure = e.what();
        return reply;
    }
    reply.text = Stripped(reply.text, rules.stripPrefix);
    if (rules.replyLength == 0)
        reply.text = commandText::WithoutLineEnds(reply.text);  // a line feed of the reply before
    reply.status = ReplyStatus::Answered;
    return reply;
}

Reply DrainLine(platform::SerialControl& port, const SerialRules& rules) {
    SerialRules quiet;
    quiet.maxEmptyReads = rules.maxEmptyReads;
    quiet.emptyReadPauseMs = rules.emptyReadPauseMs;
    // A CR must not end the drain, since several late replies may be queued.
    quiet.endAtCr = false;
    quiet.stripPrefix = false;
    return ReadReply(port, quiet, [](char, const std::string& soFar) { return soFar.size() < kMaxDrainBytes; });
}

bool SettleLine(platform::SerialControl& port, const SerialRules& rules, bool& unsettled, std::string& failure,
                bool* drained) {
    if (drained)
        *drained = unsettled;
    if (!unsettled)
        return true;
    const Reply r = DrainLine(port, rules);
    // The flag stays set on a failure, so the next exchange tries the drain again.
    if (r.status == ReplyStatus::Failed) {
        failure = r.failure;
        return false;
    }
    unsettled = false;
    return true;
}

bool SettleAfterReply(platform::SerialControl& port, const SerialRules& rules, bool drainedBefore,
                      std::string& failure) {
    // A local copy for SettleLine to clear; the line's own flag is left as it is.
    bool unsettled = drainedBefore;
    return SettleLine(port, rules, unsettled, failure);
}

void Unsettle(const SerialRules& rules) {
    if (rules.unsettled)
        *rules.unsettled = true;
}

Reply SerialExchange(platform::SerialControl& port, const std::string& address, const std::string& command,
                     const SerialRules& rules, const CharacterWatch& watch) {
    bool drained = false;
    if (rules.unsettled) {
        Reply failed;
        if (!SettleLine(port, rules, *rules.unsettled, failed.failure, &drained)) {
            failed.status = ReplyStatus::Failed;
            return failed;
        }
    }
    try {
        WriteFrame(port, address, command, rules.discarded);
        if (rules.whileOnLine)
            rules.whileOnLine();
        WaitAfter(rules.waits, command);
    } catch (const std::exception& e) {
        Reply failed;
        failed.status = ReplyStatus::Failed;
        failed.failure = e.what();
        return failed;
    }
    // The frame is out and its waits are over by now; only the reading is skipped, and with it the
    // second drain.
    if (!rules.readBroadcast && address == "00") {
        Reply broadcast;
        broadcast.status = ReplyStatus::Broadcast;
        return broadcast;
    }
    Reply reply = ReadReply(port, rules, watch);
    // A control failure while reading leaves the flag alone. If only the drain after the reply
    // fails, the status turns to Failed but the text stays.
    if (reply.status == ReplyStatus::Silent) {
        Unsettle(rules);
    } else if (reply.answered() && !SettleAfterReply(port, rules, drained, reply.failure)) {
        reply.status = ReplyStatus::Failed;
    }
    return reply;
}

Reply UsbExchange(platform::UsbHandleT handle, const std::string& command, const UsbRules& rules) {
    Reply reply;
    // A command of 64 bytes still fits, with no zero byte behind it; one of 65 does not.
    if (command.size() > kUsbBlock) {
        reply.status = ReplyStatus::TooLong;
        return reply;
    }
    unsigned char out[kUsbBlock] = {};
    unsigned char in[kUsbBlock] = {};
    std::memcpy(out, command.data(), command.size());
    reply.libraryResult = platform::fnVeltrunicComSendRecv(handle, out, kUsbBlock, kUsbBlock, in);
    std::size_t end = kUsbBlock;
    // With fixedReplyBytes 4, a block of 5, 0, 0, 7, 'A', 'B', 0 gives a text of six bytes; a
    // block with no zero byte from index 4 on gives all 64.
    for (std::size_t i = rules.fixedReplyBytes; i < kUsbBlock; ++i) {
        if (in[i] == 0) {
            end = i;
            break;
        }
    }
    reply.text = Stripped(std::string(reinterpret_cast<const char*>(in), end), rules.stripPrefix);
    if (rules.fixedReplyBytes == 0)
        reply.text = commandText::WithoutLineEnds(reply.text);
    reply.status = reply.libraryResult == 0 ? ReplyStatus::Failed : ReplyStatus::Answered;
    return reply;
}

}  // namespace linkFrame
