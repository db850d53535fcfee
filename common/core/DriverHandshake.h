// The line levels of the microstep driver's configuration handshake, as the configurators send them and
// the driver expects them.
#pragma once

namespace driverHandshake {

// Wake-up: a pulse on P (the ZRN TD driver only), then a pulse on E; the driver wakes at E's return.
constexpr int kWakeP[2] = {1, 0};
constexpr int kWakeE[2] = {1, 0};
// Synchronisation on D: the first level is ignored, the second arms the handshake.
constexpr int kSyncD[2] = {0, 1};
// Setting up: E, D, D, E.
constexpr int kSetupE1 = 1;
constexpr int kSetupD1 = 0;
constexpr int kSetupD2 = 1;
constexpr int kSetupE2 = 0;
// Conditions 1 to 4: the level of D the host sets and the level of F the driver answers with.
struct Condition {
    int d;
    int f;
};
constexpr Condition kConditions[4] = {{0, 1}, {1, 0}, {0, 1}, {1, 0}};
// Condition 6: the last D before the direction is chosen.
constexpr int kReadyD = 0;
// Condition 4-1: a D level that marks a write (none for a read), then E and the F answer.
constexpr int kWriteMarkD = 1;
constexpr int kArmE = 1;
constexpr int kArmF = 1;
// Condition 4-2: D and E back, and the F answer; the data phase begins.
constexpr int kStartD = 0;
constexpr int kStartE = 0;
constexpr int kStartF = 0;

// The byte a write sends in place of the version (byte 7 of the record).
constexpr int kClosureByte = 0x35;

}  // namespace driverHandshake
