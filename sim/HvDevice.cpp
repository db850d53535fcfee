/*
 * Simulates a one-axis motor controller: its text commands, its motion and two program threads
 * work on the same members. The register methods bind each command word to a handler that answers
 * with text, or with nullopt for a form it does not take. advanceTo() carries the model forward in
 * 1 ms steps, in which step() moves the axis and runLine() runs program lines; an instruction line
 * becomes command text for perform(). The axis has one true place, machine_, and the position and
 * encoder counters are offsets from it. The private helpers take no lock themselves, while the
 * setters and test hooks do.
 */
#include "HvDevice.h"

#include "sim/CommandWords.h"
#include "sim/ProgramCode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace sim {

namespace {
constexpr double kStepSeconds = 0.001;  // the model moves in 1 ms steps
constexpr long long kMaxSpeed = 10000000;
constexpr long long kMaxRamp = 1000000;
constexpr int kProgramStepMs = 10;  // a running thread moves on one line every 10 ms

// 0 means "no direction" and makes the motion handler refuse the command, so a rest that is empty
// or reads "+5" starts nothing.
int direction(const std::string& rest) {
    if (rest == "+")
        return 1;
    if (rest == "-")
        return -1;
    return 0;
}

// True when the closed segment between a and b reaches [lo, hi].
bool reaches(double a, double b, double lo, double hi) {
    // The whole path of a step is tested, not its end, because a fast axis can jump over a switch
    // in one step: from 90 to 130 reaches [100, 110], as 130 >= 100 and 90 <= 110.
    return std::max(a, b) >= lo && std::min(a, b) <= hi;
}
}  // namespace

HvDevice::HvDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry)
    : Device(std::move(clock), std::move(address), baud), geo_(geometry) {
    // A derived model that changes tag_ has to build name_ again, as GbDevice does.
    name_ = tag_ + this->address();
    // "DB" reports the rate the device runs at.
    for (auto [rate, code] : {std::pair{9600, 1}, {19200, 2}, {38400, 3}, {57600, 4}, {115200, 5}}) {
        if (rate == baud)
            db_ = code;
    }
    machine_ = static_cast<double>(geo_.start);
    // Both counters thus read 0 at the start, wherever geo_.start lies.
    posOffset_ = encOffset_ = geo_.start;
    // Model time begins now; otherwise the first advanceTo() would have to make up for time before
    // the device existed.
    lastMs_ = this->clock().nowMs();
    registerCommands();
    hasWords(commandWords::hv());
}

std::string HvDevice::productString() const {
    return "ZRN-HV HVQ" + address();
}

void HvDevice::setFirmware(int version) {
    auto guard = lock();
    firmware_ = version;
}

void HvDevice::placeHome(long long fromStart) {
    auto guard = lock();
    const long long home = geo_.start + fromStart;
    // Both edges of the switch zone must lie strictly between the limits. A zone that touched a
    // limit would let the axis halt there during a home search.
    if (home - geo_.homeWidth <= geo_.negLimit || home + geo_.homeWidth >= geo_.posLimit)
        throw std::invalid_argument("the home switch " + std::to_string(fromStart) +
                                    " steps from the start lies outside the limit switches");
    geo_.home = home;
}

void HvDevice::setDigitalInputs(int word) {
    auto guard = lock();
    di_ = word;
}

void HvDevice::setAnalogInputs(int ai1, int ai2) {
    auto guard = lock();
    ai1_ = ai1;
    ai2_ = ai2;
}

void HvDevice::setAlarm(bool on) {
    auto guard = lock();
    alm_ = on ? 1 : 0;
}

void HvDevice::setLatchInput(bool on) {
    auto guard = lock();
    // Brings the axis up to the present first; without this the latch would hold the place of the
    // last advance.
    advanceTo(clock().nowMs());
    // Only a rising edge counts, and only while "LT=1" has armed the latch. The capture moves lts_
    // from 1 to 2, so further edges leave the values alone until the latch is armed again.
    if (on && !latchInput_ && lts_ == 1) {
        ltp_ = position();
        lte_ = encoder();
        lts_ = 2;
    }
    latchInput_ = on;
}

void HvDevice::setPosicheck(bool on) {
    auto guard = lock();
    posicheck_ = on;
}

std::map<int, std::string> HvDevice::storedLines() const {
    auto guard = lock();
    return store_;
}

// ---- commands

void HvDevice::registerCommands() {
    on("DN", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return name_;
        // A new name (and with it the address the device takes at its next start).
        if (rest.size() == 6 && rest[0] == '=' && rest.compare(1, 3, tag_) == 0 &&
            std::isdigit(static_cast<unsigned char>(rest[4])) &&
            std::isdigit(static_cast<unsigned char>(rest[5]))) {
            // With the tag "GBQ" the rest "=GBQ02" gets here: the sign, three letters and two
            // digits make the six characters asked for, and the name is what follows the sign.
            name_ = rest.substr(1);
            return kOk;
        }
        return std::nullopt;
    });
    on("VER", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        char text[16];
        // Shows the last three digits, filled up with zeros: 316 gives "V316" and 1005 gives
        // "V005".
        std::snprintf(text, sizeof text, "V%03lld", firmware_ % 1000);
        return std::string(text);
    });
    on("ID", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        return id_;
    });
    setting("HSPD", hspd_, 0, kMaxSpeed);
    setting("LSPD", lspd_, 0, kMaxSpeed);
    setting("ACC", acc_, 0, kMaxRamp);
    setting("DEC", dec_, 0, kMaxRamp);
    setting("SSPDM", sspdm_, 0, 9);
    setting("EO", eo_, 0, 1);
    setting("EDIO", edio_, 0, 1);
    setting("SCV", scv_, 0, 1);
    auto plain = [this](const std::string& word, std::function<std::string()> action) {
        // The action is captured by value, since the handler outlives both this helper and its
        // arguments.
        on(word, [action](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            return action();
        });
    };
    plain("MM", [this] { return std::to_string(mm_); });
    plain("ABS", [this] {
        mm_ = 0;
        return kOk;
    });
    plain("INC", [this] {
        mm_ = 1;
        return kOk;
    });
    plain("CLR", [this] {
        // haltAtLimit() sets these, and they show in "MST" and "SLS" until cleared here. They do
        // not block a new motion: start() does not look at them.
        negLimitError_ = posLimitError_ = false;
        return kOk;
    });
    plain("STORE", [] { return kOk; });
    registerMotion();
    registerIo();
    registerPrograms();
    registerSetup();
}

