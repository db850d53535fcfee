/*
 * Builds the instruction code table of one job from static lists of slot and code pairs.
 * selectOpcodeTable first lays down the base list of the job's model and then every firmware
 * variant that matches, so later entries replace earlier ones. The model name, firmware number and
 * firmware suffix therefore have to be in the state before the call. The call also writes
 * combinedHome back to the state, and slots that no applied list fills stay empty.
 */
#include "progcompiler/lib/opcodes.h"

#include <cstdint>
#include <span>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

// A negative code is stored as empty text and not as "-1", which would otherwise end up in a
// compiled line as if it were a code.
void OpcodeTable::set(Slot slot, int code) {
    codes_[static_cast<int>(slot)] = code < 0 ? std::string() : std::to_string(code);
}

namespace {

using enum Slot;

// clang-format off

// ZRN-HV: the whole table.
const SlotCode kZrnHv[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83},
    {LSPD_value, 128}, {LSPD_var, 129}, {LSPD_read, 127},
    {ACC_value, 2}, {ACC_var, 3}, {ACC_read, 1},
    {DEC_value, 35}, {DEC_var, 36}, {DEC_read, 34},
    {SSPDX_value, 168}, {SSPDX_var, 242},
    {SSPDM_value, 249}, {SSPDM_var, 248},
    {TOC_value, 17}, {DRVMS_value, 5},
    {DRVIT_value, 6}, {DRVIC_value, 7}, {DRVRC_value, 8},
    {EDIO_value, 10}, {SR_value, 14}, {SL_value, 9},
    {SLS_read, 16},
    {RW, 253}, {RWSTAT_read, 254},
    {DN_value, 20}, {DN_var, 21}, {DN_read, 22},
    {DO_value, 41}, {DO_var, 50}, {DO_read, 32},
    {DObit_value, 42}, {DObit_var, 51}, {DObit_read, 33},
    {DI_read, 23}, {DIbit_read, 24},
    {EO_value, 60}, {EO_var, 61}, {EO_read, 59},
    {EObit_value, 63}, {EObit_var, 64}, {EObit_read, 62},
    {PX_value, 177}, {PX_var, 178}, {PX_read, 176},
    {EX_value, 72}, {EX_var, 73}, {EX_read, 71},
    {DX_read, 74}, {PSX_read, 161}, {MSTX_read, 145},
    {SCV_value, 166}, {SCV_var, 167},
    {SYNON, 230}, {SYNOFF, 231},
    {SYNCFG_value, 233}, {SYNCFG_var, 234}, {SYNCFG_read, 232},
    {SYNPOS_value, 236}, {SYNPOS_var, 237},
    {SYNTIME_value, 251}, {SYNTIME_var, 252}, {SYNTIME_read, 250},
    {SYNSTAT_read, 238},
    {LT_value, 140}, {LTS_read, 144}, {LTE_read, 142}, {LTP_read, 143},
    {X_value, 179}, {X_var, 180},
    {HOMEX_plus, 95}, {HOMEX_minus, 99},
    {HLHOMEX_plus, 100}, {HLHOMEX_minus, 101},
    {LHOMEX_plus, 125}, {LHOMEX_minus, 124},
    {ZHOMEX_plus, 204}, {ZHOMEX_minus, 208},
    {ZOMEX_plus, 196}, {ZOMEX_minus, 200},
    {JOG_plus, 119}, {JOG_minus, 123},
    {STOP, 172}, {ABORT, 0}, {ECLEAR, 15}, {ABS, 246}, {INC, 247}, {STORE, 4}, {TAR, 11},
};

// The other models: only the codes known so far; every other slot stays empty.
const SlotCode kKvx43[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83}, {HSPDX_value, 10},
    {ABORT, 0}, {STOP, 8}, {MOVE, 107},
    // Until firmware 178 these codes belong to the joystick (see kKvx43From178).
    {JOYDEL_value, 17}, {JOYDEL_var, 18}, {JOYTOL_value, 19}, {JOYTOL_var, 20},
    {JOYNO_value, 21}, {JOYNO_var, 22}, {JOYNI_value, 229}, {JOYNI_var, 230},
    {JOYPI_value, 231}, {JOYPI_var, 232}, {JOYPO_value, 233}, {JOYPO_var, 234},
};

// One home instruction per axis and direction (KVX-43 below firmware 156, KVX-42 below 218).
const SlotCode kPerAxisHomes[] = {
    {HOMEX_plus, 95}, {HOMEY_plus, 96}, {HOMEZ_plus, 97}, {HOMEU_plus, 98},
    {HOMEX_minus, 99}, {HOMEY_minus, 100}, {HOMEZ_minus, 101}, {HOMEU_minus, 102},
    {ZHOMEX_plus, 204}, {ZHOMEY_plus, 205}, {ZHOMEZ_plus, 206}, {ZHOMEU_plus, 207},
    {ZHOMEX_minus, 208}, {ZHOMEY_minus, 209}, {ZHOMEZ_minus, 210}, {ZHOMEU_minus, 211},
    {ZOMEX_plus, 196}, {ZOMEY_plus, 197}, {ZOMEZ_plus, 198}, {ZOMEU_plus, 199},
    {ZOMEX_minus, 200}, {ZOMEY_minus, 201}, {ZOMEZ_minus, 202}, {ZOMEU_minus, 203},
};

