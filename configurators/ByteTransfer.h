// The driver's settings clocked bit by bit over the adapter: E carries the data (inverted on a write), D
// the clock, F the bits read back; least significant bit first, multi-byte values low byte first.
#pragma once

#include <array>
#include <cstdint>

namespace byteTransfer {

struct DioMotionRow {
    std::int16_t MoveType = 0;
    std::int32_t TargetPos = 0;
    std::int32_t HighSpeed = 0;
    std::int16_t AccelType = 0;
};

// The program's four motion presets '00', '01', '10', '11'.
std::array<DioMotionRow, 4>& DioMotionRows();

// One transfer run's side of the byte transfer: which program's pauses apply, and the run's abort flag,
// set (after the message and the closing of the link) when a transfer fails.
struct Run {
    bool tdh = true;  // tdhconfig pauses 5 ms between the data and the clock of a written bit
    bool TransferAbort = false;
};

void WriteConfigByte(Run& run, int value);
// The byte read, or -1 when the transfer failed.
std::int16_t ReadConfigByte(Run& run);

void WriteTargetPos(Run& run, int row);
void WriteHighSpeed(Run& run, int row);
// The value is stored only when every byte of it was read.
void ReadTargetPos(Run& run, int row);
void ReadHighSpeed(Run& run, int row);

// value shifted left by n bits, the bit landing on bit 31 becoming the sign; no overflow.
std::int32_t ShiftLeftLong(std::int32_t value, int n);
// value shifted right by n bits logically: zeros come in at the top.
std::int32_t ShiftRightLong(std::int32_t value, int n);

}  // namespace byteTransfer
