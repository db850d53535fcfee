/*
 * Moves bytes to and from the driver one bit at a time by sending line commands to the adapter,
 * and handles the two- and four-byte preset values on top of that. A failed transfer closes the
 * link and raises run.TransferAbort; the write functions return nothing, so callers learn of a
 * failure from that flag, and the multi-byte write loops stop on it. Preset values live in the
 * shared table behind DioMotionRows(), which the row functions read or fill in place.
 */
#include "ByteTransfer.h"

#include <string>

#include "common/core/BitHelpers.h"
#include "configurators/AdapterLink.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace byteTransfer {

namespace {

using adapterLink::ConfigSendReceive;

bool OnUsb() {
    return adapterLink::link().LinkType == adapterLink::kUsbLink;
}

void Fail(Run& run, bool showMessage = true) {
    if (showMessage)
        platform::MsgBox(adapterLink::LinkFailureMessage());
    adapterLink::CloseLink();
    run.TransferAbort = true;
}

// A clock command: true when it went through (a reply came).
bool Clock(const char* command) {
    std::string reply;
    return ConfigSendReceive(command, reply) >= 0 && !reply.empty();
}

// The mask table of the 32-bit shifts: entry k holds the k+1 lowest bits.
std::array<std::int32_t, 32> ShiftMasks() {
    std::array<std::int32_t, 32> masks{};
    for (int k = 0; k < 31; ++k)
        masks[k] = static_cast<std::int32_t>((std::int64_t{1} << (k + 1)) - 1);
    // Entry 31 is set apart because 2^32 - 1 does not fit the signed 32-bit type; -1 has the same
    // bits.
    masks[31] = -1;
    return masks;
}

}  // namespace

std::array<DioMotionRow, 4>& DioMotionRows() {
    static std::array<DioMotionRow, 4> rows;
    return rows;
}

void WriteConfigByte(Run& run, int value) {
    for (int k = 1; k <= 8; ++k) {
        std::string reply;
        // The line level is the inverse of the bit: value 5 goes out as E=0, E=1, E=0 and then
        // five times E=1.
        bool one = bitHelpers::BitAnd24(value & 0xFF, bitHelpers::shiftLeft(1, k - 1)) != 0;
        ConfigSendReceive(one ? "E=0" : "E=1", reply);
        if (run.tdh)
            platform::Sleep(5);
        if (!Clock("D=1"))
            return Fail(run);
        if (OnUsb())
            platform::Sleep(10);
        if (!Clock("D=0"))
            return Fail(run);
        if (OnUsb())
            platform::Sleep(10);
    }
}

std::int16_t ReadConfigByte(Run& run) {
    std::int32_t value = 0;
    std::int32_t weight = 1;
    for (int k = 1; k <= 8; ++k) {
        if (!Clock("D=0")) {
            Fail(run);
            return -1;
        }
        platform::Sleep(OnUsb() ? 5 : 2);
        if (!Clock("D=1")) {
            Fail(run);
            return -1;
        }
        platform::Sleep(OnUsb() ? 10 : 2);
        adapterLink::FLevel f = adapterLink::ReadFInput();
        if (f == adapterLink::FLevel::Failed) {
            Fail(run, false);  // ReadFInput has said so
            return -1;
        }
        // High in rounds 1 and 3 alone gives 1 + 4 = 5.
        if (f == adapterLink::FLevel::High)
            value = bitHelpers::BitOr24(value, weight);
        weight *= 2;
    }
    return static_cast<std::int16_t>(value);
}

void WriteTargetPos(Run& run, int row) {
    for (int k = 0; k < 4 && !run.TransferAbort; ++k)
        WriteConfigByte(run, ShiftRightLong(DioMotionRows()[row].TargetPos, 8 * k) & 255);
}

void WriteHighSpeed(Run& run, int row) {
    for (int k = 0; k < 2 && !run.TransferAbort; ++k)
        WriteConfigByte(run, bitHelpers::shiftRight(DioMotionRows()[row].HighSpeed, 8 * k) & 255);
}

void ReadTargetPos(Run& run, int row) {
    std::int32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        std::int16_t b = ReadConfigByte(run);
        if (b < 0)
            return;
        // Four bytes of 255 give -1: the last, shifted by 24, sets the sign bit through
        // ShiftLeftLong.
        value |= ShiftLeftLong(b, 8 * k);
    }
    DioMotionRows()[row].TargetPos = value;
}

void ReadHighSpeed(Run& run, int row) {
    std::int32_t value = 0;
    for (int k = 0; k < 2; ++k) {
        std::int16_t b = ReadConfigByte(run);
        if (b < 0)
            return;
        value |= bitHelpers::shiftLeft(b, 8 * k);
    }
    DioMotionRows()[row].HighSpeed = value;
}

std::int32_t ShiftLeftLong(std::int32_t value, int n) {
    const auto masks = ShiftMasks();
    if (n == 0)
        return value;
    // Bit 31 - n would land on the sign bit, so it is masked off before the multiplication, whose
    // product then fits, and put back with INT32_MIN.
    if (value & (std::int32_t{1} << (31 - n)))
        return static_cast<std::int32_t>((value & masks[30 - n]) * (std::int64_t{1} << n)) | INT32_MIN;
    return static_cast<std::int32_t>((value & masks[31 - n]) * (std::int64_t{1} << n));
}

std::int32_t ShiftRightLong(std::int32_t value, int n) {
    if (n == 0)
        return value;
    // Bit 31 is taken out before the division, and bit 0 would be lost anyway. For -1 and n = 8
    // this gives 8388607, and the sign bit, re-entered at bit 31 - n, adds 8388608: 16777215 in
    // all.
    std::int32_t result = (value & 2147483646) / (std::int32_t{1} << n);
    if (value < 0)
        result |= 1073741824 / (std::int32_t{1} << (n - 1));
    return result;
}

}  // namespace byteTransfer