void HvDevice::registerMotion() {
    auto motion = [this](const std::string& word, Motion kind) {
        on(word, [this, kind](const std::string& rest) -> std::optional<std::string> {
            int dir = direction(rest);
            if (dir == 0)
                return std::nullopt;
            // The six motion words differ just in their kind; what ends each of them is decided in
            // step() and haltAtLimit().
            start(kind, dir, static_cast<double>(hspd_));
            return kOk;
        });
    };
    motion("J", Motion::Jog);
    motion("H", Motion::Home);
    motion("ZH", Motion::ZHome);
    motion("Z", Motion::Index);
    motion("L", Motion::LimitHome);
    motion("HL", Motion::HomeViaLimit);
    on("STOP", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        // Only asks for a stop: step() then ramps the speed down and ends the motion. "ABORT"
        // below ends it at once, with the axis where it is.
        if (motion_ != Motion::Idle)
            stopping_ = true;
        return kOk;
    });
    on("ABORT", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        motion_ = Motion::Idle;
        speed_ = 0;
        ramp_ = Ramp::None;
        stopping_ = false;
        return kOk;
    });
    on("X", [this](const std::string& rest) -> std::optional<std::string> {
        auto v = parseNumber(rest);
        if (!v)
            return std::nullopt;
        // With mm_ at 0 the number is the target, with 1 it is a distance. At position 300, "X200"
        // goes to 200 in the first case and to 500 in the second.
        startMove(mm_ == 0 ? *v : position() + *v);
        return kOk;
    });
    on("T", [this](const std::string& rest) -> std::optional<std::string> {
        auto v = parseNumber(rest);
        // A new target is taken only while a positioning move is under way; at rest, or during a
        // jog or a home search, the command is refused. If the direction stays the same, start()
        // keeps the present speed.
        if (!v || motion_ != Motion::Move)
            return std::nullopt;
        startMove(mm_ == 0 ? *v : position() + *v);
        return kOk;
    });
    on("SSPD", [this](const std::string& rest) -> std::optional<std::string> {
        auto v = parseNumber(rest);
        if (!v || *v < 0 || *v > kMaxSpeed)
            return std::nullopt;
        // Changes the speed of the motion under way and leaves hspd_ alone, so the next motion
        // runs at hspd_ again. At rest the command is accepted without effect.
        if (motion_ != Motion::Idle)
            runSpeed_ = std::max(1.0, static_cast<double>(*v));
        return kOk;
    });
    auto counter = [this](const std::string& word, long long& offset, bool encoderCounter) {
        // The offset is captured by reference and must be a member of the device, since the
        // handler writes to it long after this method has returned.
        on(word, [this, &offset, encoderCounter](const std::string& rest) -> std::optional<std::string> {
            if (rest.empty())
                return std::to_string(encoderCounter ? encoder() : position());
            if (rest[0] != '=')
                return std::nullopt;
            auto v = parseNumber(rest.substr(1));
            if (!v)
                return std::nullopt;
            // Setting a counter shifts its offset and does not move the axis. With machine_ at
            // 1000, "PX=200" makes the offset 800, and position() then gives 1000 - 800 = 200. A
            // move under way keeps its end point, as target_ is held in machine steps.
            offset = std::llround(machine_) - *v;
            return kOk;
        });
    };
    counter("PX", posOffset_, false);
    counter("EX", encOffset_, true);
    auto query = [this](const std::string& word, std::function<long long()> value) {
        on(word, [value](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            return std::to_string(value());
        });
    };
    // Both counters come from machine_, so the difference arises only from setting them apart, for
    // example with "EX=0" at position 500.
    query("DX", [this] { return position() - encoder(); });
    query("PS", [this] { return std::llround(speed_); });
    query("MST", [this] { return motorStatus(); });
    query("SLS", [this] { return posicheckState(); });
}

