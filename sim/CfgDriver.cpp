#include "CfgDriver.h"

namespace sim {

namespace {
// The handshake as the driver expects it, edge by edge: the level each edge brings and the level of F the
// driver answers with. The driver's own copy, so that a host that sends another level fails its handshake.
namespace hs {
// Wake-up: a pulse on P (the ZRN TD driver only), then one on E; the driver wakes as each pulse ends.
constexpr int kWakeP[2] = {1, 0};
constexpr int kWakeE[2] = {1, 0};
// Synchronisation on D: a falling edge is ignored, a rising one arms the handshake.
constexpr int kSyncD[2] = {0, 1};
// Setting up: E rising, D falling, D rising, E falling.
constexpr int kSetupE1 = 1;
constexpr int kSetupD1 = 0;
constexpr int kSetupD2 = 1;
constexpr int kSetupE2 = 0;
// Conditions 1 to 4: the level of D that reaches the driver and the level it sets on F.
struct Condition {
    int d;
    int f;
};
constexpr Condition kConditions[4] = {{0, 1}, {1, 0}, {0, 1}, {1, 0}};
// D falling after condition 4: ready for the direction.
constexpr int kReadyD = 0;
// Condition 4-1: a rising D marks a write (none: a read); E rising is answered with F high.
constexpr int kWriteMarkD = 1;
constexpr int kArmE = 1;
constexpr int kArmF = 1;
// Condition 4-2: D falling allowed; E falling is answered with F low and the data phase begins.
constexpr int kStartD = 0;
constexpr int kStartE = 0;
constexpr int kStartF = 0;
// Byte 7 of a record written to this driver.
constexpr int kClosureByte = 0x35;
}  // namespace hs
}  // namespace

CfgDriver::CfgDriver(Profile profile, int version) : profile_(profile), version_(version) {
    // Microstep, run and idle current, idle time, direction, clock mode, (version), mode, alarm, PFD.
    settings_ = {3, 9, 4, 5, 0, 0, 0, 0, 0};
    if (profile_ == Profile::Tdh)
        settings_.push_back(1);
    const std::int32_t positions[4] = {1000, -2000, 3000, 400000};
    const int speeds[4] = {1000, 2000, 5000, 20000};
    for (int row = 0; row < 4; ++row) {
        settings_.push_back(static_cast<std::uint8_t>(row));
        auto pos = static_cast<std::uint32_t>(positions[row]);
        for (int k = 0; k < 4; ++k)
            settings_.push_back(static_cast<std::uint8_t>(pos >> (8 * k)));
        settings_.push_back(static_cast<std::uint8_t>(speeds[row] & 0xFF));
        settings_.push_back(static_cast<std::uint8_t>(speeds[row] >> 8));
        settings_.push_back(2);
    }
}

void CfgDriver::reset() {
    state_ = State::Idle;
    f_ = 0;
    pulsed_ = false;
    writing_ = false;
    bit_ = 0;
    current_ = 0;
    data_.clear();
    outgoing_.clear();
    bytesMoved_ = 0;
}

int CfgDriver::recordLength() const {
    if (profile_ == Profile::Tdh)
        return 42;
    if (version_ < 20)
        return 7;
    return version_ < 28 ? 37 : 41;
}

std::vector<std::uint8_t> CfgDriver::readRecord() const {
    std::vector<std::uint8_t> record(settings_.begin(), settings_.begin() + headerLength());
    record[5] = static_cast<std::uint8_t>((settings_[5] & 1) | (temperature_ & 0xFE));
    record[6] = static_cast<std::uint8_t>(version_);
    for (int row = 0; row < 4; ++row) {
        auto first = settings_.begin() + headerLength() + 8 * row;
        record.insert(record.end(), first, first + (withAccel() ? 8 : 7));
    }
    record.resize(static_cast<std::size_t>(recordLength()));
    return record;
}

void CfgDriver::commit() {
    writes_.push_back(data_);
    if (data_[6] != hs::kClosureByte)
        return;  // not a record of this driver
    for (int i = 0; i < headerLength() && i < static_cast<int>(data_.size()); ++i) {
        if (i == 5)
            settings_[5] = data_[5] & 1;
        else if (i != 6)
            settings_[i] = data_[i];
    }
    std::size_t at = static_cast<std::size_t>(headerLength());
    for (int row = 0; row < 4 && at < data_.size(); ++row) {
        const int bytes = withAccel() ? 8 : 7;
        for (int k = 0; k < bytes; ++k)
            settings_[headerLength() + 8 * row + k] = data_[at++];
    }
}

void CfgDriver::setLine(char line, int level) {
    int& current = line == 'E' ? e_ : line == 'D' ? d_ : p_;
    if (current == level)
        return;
    current = level;
    if (!absent_)
        edge(line, level);
}

bool CfgDriver::answer(int condition, int f, State next) {
    if (stuckAt_ == condition)
        return false;
    f_ = f;
    state_ = next;
    return true;
}

void CfgDriver::toIdleAndRetry(char line, int level) {
    state_ = State::Idle;
    f_ = 0;
    writing_ = false;
    edge(line, level);
}

void CfgDriver::clockData() {
    const int length = recordLength();
    if (writing_) {
        current_ |= (e_ ? 0 : 1) << (bit_ % 8);
    } else {
        f_ = (outgoing_[static_cast<std::size_t>(bit_ / 8)] >> (bit_ % 8)) & 1;
    }
    ++bit_;
    if (bit_ % 8 != 0)
        return;
    ++bytesMoved_;
    if (writing_) {
        data_.push_back(static_cast<std::uint8_t>(current_));
        current_ = 0;
    }
    if (bit_ / 8 < length)
        return;
    if (writing_)
        commit();
    state_ = State::Done;
}

void CfgDriver::edge(char line, int level) {
    const bool onE = line == 'E', onD = line == 'D';
    switch (state_) {
        case State::Idle:
            if (line == 'P' && level == hs::kWakeP[1])
                pulsed_ = true;
            if (onE && level == hs::kWakeE[1] && (profile_ == Profile::Tdh || pulsed_)) {
                pulsed_ = false;
                state_ = State::Sync;
            }
            return;
        case State::Sync:
            if (onD && level == hs::kSyncD[0])
                return;
            if (onD && level == hs::kSyncD[1]) {
                state_ = State::H1;
                return;
            }
            break;
        case State::H1:
            if (onE && level == hs::kSetupE1) {
                state_ = State::H2;
                return;
            }
            break;
        case State::H2:
            if (onD && level == hs::kSetupD1) {
                state_ = State::H3;
                return;
            }
            break;
        case State::H3:
            if (onD && level == hs::kSetupD2) {
                state_ = State::H4;
                return;
            }
            break;
        case State::H4:
            if (onE && level == hs::kSetupE2) {
                state_ = State::H5;
                return;
            }
            break;
        case State::H5:
        case State::C1:
        case State::C2:
        case State::C3: {
            const int n = static_cast<int>(state_) - static_cast<int>(State::H5);  // condition n + 1
            if (onD && level == hs::kConditions[n].d) {
                answer(n + 1, hs::kConditions[n].f, static_cast<State>(static_cast<int>(State::C1) + n));
                return;
            }
            break;
        }
        case State::C4:
            if (onD && level == hs::kReadyD) {
                state_ = State::H10;
                return;
            }
            break;
        case State::H10:
            if (onD && level == hs::kWriteMarkD && !writing_) {
                writing_ = true;
                return;
            }
            if (onE && level == hs::kArmE) {
                answer(5, hs::kArmF, State::H11);
                return;
            }
            break;
        case State::H11:
            if (onD && level == hs::kStartD)
                return;
            if (onE && level == hs::kStartE) {
                if (answer(6, hs::kStartF, State::Data)) {
                    bit_ = 0;
                    current_ = 0;
                    data_.clear();
                    bytesMoved_ = 0;
                    if (!writing_)
                        outgoing_ = readRecord();
                }
                return;
            }
            break;
        case State::Data:
            if (onD && level == 1)
                clockData();
            return;
        case State::Done:
            return;
    }
    toIdleAndRetry(line, level);
}

std::string CfgDriver::stateName() const {
    static const char* const names[] = {"idle", "sync", "H1", "H2",  "H3",  "H4",   "H5",  "C1",
                                        "C2",   "C3",   "C4", "H10", "H11", "data", "done"};
    return names[static_cast<int>(state_)];
}

}  // namespace sim
