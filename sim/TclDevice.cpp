/*
 * Gives the shared axis controller a different identity, its own settings, a third output and
 * lines it sends unasked. The constructor sets the identity and registers handlers that work
 * straight on the members and answer nullopt to text they cannot take. As time moves on,
 * advanceTo() notices the end of a motion and collects a line in unsolicited_, which
 * takeUnsolicited() hands over and empties.
 */
#include "TclDevice.h"

#include "sim/CommandWords.h"

#include <cmath>
#include <limits>
#include <utility>

namespace sim {

namespace {
// " 0" or "0" after a command word: the thread number, 0 or 1; -1 for anything else.
int threadNumber(const std::string& rest) {
    // Only one blank is dropped: " 1" and "1" both give 1, two blanks before the digit give -1.
    const std::string text = !rest.empty() && rest[0] == ' ' ? rest.substr(1) : rest;
    if (text.empty() || text == "0")
        return 0;
    if (text == "1")
        return 1;
    return -1;
}
}  // namespace

TclDevice::TclDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry)
    : HvStoreDevice(std::move(clock), std::move(address), baud, geometry,
                    {kStoreLines, kPageLines, {100}, &programCode::TclWords()}) {
    tag_ = "TCQ";
    // The parameter hides the method of the same name and has been moved from, hence this->.
    name_ = tag_ + this->address();
    id_ = "Torqwell-TC";
    firmware_ = 339;
    lca_ = 300;
    di_ = 0;  // inputs read 1 while active
    hca_ = 300;
    registerTclCommands();
    hasWords(commandWords::tcl());
}

std::string TclDevice::productString() const {
    return "ZRN-TC-L TCQ" + address();
}

void TclDevice::registerTclCommands() {
    constexpr long long kMax = std::numeric_limits<int>::max();
    setting("EDO", edo_, 0, 1);
    setting("CM", cm_, 0, 1);
    setting("CURR", curr_, 0, 3000);
    setting("CURI", curi_, 0, 3000);
    setting("CURT", curt_, 0, kMax);
    setting("SLM", slm_, 0, kMax);
    setting("AR", ar_, 0, 1);
    on("CUR", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        return std::to_string(motion_ != Motion::Idle ? curr_ : curi_);
    });
    // Three outputs: "DO" reads the word, "DO1" .. "DO3" one output, "DO2=1" sets one.
    on("DO", [this](const std::string& rest) -> std::optional<std::string> {
        // Output 3 lives apart from do_ and is joined in as bit 2: outputs 1 and 3 on read as 5.
        const long long word = do_ | (do3_ << 2);
        if (rest.empty())
            return std::to_string(word);
        if (rest[0] < '1' || rest[0] > '3')
            return std::nullopt;
        const int bit = rest[0] - '1';
        if (rest.size() == 1)
            return std::to_string((word >> bit) & 1);
        if (rest.size() != 3 || rest[1] != '=' || (rest[2] != '0' && rest[2] != '1'))
            return std::nullopt;
        const bool on = rest[2] == '1';
        if (bit == 2)
            do3_ = on ? 1 : 0;
        else
            do_ = on ? (do_ | (1LL << bit)) : (do_ & ~(1LL << bit));
        return kOk;
    });
    // "SASTAT 1" and "SPC 0" with a blank before the thread, "SASTAT" alone for thread 0.
    auto perThread = [this](const std::string& word, long long (*read)(const Thread&)) {
        // The handler outlives this function, so it holds its own copy of the read pointer.
        on(word, [this, read](const std::string& rest) -> std::optional<std::string> {
            const int t = threadNumber(rest);
            if (t < 0)
                return std::nullopt;
            return std::to_string(read(threads_[static_cast<std::size_t>(t)]));
        });
    };
    perThread("SASTAT", [](const Thread& t) { return static_cast<long long>(t.state); });
    perThread("SPC", [](const Thread& t) { return t.pc; });
}

void TclDevice::advanceTo(std::int64_t nowMs) {
    // The base class must advance first: the motion, position and stop state read below are those
    // at nowMs.
    HvDevice::advanceTo(nowMs);
    const bool moving = motion_ != Motion::Idle;
    // Only the step from moving to idle adds a line, for example "$01P1200" and a carriage return
    // at address 01 and position 1200.
    if (wasMoving_ && !moving && ar_ == 1)
        unsolicited_ += "$" + address() + (stopping_ ? "STOP" : "P" + std::to_string(position())) + "\r";
    // Kept up to date even while "AR" is 0, so that switching it on later does not report a motion
    // that ended before.
    wasMoving_ = moving;
}

std::string TclDevice::takeUnsolicited() {
    return std::exchange(unsolicited_, std::string());
}

}  // namespace sim