void HvDevice::registerIo() {
    auto query = [this](const std::string& word, const long long& value) {
        // The reference is to a member, so the handler gives the value at the time of the query,
        // not the one at registration.
        on(word, [&value](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            return std::to_string(value);
        });
    };
    query("DI", di_);
    query("ALM", alm_);
    query("AI1", ai1_);
    query("AI2", ai2_);
    query("LTS", lts_);
    query("LTP", ltp_);
    query("LTE", lte_);
    query("SYNS", syns_);
    on("DO", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return std::to_string(do_);
        if (rest.size() != 3 || (rest[0] != '1' && rest[0] != '2') || rest[1] != '=' ||
            (rest[2] != '0' && rest[2] != '1')) {
            return std::nullopt;
        }
        // The leading "?" matters: instructionStep() takes it as a refusal and stops the program
        // thread with an error.
        if (edio_ != 0)
            return std::string("?DIO enabled");
        // Output 1 is bit 1 and output 2 is bit 2: with do_ at 1, "DO2=1" gives 3, and "DO1=0"
        // after that gives 2.
        long long bit = rest[0] == '1' ? 1 : 2;
        do_ = rest[2] == '1' ? (do_ | bit) : (do_ & ~bit);
        return kOk;
    });
    on("LT", [this](const std::string& rest) -> std::optional<std::string> {
        // Arms the latch, also again after a capture; setLatchInput() does the capture and sets
        // lts_ to 2.
        if (rest == "=1") {
            lts_ = 1;
            return kOk;
        }
        if (rest == "=0") {
            lts_ = 0;
            return kOk;
        }
        return std::nullopt;
    });
    setting("SYNC", sync_, 1, 3);
    setting("SYNP", synp_, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setting("SYNT", synt_, 0, 1000);
    on("SYNO", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        // Arms the sync output; advanceTo() sets syns_ to 2 once the condition chosen by sync_ and
        // synp_ is met, and it stays there until "SYNO" or "SYNF" comes.
        syns_ = 1;
        return kOk;
    });
    on("SYNF", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        syns_ = 0;
        return kOk;
    });
}

std::optional<std::string> HvDevice::threadCommand(Thread& t, const std::string& rest) {
    if (rest.size() != 2 || rest[0] != '=' || rest[1] < '0' || rest[1] > '3')
        return std::nullopt;
    switch (rest[1]) {
        case '0':
            // A new Thread also drops the return stack and a delay that was under way.
            t = Thread();
            break;
        case '1':
            // A running or paused thread goes on from its present line; only an idle or errored
            // one starts its program from the top.
            if (t.state == ThreadState::Running || t.state == ThreadState::Paused) {
                t.state = ThreadState::Running;
                break;
            }
            // Nothing of an earlier run may carry over: an old return address or delay would lead
            // the new run astray.
            t = Thread();
            // Thread n runs program n.
            if (auto start = programStart(&t == &threads_[0] ? 0 : 1)) {
                t.pc = *start;
                t.state = ThreadState::Running;
            } else {
                // A missing start marker shows in "SASTAT" and not in the reply, which is OK in
                // both cases.
                t.state = ThreadState::Errored;
            }
            break;
        case '2':
            // Pausing a thread that does not run is accepted without effect. A delay is held as an
            // absolute moment, so it goes on elapsing while the thread is paused.
            if (t.state == ThreadState::Running)
                t.state = ThreadState::Paused;
            break;
        case '3':
            if (t.state == ThreadState::Paused)
                t.state = ThreadState::Running;
            break;
    }
    return kOk;
}