// Codes 95 to 100 and 196 to 207 also occur in kPerAxisHomes with other meanings: 95 is HOMEX_plus
// below firmware 156 and DEC_read from 156 on. The two lists must not be laid over the same table,
// which the firmware ranges in kVariants ensure.
const SlotCode kKvx43From156[] = {
    {HOME, 241},
    {DEC_read, 95}, {DEC_value, 96}, {DEC_var, 97},
    {DECX_read, 98}, {DECX_value, 99}, {DECX_var, 100},
    {DECY_read, 196}, {DECY_value, 197}, {DECY_var, 198},
    {DECZ_read, 199}, {DECZ_value, 200}, {DECZ_var, 201},
    {DECU_read, 202}, {DECU_value, 203}, {DECU_var, 204},
    {DN_value, 206}, {DN_var, 207}, {DN_read, 205},
};

// Codes 17 to 22 pass from the joystick to the MPG slots. The base list has already filled the JOY
// slots, so they must be emptied here; without that, JOYDEL_value and MPG_value would both give
// 17.
const SlotCode kKvx43From178[] = {
    {MPG_value, 17}, {MPG_var, 18}, {MPGM_value, 19}, {MPGM_var, 20}, {MPGD_value, 21}, {MPGD_var, 22},
    {JOYDEL_value, kEmpty}, {JOYDEL_var, kEmpty}, {JOYTOL_value, kEmpty}, {JOYTOL_var, kEmpty},
    {JOYNO_value, kEmpty}, {JOYNO_var, kEmpty}, {JOYNI_value, kEmpty}, {JOYNI_var, kEmpty},
    {JOYPI_value, kEmpty}, {JOYPI_var, kEmpty}, {JOYPO_value, kEmpty}, {JOYPO_var, kEmpty},
};

// KVX-44F, KVX-44S and KVX-44T all point to this list, so a change here reaches each of them.
const SlotCode kKvx44[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83}, {HSPDX_value, 10},
    {ABORT, 0}, {STOP, 8}, {HOME, 241}, {MOVE, 107}, {DEC_value, 96},
    // Codes shared by two slots: decompiling takes the PWM forms.
    {PWM_read, 20}, {PWM_value, 21}, {PWM_var, 22},
    {JOYTOL_var, 20}, {JOYNO_value, 21}, {JOYNO_var, 22},
};

// No home slot is filled here because the KVX-42 variants supply the homes: one instruction per
// axis and direction below firmware 218, the single HOME from 218 on.
const SlotCode kKvx42[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83}, {HSPDX_value, 10},
    {ABORT, 0}, {STOP, 8}, {MOVE, 107},
    {LTP_read, 94}, {TOC_value, 94},  // one code, two slots
};

// Code numbers have a meaning only within one model. Here 241 is DECU_var and HOME is 120, while
// the KVX-43 and KVX-44 lists use 241 for HOME.
const SlotCode kKvx42From218[] = {
    {HOME, 120},
    {DEC_read, 121}, {DEC_value, 122}, {DEC_var, 123},
    {DECX_read, 124}, {DECX_value, 125}, {DECX_var, 126},
    {DECY_read, 172}, {DECY_value, 173}, {DECY_var, 174},
    {DECZ_read, 235}, {DECZ_value, 236}, {DECZ_var, 237},
    {DECU_read, 239}, {DECU_value, 240}, {DECU_var, 241},
};

const SlotCode kKvx41[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83}, {HSPDX_value, 10},
    {ABORT, 0}, {STOP, 8}, {HOMEX_plus, 95}, {MOVE, 107},
};

// KVX-22 and KVX-21 (two tables; the codes known so far are the same).
const SlotCode kKvx2x[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83}, {HSPDX_value, 10},
    {ABORT, 0}, {STOP, 8}, {HOMEX_plus, 95}, {MOVE, 107}, {DEC_value, 69},
};

const SlotCode kXrlE1[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83},
    {ABORT, 0}, {STOP, 172}, {HOMEX_plus, 95}, {T_value, 181}, {DEC_value, 35},
};

const SlotCode kXrlX2[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83},
    {ABORT, 0}, {STOP, 172}, {HOMEX_plus, 95}, {T_value, 181}, {DEC_value, 35},
    // Codes shared by two slots: decompiling takes the EO forms.
    {EObit_read, 62}, {EObit_value, 63}, {EObit_var, 64},
    {CPAR1_value, 62}, {CPAR2_value, 63}, {CPAR3_value, 64},
};

const SlotCode kXrl21[] = {
    {ECLEAR, 15}, {TOC_value, 10}, {STORE, 250}, {DN_value, 8}, {DN_var, 9}, {DN_read, 7}, {SR_value, 17},
};

// The STORE, DN and SR entries equal those of kXrl21, but the lists are separate, so an edit to
// one does not reach the other.
const SlotCode kKvx90[] = {
    {AI_read, 238}, {AO_read, 239}, {AO_value, 240}, {AO_var, 241},
    {STORE, 250}, {DN_value, 8}, {DN_var, 9}, {DN_read, 7}, {SR_value, 17},
};

