// The microstep driver behind the configuration adapter. It sees only the levels of its inputs E, D and P
// and answers on F; it reacts to edges: the wake-up, the configuration handshake (its own copy of the
// levels), then one record of settings clocked bit by bit (a write takes bit = NOT E at each rising D, a read
// puts the next bit on F at each rising D), least significant bit first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class CfgDriver {
  public:
    enum class Profile { Tdh, Td };  // the ZRN-TD-H (42-byte record) and the ZRN TD driver
    // The handshake conditions, numbered as the hosts count them: 1 to 4, 5 for "4-1", 6 for "4-2".
    static constexpr int kConditionCount = 6;

    CfgDriver(Profile profile, int version);

    Profile profile() const { return profile_; }
    int version() const { return version_; }

    // Back to idle with F low; a record half received is dropped.
    void reset();
    // A new level on line 'E', 'D' or 'P'; only a change is an edge.
    void setLine(char line, int level);
    int f() const { return f_; }

    // The record as a read gives it: for the ZRN TD driver 41 bytes from version 28, 37 (no accel types)
    // from 20, 7 below 20.
    std::vector<std::uint8_t> readRecord() const;
    int recordLength() const;
    // Every record a write committed, in the bytes received.
    const std::vector<std::vector<std::uint8_t>>& writes() const { return writes_; }
    // Data bytes clocked in either direction since the last reset.
    int bytesMoved() const { return bytesMoved_; }

    // The stored settings in full layout (with the PFD byte on the ZRN-TD-H and every accel type);
    // byte 5 is the clock mode, byte 6 unused.
    std::vector<std::uint8_t>& settings() { return settings_; }
    void setTemperature(int celsius) { temperature_ = celsius; }

    // Faults: no driver on the lines at all; a condition (1 to 6) it never answers.
    void setAbsent(bool absent) { absent_ = absent; }
    void setStuckAt(int condition) { stuckAt_ = condition; }

    std::string stateName() const;

  private:
    enum class State { Idle, Sync, H1, H2, H3, H4, H5, C1, C2, C3, C4, H10, H11, Data, Done };

    void edge(char line, int level);
    void toIdleAndRetry(char line, int level);
    bool answer(int condition, int f, State next);  // false when stuck there
    void clockData();
    int headerLength() const { return profile_ == Profile::Tdh ? 10 : 9; }
    bool withAccel() const { return profile_ == Profile::Tdh || version_ >= 28; }
    void commit();

    Profile profile_;
    int version_;
    State state_ = State::Idle;
    int e_ = 0, d_ = 0, p_ = 0;
    int f_ = 0;
    bool pulsed_ = false;  // P went high and low again since the reset
    bool writing_ = false;
    int bit_ = 0;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> outgoing_;
    int current_ = 0;
    int bytesMoved_ = 0;
    std::vector<std::uint8_t> settings_;
    int temperature_ = 36;
    std::vector<std::vector<std::uint8_t>> writes_;
    bool absent_ = false;
    int stuckAt_ = 0;
};

}  // namespace sim