void HvDevice::registerPrograms() {
    // "SR=" acts on thread 0, "SR0=" and "SR1=" on one thread.
    on("SR", [this](const std::string& rest) -> std::optional<std::string> {
        // "SR1=1" comes here as "1=1": the first character picks the thread and "=1" goes on to
        // threadCommand(). In "SR=1" the rest begins with "=", so thread 0 is meant.
        if (!rest.empty() && (rest[0] == '0' || rest[0] == '1')) {
            return threadCommand(threads_[rest[0] - '0'], rest.substr(1));
        }
        return threadCommand(threads_[0], rest);
    });
    auto perThread = [this](const std::string& word, long long (*read)(const Thread&)) {
        on(word, [this, read](const std::string& rest) -> std::optional<std::string> {
            if (rest.empty() || rest == "0")
                return std::to_string(read(threads_[0]));
            if (rest == "1")
                return std::to_string(read(threads_[1]));
            return std::nullopt;
        });
    };
    perThread("SASTAT", [](const Thread& t) { return static_cast<long long>(t.state); });
    perThread("SPC", [](const Thread& t) { return t.pc; });
    // Variables, read by the model's rules: "V5" (or "V 5") reads V5, "V5=12" writes it.
    on("V", [this](const std::string& rest) -> std::optional<std::string> {
        const std::string text = varRules_.blank && !rest.empty() && rest[0] == ' ' ? rest.substr(1) : rest;
        // Without an "=" this is npos and the substr() below takes the whole text, so reading and
        // writing share the same check of the number.
        const std::size_t eq = text.find('=');
        const std::string number = text.substr(0, eq);
        if (number.empty() || number.size() > static_cast<std::size_t>(varRules_.digits) ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // The limit on the digits above comes first, so that a long row of digits does not get as
        // far as std::stoll(), which throws when the number is out of range.
        const auto i = variableIndex(std::stoll(number));
        if (!i)
            return std::nullopt;
        if (eq == std::string::npos)
            return std::to_string(vars_[*i]);
        auto value = parseNumber(text.substr(eq + 1));
        if (!value)
            return std::nullopt;
        vars_[*i] = *value;
        return kOk;
    });
    // The program store: "SA" + n + "=" + line writes, "=" with nothing or six blanks clears, "SA" + n reads
    // (empty for a line that holds nothing, so a reader stops after the last line).
    on("SA", [this](const std::string& rest) -> std::optional<std::string> {
        std::size_t eq = rest.find('=');
        std::string number = rest.substr(0, eq);
        // Seven digits at most, so the number fits the store's int key and std::stoll() cannot run
        // out of range.
        if (number.empty() || number.size() > 7 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        long long n = std::stoll(number);
        // A read is not held to storeLines_: a line past the end of the store simply reads as
        // empty.
        if (eq == std::string::npos) {
            auto it = store_.find(static_cast<int>(n));
            return it == store_.end() ? std::string() : it->second;
        }
        if (n >= storeLines_)
            return std::nullopt;
        std::string line = rest.substr(eq + 1);
        // Blank lines are erased, not stored, so that programLines() does not count a cleared line
        // at the end.
        if (line.find_first_not_of(' ') == std::string::npos) {
            store_.erase(static_cast<int>(n));
        } else {
            store_[static_cast<int>(n)] = line;
        }
        return kOk;
    });
}

void HvDevice::useVariables(VariableRules rules) {
    varRules_ = rules;
    // This also sets the variables back to 0 and makes pointers obtained from variableAt()
    // invalid.
    vars_.assign(static_cast<std::size_t>(rules.count), 0);
}

std::optional<std::size_t> HvDevice::variableIndex(long long n) const {
    // With first at 1 and a count of 100, V1 has index 0 and V100 has index 99; V0 gives -1 and
    // V101 gives 100, and both are refused.
    const long long i = n - varRules_.first;
    if (i < 0 || i >= static_cast<long long>(vars_.size()))
        return std::nullopt;
    return static_cast<std::size_t>(i);
}

void HvDevice::setThreadState(int thread, ThreadState state, long long counter) {
    auto guard = lock();
    if (thread < 0 || thread > 1)
        return;
    // Only the state and the line change; the return stack and a delay under way stay as they are.
    threads_[thread].state = state;
    threads_[thread].pc = counter;
}

long long HvDevice::variable(int n) const {
    auto guard = lock();
    const auto i = variableIndex(n);
    if (!i)
        throw std::out_of_range("no variable V" + std::to_string(n));
    return vars_[*i];
}

long long HvDevice::programLines() const {
    return store_.empty() ? 0 : store_.rbegin()->first + 1;
}

// ---- motion

long long HvDevice::position() const {
    // machine_ carries fractions of a step from one millisecond to the next; the counters show it
    // rounded.
    return std::llround(machine_) - posOffset_;
}
long long HvDevice::encoder() const {
    return std::llround(machine_) - encOffset_;
}

bool HvDevice::homeInput() const {
    return std::fabs(machine_ - geo_.home) <= geo_.homeWidth;
}

bool HvDevice::indexInput() const {
    long long m = std::llround(machine_);
    // A pitch of 0 means no index pulse, and testing it first also keeps the remainder from
    // dividing by zero.
    return geo_.indexPitch > 0 && m % geo_.indexPitch == 0;
}

double HvDevice::accelRate() const {
    // The ramp time in milliseconds covers the span from lspd_ to hspd_: for 1000, 10000 and 300
    // the rate is 9000 * 1000 / 300 = 30000 per second squared. The span is at least 1 so that
    // equal speeds still give a rate above zero. A time of 0 gives a rate that reaches the cruise
    // speed within one step.
    double span = std::max(1.0, static_cast<double>(hspd_ - lspd_));
    return acc_ > 0 ? span * 1000.0 / static_cast<double>(acc_) : 1e12;
}

double HvDevice::decelRate() const {
    // Without a deceleration time of its own, the axis slows at the acceleration's rate.
    if (dec_ <= 0)
        return accelRate();
    double span = std::max(1.0, static_cast<double>(hspd_ - lspd_));
    return span * 1000.0 / static_cast<double>(dec_);
}

double HvDevice::stopDistance() const {
    double low = static_cast<double>(lspd_);
    if (speed_ <= low)
        return 0;
    // The way needed to slow from speed_ to lspd_: from 10000 to 1000 at a rate of 30000 it is
    // (100000000 - 1000000) / 60000 = 1650 steps. step() begins to slow a move once no more than
    // this remains.
    return (speed_ * speed_ - low * low) / (2.0 * decelRate());
}

void HvDevice::start(Motion motion, int dir, double runSpeed) {
    // A motion that follows another in the same direction keeps its speed and blends in. From
    // rest, or on a change of direction, the axis begins at lspd_, or at the run speed if that is
    // lower.
    if (motion_ == Motion::Idle || dir != dir_)
        speed_ = std::min(static_cast<double>(lspd_), runSpeed);
    motion_ = motion;
    dir_ = dir;
    phase_ = 0;
    stopping_ = false;
    runSpeed_ = std::max(1.0, runSpeed);
    ramp_ = Ramp::Accel;
}

void HvDevice::startMove(long long target) {
    long long machineTarget = target + posOffset_;
    double distance = static_cast<double>(machineTarget) - machine_;
    // Less than half a step away counts as being there, so no move is started. A jog or home
    // search under way is not touched.
    if (std::fabs(distance) < 0.5) {
        if (motion_ == Motion::Move)
            motion_ = Motion::Idle;
        return;
    }
    // The direction comes from the true distance in machine steps, so step() starts with a
    // remaining way above zero.
    start(Motion::Move, distance > 0 ? 1 : -1, static_cast<double>(hspd_));
    target_ = machineTarget;
}

void HvDevice::finishAtZero() {
    // Taking the present place as both offsets makes both counters read 0 here without moving the
    // axis.
    posOffset_ = encOffset_ = std::llround(machine_);
    motion_ = Motion::Idle;
    speed_ = 0;
    ramp_ = Ramp::None;
}

void HvDevice::haltAtLimit(int dir) {
    // For this motion the limit is the goal, so reaching it is a success and not an error.
    if (motion_ == Motion::LimitHome) {
        finishAtZero();
        return;
    }
    // The first limit only turns the axis round; phase 1 then looks for the home switch on the way
    // back, starting at low speed. Meeting the opposite limit in phase 1 is an error like that of
    // a jog.
    if (motion_ == Motion::HomeViaLimit && phase_ == 0) {
        phase_ = 1;
        dir_ = -dir;
        speed_ = static_cast<double>(lspd_);
        return;
    }
    (dir > 0 ? posLimitError_ : negLimitError_) = true;
    motion_ = Motion::Idle;
    speed_ = 0;
    ramp_ = Ramp::None;
}

void HvDevice::step() {
    bool searchingIndex = motion_ == Motion::Index || (motion_ == Motion::ZHome && phase_ == 1);
    // Measured along the direction of travel, so it is above zero while the target lies ahead.
    // Motions without a target get infinity, which keeps the stop distance test below from slowing
    // them.
    double remaining = motion_ == Motion::Move ? dir_ * (static_cast<double>(target_) - machine_)
                                               : std::numeric_limits<double>::infinity();
    // At least 10 steps per second, so that a move with lspd_ at 0 still creeps to its target
    // instead of standing still just short of it.
    double floor = std::max(static_cast<double>(lspd_), 10.0);
    // An index search runs at low speed at most; "ZH" therefore slows down once it has found the
    // home switch.
    double cruise = searchingIndex ? std::min(static_cast<double>(lspd_), runSpeed_) : runSpeed_;
    cruise = std::max(cruise, 10.0);
    if (stopping_ || remaining <= stopDistance()) {
        speed_ -= decelRate() * kStepSeconds;
        ramp_ = Ramp::Decel;
        if (speed_ <= floor) {
            if (stopping_) {
                motion_ = Motion::Idle;
                speed_ = 0;
                ramp_ = Ramp::None;
                return;
            }
            // The ramp has ended a little before the target: the axis goes on at the lowest speed
            // until the test below finds it there.
            speed_ = floor;
        }
    } else if (speed_ < cruise) {
        speed_ = std::min(cruise, speed_ + accelRate() * kStepSeconds);
        ramp_ = speed_ < cruise ? Ramp::Accel : Ramp::Const;
    } else if (speed_ > cruise) {
        speed_ = std::max(cruise, speed_ - decelRate() * kStepSeconds);
        ramp_ = speed_ > cruise ? Ramp::Decel : Ramp::Const;
    } else {
        ramp_ = Ramp::Const;
    }
    double delta = speed_ * kStepSeconds;
    // Ends exactly on the target instead of passing it: with 0.4 steps left and a delta of 1,
    // machine_ is set to the target.
    if (motion_ == Motion::Move && delta >= remaining) {
        machine_ = static_cast<double>(target_);
        motion_ = Motion::Idle;
        speed_ = 0;
        ramp_ = Ramp::None;
        return;
    }
    double before = machine_;
    machine_ += dir_ * delta;
    // The limits are tested before home and index, and the axis is put on the limit itself, so
    // "MST" shows the limit input while it stands there.
    if (dir_ > 0 && machine_ >= geo_.posLimit) {
        machine_ = static_cast<double>(geo_.posLimit);
        haltAtLimit(1);
        return;
    }
    if (dir_ < 0 && machine_ <= geo_.negLimit) {
        machine_ = static_cast<double>(geo_.negLimit);
        haltAtLimit(-1);
        return;
    }
    bool seekingHome = motion_ == Motion::Home || (motion_ == Motion::ZHome && phase_ == 0) ||
                       (motion_ == Motion::HomeViaLimit && phase_ == 1);
    if (seekingHome && reaches(before, machine_, geo_.home - geo_.homeWidth, geo_.home + geo_.homeWidth)) {
        // The home switch is only the first half of this motion: phase 1 goes on in the same
        // direction to the next index pulse. The other two searches end here with both counters at
        // 0.
        if (motion_ == Motion::ZHome) {
            phase_ = 1;
        } else {
            finishAtZero();
        }
        return;
    }
    // With a pitch of 0 no pulse can come, and the search runs on until a limit or a stop ends it.
    if (searchingIndex && geo_.indexPitch > 0) {
        // The index pulse passed in this step, the start point excluded.
        double p = static_cast<double>(geo_.indexPitch);
        // With a pitch of 1000, going from 999.5 to 1000.2 changes the floor from 0 to 1, so the
        // pulse was passed; from 1000 to 1007 it stays 1, which leaves out the start point.
        // Downwards the ceiling does the same: from 1000 to 993 it stays 1.
        bool passed = dir_ > 0 ? std::floor(before / p) != std::floor(machine_ / p)
                               : std::ceil(before / p) != std::ceil(machine_ / p);
        if (passed) {
            // Goes back to the pulse itself, from 1000.2 to 1000, so that zero does not depend on
            // the speed of the search.
            machine_ = (dir_ > 0 ? std::floor(machine_ / p) : std::ceil(machine_ / p)) * p;
            finishAtZero();
        }
    }
}

void HvDevice::advanceTo(std::int64_t nowMs) {
    while (lastMs_ < nowMs) {
        bool running = std::any_of(threads_.begin(), threads_.end(),
                                   [](const Thread& t) { return t.state == ThreadState::Running; });
        // With the axis at rest and no thread running nothing can change, so the clock jumps
        // ahead; a long idle time costs no steps.
        if (motion_ == Motion::Idle && !running) {
            lastMs_ = nowMs;
            break;
        }
        long long before = position();
        if (motion_ != Motion::Idle)
            step();
        long long after = position();
        // A fast axis skips positions, so "equal" is tested as a crossing: a step from 95 to 105
        // passes 100 without standing on it.
        if (syns_ == 1 && sync_ == 1 && std::min(before, after) <= synp_ &&
            std::max(before, after) >= synp_) {
            syns_ = 2;
        }
        for (Thread& t : threads_) {
            // The counter grows only for a running thread, because the || leaves out its second
            // half for the others. Ten steps make one line.
            if (t.state != ThreadState::Running || ++t.subTick < kProgramStepMs)
                continue;
            t.subTick = 0;
            runLine(t);
        }
        // Moves on last, since delayStep() reads lastMs_ as the present moment of the lines run
        // above.
        ++lastMs_;
    }
    // Tested once more after the loop: this covers an axis at rest, and sync modes 2 (below) and 3
    // (above), which the loop leaves out.
    long long p = position();
    if (syns_ == 1 &&
        ((sync_ == 1 && p == synp_) || (sync_ == 2 && p < synp_) || (sync_ == 3 && p > synp_))) {
        syns_ = 2;
    }
}

std::optional<std::string> HvDevice::storedLine(long long index) const {
    auto it = store_.find(static_cast<int>(index));
    if (it == store_.end())
        return std::nullopt;
    return it->second;
}

std::optional<long long> HvDevice::findLine(const std::string& text) const {
    // The store is ordered by line number, so of several equal lines the lowest is found; the text
    // has to match exactly.
    for (const auto& [index, line] : store_) {
        if (line == text)
            return index;
    }
    return std::nullopt;
}

std::optional<long long> HvDevice::programStart(long long program) const {
    const auto marker = findLine("PS" + std::to_string(program));
    return marker ? std::optional<long long>(*marker + 1) : std::nullopt;
}

// Gives the value an operand line stands for: a constant, a variable's content, or the number in
// the reply to a reading command. A missing or unsuitable line gives nullopt, which the calling
// steps turn into a thread error.
std::optional<long long> HvDevice::operand(long long index) {
    using Kind = programCode::Line::Kind;
    const auto text = storedLine(index);
    const auto line = text ? programCode::Decode(*text) : std::nullopt;
    if (!line)
        return std::nullopt;
    if (line->kind == Kind::Variable) {
        const auto i = variableIndex(line->value);
        return i ? std::optional<long long>(vars_[*i]) : std::nullopt;
    }
    if (line->kind == Kind::Constant)
        return line->value;
    if (line->kind != Kind::Instruction)
        return std::nullopt;
    const auto word = programCode::WordOf(*words_, line->opcode);
    if (!word || word->form != programCode::Word::Form::Read)
        return std::nullopt;
    return parseNumber(perform(word->word));
}

long long* HvDevice::variableAt(long long n) {
    const auto i = variableIndex(n);
    // The caller may write through this pointer; it is null for a number outside the model's
    // range.
    return i ? &vars_[*i] : nullptr;
}

void HvDevice::runLine(Thread& t) {
    const auto text = storedLine(t.pc);
    const auto line = text ? programCode::Decode(*text) : std::nullopt;
    // Without a line: ran off the program, or a line the device cannot read.
    const LineStep step = line ? lineStep(t, *line) : LineStep::Fail();
    switch (step.kind) {
        case LineStep::Kind::Go:
            t.pc = step.next;
            break;
        case LineStep::Kind::Stay:
            // The counter stays, so the same line runs again 10 ms later; waits and delays are
            // made this way.
            break;
        case LineStep::Kind::Fail:
            // The counter is left on the failed line, so "SPC" shows where the program stopped.
            t.state = ThreadState::Errored;
            break;
        case LineStep::Kind::End:
            t.state = ThreadState::Idle;
            break;
    }
}

HvDevice::LineStep HvDevice::lineStep(Thread& t, const programCode::Line& line) {
    using Kind = programCode::Line::Kind;
    switch (line.kind) {
        case Kind::Instruction:
            return instructionStep(t, line);
        case Kind::Assign:
        case Kind::Operation:
            return assignStep(t, line);
        case Kind::Delay:
        case Kind::DelayVariable:
            return delayStep(t, line);
        // Only axis X exists here; a wait for another axis passes at once.
        case Kind::WaitMotion:
            // The axis still moves.
            return line.axis == 'X' && motion_ != Motion::Idle ? LineStep::Stay() : LineStep::To(t.pc + 1);
        case Kind::Condition:
            return conditionStep(t, line);
        case Kind::Jump:
            return LineStep::To(t.pc + line.value);
        case Kind::Call:
            return callStep(t, line);
        case Kind::Return:
            return returnStep(t);
        case Kind::End:
            return LineStep::End();
        case Kind::SubStart:
            return LineStep::Fail();  // a main program runs into a subroutine only when its END is missing
        // Operands and markers do nothing when the counter reaches them; later lines look back at
        // the operands. Passing one still takes the thread's 10 ms.
        case Kind::Variable:
        case Kind::Constant:
        case Kind::Marker:
        case Kind::ProgramStart:
            break;
    }
    return LineStep::To(t.pc + 1);
}

HvDevice::LineStep HvDevice::instructionStep(const Thread& t, const programCode::Line& line) {
    using Form = programCode::Word::Form;
    const auto word = programCode::WordOf(*words_, line.opcode);
    if (!word)
        return LineStep::Fail();
    if (word->form == Form::Read || std::string(word->word).empty())
        return LineStep::To(t.pc + 1);  // an operand, or nothing the model keeps
    long long value = line.value, bit = 0;
    if (word->form == Form::Bit) {
        // The low eight bits are the number of the bit and the rest is the value: 0x0102 gives bit
        // 2 and value 1, so a word "DO" becomes "DO2=1".
        bit = value & 0xFF;
        value >>= 8;
    }
    // Here the value is the number of a variable, whose content takes its place. This follows the
    // split above, as the bit number is not part of it.
    if (word->variable) {
        const long long* v = variableAt(value);
        if (!v)
            return LineStep::Fail();
        value = *v;
    }
    std::string command = word->word;
    if (word->form == Form::Set)
        command += "=" + std::to_string(value);
    else if (word->form == Form::Target)
        command += std::to_string(value);
    else if (word->form == Form::Bit)
        command += std::to_string(bit) + "=" + std::to_string(value);
    // Only a "?" at the very start of the reply is a refusal.
    if (perform(command).rfind('?', 0) == 0)
        return LineStep::Fail();  // the device refuses it: the thread stops with an error
    return LineStep::To(t.pc + 1);
}

HvDevice::LineStep HvDevice::assignStep(const Thread& t, const programCode::Line& line) {
    using Kind = programCode::Line::Kind;
    const auto target = storedLine(t.pc - 1);
    const auto targetLine = target ? programCode::Decode(*target) : std::nullopt;
    long long* v = targetLine && targetLine->kind == Kind::Variable ? variableAt(targetLine->value) : nullptr;
    const auto source = operand(t.pc - 2);
    if (!v || !source)
        return LineStep::Fail();
    if (line.kind == Kind::Assign) {
        *v = *source;
        return LineStep::To(t.pc + 1);
    }
    const auto right = operand(t.pc - 3);
    const auto result = right ? programCode::Operate(line.code, *source, *right) : std::nullopt;
    // The target is written only once the result is known, so a failed operation leaves the
    // variable as it was.
    if (!result)
        return LineStep::Fail();
    *v = *result;
    return LineStep::To(t.pc + 1);
}

HvDevice::LineStep HvDevice::delayStep(Thread& t, const programCode::Line& line) {
    // A negative value means the delay has not begun: the first pass sets its end and later passes
    // compare with it. As a thread runs a line every 10 ms, a delay of 25 ms ends with the pass at
    // 30 ms.
    if (t.delayUntilMs < 0) {
        long long ms = line.value;
        if (line.kind == programCode::Line::Kind::DelayVariable) {
            const long long* v = variableAt(line.value);
            if (!v)
                return LineStep::Fail();
            ms = *v;
        }
        t.delayUntilMs = lastMs_ + std::max(0LL, ms);
    }
    if (lastMs_ < t.delayUntilMs)
        return LineStep::Stay();  // still waiting
    // Without this reset the thread's next delay line would find an end already past and not wait.
    t.delayUntilMs = -1;
    return LineStep::To(t.pc + 1);
}

HvDevice::LineStep HvDevice::conditionStep(const Thread& t, const programCode::Line& line) {
    const auto a = operand(t.pc - 2), b = operand(t.pc - 1);
    const auto holds = a && b ? programCode::Compare(line.code, *a, *b) : std::nullopt;
    if (!holds)
        return LineStep::Fail();
    // When the comparison holds, the jump is relative to this line; otherwise the thread goes on
    // with the next one.
    return LineStep::To(*holds ? t.pc + line.value : t.pc + 1);
}

HvDevice::LineStep HvDevice::callStep(Thread& t, const programCode::Line& line) {
    const auto sub = findLine("SS" + std::to_string(line.value));
    // The limit of 32 open calls ends a subroutine that keeps calling itself with a thread error,
    // before the return stack can grow without end.
    if (!sub || t.returns.size() >= 32)
        return LineStep::Fail();
    t.returns.push_back(t.pc + 1);
    // Enters behind the "SS" marker, because lineStep() fails a thread that runs onto the marker
    // itself.
    return LineStep::To(*sub + 1);
}

HvDevice::LineStep HvDevice::returnStep(Thread& t) {
    if (t.returns.empty())
        return LineStep::Fail();
    const long long back = t.returns.back();
    t.returns.pop_back();
    return LineStep::To(back);
}

long long HvDevice::motorStatus() const {
    long long word = 0;
    // At most one of the three ramp bits is set, and none at rest. The bits below are independent
    // of them: an axis speeding up across the home switch gives 2 + 8 = 10.
    if (motion_ != Motion::Idle) {
        if (ramp_ == Ramp::Const)
            word |= 1;
        if (ramp_ == Ramp::Accel)
            word |= 2;
        if (ramp_ == Ramp::Decel)
            word |= 4;
    }
    if (homeInput())
        word |= 8;
    if (machine_ <= geo_.negLimit)
        word |= 16;
    if (machine_ >= geo_.posLimit)
        word |= 32;
    if (negLimitError_)
        word |= 64;
    if (posLimitError_)
        word |= 128;
    if (latchInput_)
        word |= 256;
    if (indexInput())
        word |= 512;
    return word;
}

long long HvDevice::posicheckState() const {
    // Comes before the motion codes: while switched off, the state is 12 whatever the axis does.
    if (!posicheck_)
        return 12;
    switch (motion_) {
        case Motion::Idle:
            return negLimitError_ || posLimitError_ ? 11 : 0;
        case Motion::Move:
            return stopping_ ? 3 : 1;
        case Motion::Jog:
            return stopping_ ? 3 : 5;
        case Motion::Home:
            return 6;
        case Motion::ZHome:
        case Motion::Index:
            return 7;
        case Motion::LimitHome:
            return 13;
        case Motion::HomeViaLimit:
            // The code changes from 13 to 6 when the axis turns at the limit, so the two halves of
            // the motion can be told apart.
            return phase_ == 0 ? 13 : 6;
    }
    return 0;
}

// ---- setup settings and the microstep driver

void HvDevice::registerSetup() {
    constexpr long long kMax = std::numeric_limits<int>::max();
    setting("TOC", toc_, 0, kMax);
    setting("EOBOOT", eoBoot_, 0, 1);
    setting("DOBOOT", doBoot_, 0, 255);
    setting("HCA", hca_, 0, kMax);
    setting("LCA", lca_, 0, kMax);
    setting("EDEC", edec_, 0, 1);
    setting("IERR", ierr_, 0, 1);
    setting("RZ", rz_, 0, 1);
    setting("SLOAD", sload_, 0, 3);
    setting("DB", db_, 1, 5);
    setting("SL", sl_, 0, 1);
    setting("SLT", slt_, 0, kMax);
    setting("SLE", sle_, 0, kMax);
    setting("SLA", sla_, 0, kMax);
    setting("POL", pol_, 0, 16383);
    // The ratio is a decimal number.
    on("SLR", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return slr_;
        const std::string value = rest.substr(1);
        if (rest[0] != '=' || value.empty() || value.find_first_not_of("0123456789.") != std::string::npos ||
            std::count(value.begin(), value.end(), '.') > 1 || value == ".")
            return std::nullopt;
        // Kept as text, so a query gives it back as it was written: "2.50" stays "2.50".
        slr_ = value;
        return kOk;
    });
    const char* joystickWords[] = {"JV1", "JV3", "JV5", "JL1", "JL2", "JL3", "JL4"};
    // Word i belongs to joystick_[i], so the list above needs at least as many words as the array
    // has elements.
    for (std::size_t i = 0; i < joystick_.size(); ++i)
        setting(joystickWords[i], joystick_[i], 0, kMax);
    for (auto [word, on_] : {std::pair{"JO", 1}, std::pair{"JF", 0}}) {
        // The capture makes a copy of its own, because a C++17 lambda cannot name a structured
        // binding directly.
        on(word, [this, on_ = on_](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            joy_ = on_;
            return kOk;
        });
    }
    for (int m = 0; m < 16; ++m) {
        for (int f = 0; f < 5; ++f) {
            // Makes the 80 words "MP00" to "MPF4": a hexadecimal digit for the move, then one for
            // its field. Field 0 has a narrower range than the others.
            const std::string word = std::string("MP") + "0123456789ABCDEF"[m] + static_cast<char>('0' + f);
            if (f == 0)
                setting(word, moves_[m][f], 0, 22);
            else
                setting(word, moves_[m][f], std::numeric_limits<int>::min(), kMax);
        }
    }
    setting("DRVMS", drvms_, 1, 500);
    setting("DRVRC", drvrc_, 0, 3000);
    setting("DRVIC", drvic_, 0, 3000);
    setting("DRVIT", drvit_, 1, 100);
    setting("DRVCK", drvck_, 0, 0);
    auto plain = [this](const std::string& word, std::function<std::string()> action) {
        on(word, [action](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            return action();
        });
    };
    plain("RR", [this] { return driverTransfer(false); });
    plain("RW", [this] { return driverTransfer(true); });
    plain("R2", [this] { return driverCheck(false); });
    plain("R4", [this] { return driverCheck(true); });
}

std::string HvDevice::driverTransfer(bool write) {
    // Whether the driver can be reached is decided now and kept: it must respond, with SL, EDIO
    // and the joystick all off. A new transfer replaces the one before it, even if that was not
    // yet checked.
    transfer_ = Transfer{write, driverResponds_ && sl_ == 0 && edio_ == 0 && joy_ == 0, clock().nowMs()};
    return kOk;
}

// 1 once a transfer of that kind has had its time and the driver was reachable, else 0.
std::string HvDevice::driverCheck(bool write) {
    constexpr std::int64_t kTransferMs = 1500;
    if (!transfer_ || transfer_->write != write || !transfer_->reachable ||
        clock().nowMs() - transfer_->startMs < kTransferMs)
        return "0";
    // The values are copied at the check and not when the transfer begins, so a "DRVMS=" sent
    // between "RW" and "R4" still reaches the driver.
    if (write) {
        driver_ = {drvms_, drvrc_, drvic_, drvit_};
    } else {
        drvms_ = driver_.microstep;
        drvrc_ = driver_.runCurrent;
        drvic_ = driver_.idleCurrent;
        drvit_ = driver_.idleTime;
    }
    return "1";
}

HvDevice::DriverSettings HvDevice::driverSettings() const {
    auto guard = lock();
    return driver_;
}

void HvDevice::setDriverSettings(const DriverSettings& settings) {
    auto guard = lock();
    // Changes the driver's own values only; the "DRV" settings keep theirs until "RR" and a
    // successful "R2" fetch these.
    driver_ = settings;
}

void HvDevice::setDriverResponding(bool on) {
    auto guard = lock();
    // Counts from the next transfer on, as one already begun keeps what it recorded at its start.
    driverResponds_ = on;
}

}  // namespace sim