const SlotCode kZrnTcS[] = {
    // Codes shared by two slots: decompiling takes the EO forms.
    {EObit_read, 62}, {EObit_value, 63}, {EObit_var, 64},
    {DL_read, 62}, {DL_value, 63}, {DL_var, 64},
};

const SlotCode kZrnTcL[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83},
    {ABORT, 0}, {STOP, 172}, {HOMEX_plus, 95}, {DEC_value, 12},
};

// The base list of ZRN-TC-L leaves both T slots empty, so they get codes only with firmware 331
// and suffix QZT.
const SlotCode kZrnTcL331QZT[] = {
    {T_value, 251}, {T_var, 252},
};

const SlotCode kZrnGb[] = {
    {HSPD_value, 84}, {HSPD_var, 85}, {HSPD_read, 83},
    {ABORT, 0}, {STOP, 172}, {HOMEX_plus, 95},
};

// The span only views one of the static arrays above; nothing is copied until fill runs. A name
// listed with {} ends in the same empty table as a name that is not listed at all.
struct ModelTable {
    const char* model;
    std::span<const SlotCode> codes;
};

// In the order the names are compared.
const ModelTable kModels[] = {
    {"KVX-43", kKvx43},
    {"KVX-44F", kKvx44}, {"KVX-44S", kKvx44}, {"KVX-44T", kKvx44},
    {"KVX-42", kKvx42},
    {"KVX-41", kKvx41},
    {"KVX-22", kKvx2x},
    {"KVX-21", kKvx2x},
    {"XRL-E1", kXrlE1},
    {"XRL-X2", kXrlX2},
    {"XRL-21", kXrl21},
    {"KVX-90", kKvx90},
    {"XRL-51", {}},
    {"XRL-NW", {}},
    {"XRL-C3", {}},
    {"XRL-C1", {}},
    {"ZRN-TC-S", kZrnTcS},
    {"ZRN-TC-L", kZrnTcL},
    {"ZRN-HV", kZrnHv},
    {"ZRN-NW", {}},
    {"ZRN-GB", kZrnGb},
};

// A firmware variant applies on top of its model's table when the firmware number lies in
// [fromFirmware, belowFirmware) and, where a suffix is given, the suffix equals it.
struct FirmwareVariant {
    const char* model;
    std::int32_t fromFirmware;
    // Being exclusive, one row's end can serve as the next row's start: 156 closes the first
    // KVX-43 row and opens the second, and the pair 331, 332 matches firmware 331 alone.
    std::int32_t belowFirmware;
    const char* suffix;  // nullptr: any
    // Kept in step with codes by hand: the rows that set it are the ones that apply kPerAxisHomes.
    bool separateHomes;  // the model has one home instruction per axis and direction
    std::span<const SlotCode> codes;
};

// Open upper end for the rows that have no later limit.
constexpr std::int32_t kAny = INT32_MAX;

// Order matters where ranges overlap. KVX-43 with firmware 180 gets its base list, then the row
// from 156, then the row from 178, whose entries win.
const FirmwareVariant kVariants[] = {
    {"KVX-43", INT32_MIN, 156, nullptr, true, kPerAxisHomes},
    {"KVX-43", 156, kAny, nullptr, false, kKvx43From156},
    {"KVX-43", 178, kAny, nullptr, false, kKvx43From178},
    {"KVX-42", INT32_MIN, 218, nullptr, true, kPerAxisHomes},
    {"KVX-42", 218, kAny, nullptr, false, kKvx42From218},
    {"ZRN-TC-L", 331, 332, "QZT", false, kZrnTcL331QZT},
};

// clang-format on

void fill(OpcodeTable& table, std::span<const SlotCode> codes) {
    // Entries apply in list order, and slots that the list does not name keep what an earlier list
    // gave them. That is why a variant needs to hold only its differences.
    for (const auto& c : codes)
        table.set(c.slot, c.code);
}

}  // namespace

OpcodeTable selectOpcodeTable(CompilerState& state) {
    OpcodeTable table;
    // Set on each call so that a false from an earlier call cannot carry over; only a variant with
    // separateHomes turns it off. True does not prove that the model has HOME: for XRL-21 it stays
    // true while the HOME slot is empty.
    state.combinedHome = true;
    for (const auto& m : kModels) {
        if (state.jobModel != m.model)
            continue;
        fill(table, m.codes);
        // At most one base list applies. The variant loop below has no such break because several
        // rows may match the same firmware.
        break;
    }
    for (const auto& v : kVariants) {
        // The suffix pointer is tested before the comparison because most rows hold nullptr there,
        // which must not be compared as text.
        if (state.jobModel != v.model || state.firmwareNumber < v.fromFirmware ||
            state.firmwareNumber >= v.belowFirmware || (v.suffix && state.firmwareSuffix != v.suffix)) {
            continue;
        }
        if (v.separateHomes)
            state.combinedHome = false;
        fill(table, v.codes);
    }
    return table;
}

}  // namespace compiler
