// Instruction codes of the device models: one slot per source form, filled once per job.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace compiler {

struct CompilerState;

// One slot per source form. Suffixes: _value (KEY=number), _var (KEY=V<n>), _read (the register used as
// an operand), _plus/_minus (the two directions), _zero (JOYENA=0); no suffix is the plain command word.
// clang-format off
enum class Slot : int {
    // Speeds and ramps, without an axis and per axis.
    HSPD_value, HSPD_var, HSPD_read,
    HSPDX_value, HSPDX_var, HSPDX_read,
    HSPDY_value, HSPDY_var, HSPDY_read,
    HSPDZ_value, HSPDZ_var, HSPDZ_read,
    HSPDU_value, HSPDU_var, HSPDU_read,
    LSPD_value, LSPD_var, LSPD_read,
    LSPDX_value, LSPDX_var, LSPDX_read,
    LSPDY_value, LSPDY_var, LSPDY_read,
    LSPDZ_value, LSPDZ_var, LSPDZ_read,
    LSPDU_value, LSPDU_var, LSPDU_read,
    ACC_value, ACC_var, ACC_read,
    ACCX_value, ACCX_var, ACCX_read,
    ACCY_value, ACCY_var, ACCY_read,
    ACCZ_value, ACCZ_var, ACCZ_read,
    ACCU_value, ACCU_var, ACCU_read,
    DEC_value, DEC_var, DEC_read,
    DECX_value, DECX_var, DECX_read,
    DECY_value, DECY_var, DECY_read,
    DECZ_value, DECZ_var, DECZ_read,
    DECU_value, DECU_var, DECU_read,
    SSPDX_value, SSPDX_var,
    SSPDY_value, SSPDY_var,
    SSPDZ_value, SSPDZ_var,
    SSPDU_value, SSPDU_var,
    SSPDM_value, SSPDM_var,
    DL_value, DL_var, DL_read,
    TPE_value, TPE_var, TPE_read,
    TPO_value, TPO_var, TPO_read,
    TPI_value, TPI_var, TPI_read,
    // Parameters written with a number only.
    TOC_value, BDT_value,
    APAR1_value, APAR2_value, APAR3_value, APAR4_value, APAR5_value, APAR6_value, APAR7_value,
    KPAR1_value, KPAR2_value, KPAR3_value, KPAR4_value, KPAR5_value, KPAR6_value, KPAR7_value,
    CPAR1_value, CPAR2_value, CPAR3_value, CPAR4_value, CPAR5_value, CPAR6_value, CPAR7_value,
    CPAR8_value,
    DRVMS_value,
    DRVIT_value, DRVIT_var,
    DRVIC_value, DRVIC_var,
    DRVRC_value, DRVRC_var,
    EDIO_value, SR_value, SL_value,
    SLS_read, TR_read,
    RW,
    RWSTAT_read,
    DN_value, DN_var, DN_read,
    SO_value, SO_var, SO_read,
    // Digital outputs and driver enables as a whole word and by bit number; inputs; analog and PWM.
    DO_value, DO_var, DO_read,
    DObit_value, DObit_var, DObit_read,
    EO_value, EO_var, EO_read,
    EObit_value, EObit_var, EObit_read,
    DI_read, DIbit_read, AI_read,
    AO_value, AO_var, AO_read,
    PWM_value, PWM_var, PWM_read,
    // Positions and encoders.
    PX_value, PX_var, PX_read,
    PY_value, PY_var, PY_read,
    PZ_value, PZ_var, PZ_read,
    PU_value, PU_var, PU_read,
    EX_value, EX_var, EX_read,
    EY_value, EY_var, EY_read,
    EZ_value, EZ_var, EZ_read,
    EU_value, EU_var, EU_read,
    DX_read, EA_read,
    PSX_read, PSY_read, PSZ_read, PSU_read,
    MSTX_read, MSTY_read, MSTZ_read, MSTU_read,
    MIOX_read, MIOY_read, MIOZ_read, MIOU_read,
    BUFA_read,
    POLX_value, POLX_var, POLX_read,
    POLY_value, POLY_var, POLY_read,
    POLZ_value, POLZ_var, POLZ_read,
    POLU_value, POLU_var, POLU_read,
    // Hand wheel, S-curve, sync output, latch, joystick.
    MPG_value, MPG_var,
    MPGS_value, MPGS_var,
    MPGM_value, MPGM_var,
    MPGD_value, MPGD_var,
    SCV_value, SCV_var,
    SYNON, SYNOFF,
    SYNCFG_value, SYNCFG_var, SYNCFG_read,
    SYNTIME_value, SYNTIME_var, SYNTIME_read,
    SYNPOS_value, SYNPOS_var,
    SYNSTAT_read,
    LT_value,
    LTS_read, LTE_read, LTP_read,
    JOYENA_zero, JOYENA_value, JOYENA_var,
    JOYHS_value, JOYHS_var,
    JOYDEL_value, JOYDEL_var,
    JOYTOL_value, JOYTOL_var,
    JOYNO_value, JOYNO_var,
    JOYNI_value, JOYNI_var,
    JOYPI_value, JOYPI_var,
    JOYPO_value, JOYPO_var,
    // Single-axis move targets X, Y, Z, U and the target T.
    X_value, X_var,
    Y_value, Y_var,
    Z_value, Z_var,
    U_value, U_var,
    T_value, T_var,
    // The per-axis arguments of a multi-axis instruction, and the multi-axis move itself.
    MoveX_value, MoveX_var,
    MoveY_value, MoveY_var,
    MoveZ_value, MoveZ_var,
    MoveU_value, MoveU_var,
    MOVE,
    // CIR/ARC arguments 1 to 4, and the two instructions.
    Arg1_value, Arg1_var,
    Arg2_value, Arg2_var,
    Arg3_value, Arg3_var,
    Arg4_value, Arg4_var,
    ARC, CIR,
    // Homing per axis and direction.
    HOMEX_plus, HOMEX_minus, HOMEY_plus, HOMEY_minus, HOMEZ_plus, HOMEZ_minus, HOMEU_plus, HOMEU_minus,
    HLHOMEX_plus, HLHOMEX_minus, HLHOMEY_plus, HLHOMEY_minus,
    HLHOMEZ_plus, HLHOMEZ_minus, HLHOMEU_plus, HLHOMEU_minus,
    LHOMEX_plus, LHOMEX_minus, LHOMEY_plus, LHOMEY_minus, LHOMEZ_plus, LHOMEZ_minus, LHOMEU_plus, LHOMEU_minus,
    ZHOMEX_plus, ZHOMEX_minus, ZHOMEY_plus, ZHOMEY_minus, ZHOMEZ_plus, ZHOMEZ_minus, ZHOMEU_plus, ZHOMEU_minus,
    ZOMEX_plus, ZOMEX_minus, ZOMEY_plus, ZOMEY_minus, ZOMEZ_plus, ZOMEZ_minus, ZOMEU_plus, ZOMEU_minus,
    HOME,    // the combined home: kind, direction and axis in the operand
    HPHOME,  // the HPHOME/LPHOME parameter that the next combined home uses
    JOG_plus, JOG_minus,
    STOP, STOP_value, STOP_var,
    ABORT, ECLEAR, ABS, INC, BUFON, BUFOFF, ISTART, STORE, TAR,
    Count
};
// clang-format on

constexpr int kSlotCount = static_cast<int>(Slot::Count);

// The codes of one model and firmware version: decimal text "0" to "255", or empty when the model has no
// such instruction ("0" is a real code).
class OpcodeTable {
  public:
    const std::string& operator[](Slot slot) const { return codes_[static_cast<int>(slot)]; }
    void set(Slot slot, int code);  // code < 0 empties the slot

  private:
    std::array<std::string, kSlotCount> codes_{};
};

// One entry of a model's table; kEmpty empties a slot that an earlier entry filled.
struct SlotCode {
    Slot slot;
    int code;
};
constexpr int kEmpty = -1;

// Fills the table of state.jobModel (exact case) and its firmware variants from state.firmwareNumber and
// state.firmwareSuffix; sets state.combinedHome. A model without a table gives an empty table.
OpcodeTable selectOpcodeTable(CompilerState& state);

}  // namespace compiler
