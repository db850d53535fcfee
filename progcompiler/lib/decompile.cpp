/*
 * Turns the lines of a compiled program back into source text, one input line at a time. A line is
 * either a two-letter control code with its argument or "&", an opcode, "$" and a value, where the
 * opcode is looked up in the opcode table the caller passes. Operands stand on the lines before
 * the operator that uses them, so the decoder reaches back from its current index, and a line that
 * yields no text must be one that a later line may read, or decoding stops with a LineFailure. A
 * successful result is then checked for the program's end, which can still turn it into a failure.
 * Indentation is a separate pass over the finished text, driven by the first word of each line.
 */
#include "progcompiler/lib/decompile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "common/core/BitHelpers.h"
#include "common/core/CommandText.h"
#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/codec.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/models.h"

namespace compiler {

using bitHelpers::BitAnd24;
using bitHelpers::shiftRight;

namespace {

// An instruction line split at its first "$".
struct Instruction {
    // Compared as text with the codes of the opcode table, so it is not parsed as a number.
    std::string opcode;
    // Kept as raw text; numberOf parses it where a form needs the number, so a value that is
    // copied through need not be numeric.
    std::string value;
};

// Callers check that the line begins with "&", which is the character skipped here: "&12$500"
// gives opcode "12" and value "500". Later "$" signs stay in the value.
Instruction splitInstruction(const std::string& line) {
    const auto dollar = line.find('$');
    // Throwing, rather than returning an empty opcode, lets run() report the line by its number.
    if (dollar == std::string::npos)
        throw DecompileError("Instruction without $: " + line);
    return {line.substr(1, dollar - 1), line.substr(dollar + 1)};
}

std::int32_t numberOf(const std::string& value) {
    const auto v = parseInt32(value);
    if (!v)
        throw DecompileError("Not a number: " + value);
    return *v;
}

// A non-negative number gets a space where the minus sign would stand: 0 gives " 0" and -5 gives
// "-5".
std::string signOrSpace(std::int64_t n) {
    return n >= 0 ? " " + std::to_string(n) : std::to_string(n);
}

}  // namespace

// The index counts from 0; the message shows it counted from 1.
LineFailure::LineFailure(std::int32_t index, const std::string& line)
    : DecompileError(undecodedLineMessage(index, line)) {}

// Axes count from 0, so 2 gives "Z". A number outside 0 to 3 gives "?" in the text instead of an
// error, and decoding goes on.
std::string axisLetter(std::int32_t axis) {
    static const char* const letters[] = {"X", "Y", "Z", "U"};
    return axis >= 0 && axis <= 3 ? letters[axis] : "?";
}

// The code is one digit counted from 1, so "2" picks texts[1], "<". Anything else, an empty code
// included, gives "?", which still counts as decoded text.
std::string conditionText(const std::string& code) {
    static const char* const texts[] = {">", "<", "=", ">=", "<=", "!="};
    return code.size() == 1 && code[0] >= '1' && code[0] <= '6' ? texts[code[0] - '1'] : "?";
}

// Digits "1" to "9" index the table from 1, so "3" gives "*" and "9" gives "|".
std::string operationText(const std::string& code) {
    static const char* const texts[] = {"+", "-", "*", "/", "%", ">>", "<<", "&", "|", "~"};
    // The one code with two characters; the single-digit test below would turn it into "?".
    if (code == "10")
        return "~";
    return code.size() == 1 && code[0] >= '1' && code[0] <= '9' ? texts[code[0] - '1'] : "?";
}

namespace {

using enum Slot;

// The register reads an operand line may hold, in the order they are compared.
enum class ReadForm { Word, WithValue, WithAxis, SyncStatus };

// Ties a table slot to the word it reads back as. The same word may stand twice, as "DO" does:
// once for the whole register and once with the value appended for a single bit, so value "3"
// gives "DO3".
struct ReadSlot {
    Slot slot;
    const char* word;
    ReadForm form;
};

// clang-format off
const ReadSlot kReadSlots[] = {
    {DO_read, "DO", ReadForm::Word}, {DObit_read, "DO", ReadForm::WithValue},
    {DI_read, "DI", ReadForm::Word}, {DIbit_read, "DI", ReadForm::WithValue},
    {PWM_read, "PWM", ReadForm::Word}, {RWSTAT_read, "RWSTAT", ReadForm::Word},
    {DN_read, "DN", ReadForm::Word}, {SO_read, "SO", ReadForm::Word},
    {AI_read, "AI", ReadForm::WithValue}, {AO_read, "AO", ReadForm::WithValue},
    {TR_read, "TR", ReadForm::Word}, {SYNSTAT_read, "SYNSTAT", ReadForm::SyncStatus},
    {EX_read, "EX", ReadForm::Word}, {EA_read, "EA", ReadForm::Word}, {EY_read, "EY", ReadForm::Word},
    {EZ_read, "EZ", ReadForm::Word}, {EU_read, "EU", ReadForm::Word},
    {PX_read, "PX", ReadForm::Word}, {PY_read, "PY", ReadForm::Word}, {PZ_read, "PZ", ReadForm::Word},
    {PU_read, "PU", ReadForm::Word}, {DX_read, "DX", ReadForm::Word},
    {PSX_read, "PSX", ReadForm::Word}, {PSY_read, "PSY", ReadForm::Word}, {PSZ_read, "PSZ", ReadForm::Word},
    {PSU_read, "PSU", ReadForm::Word},
    {POLX_read, "POLX", ReadForm::Word}, {POLY_read, "POLY", ReadForm::Word}, {POLZ_read, "POLZ", ReadForm::Word},
    {POLU_read, "POLU", ReadForm::Word},
    {DL_read, "DL", ReadForm::Word}, {HSPD_read, "HSPD", ReadForm::Word}, {LSPD_read, "LSPD", ReadForm::Word},
    {ACC_read, "ACC", ReadForm::Word}, {DEC_read, "DEC", ReadForm::Word},
    {DECX_read, "DECX", ReadForm::Word}, {DECY_read, "DECY", ReadForm::Word}, {DECZ_read, "DECZ", ReadForm::Word},
    {DECU_read, "DECU", ReadForm::Word},
    {TPE_read, "TPE", ReadForm::Word}, {TPO_read, "TPO", ReadForm::Word}, {TPI_read, "TPI", ReadForm::Word},
    {HSPDX_read, "HSPDX", ReadForm::Word}, {LSPDX_read, "LSPDX", ReadForm::Word}, {ACCX_read, "ACCX", ReadForm::Word},
    {HSPDY_read, "HSPDY", ReadForm::Word}, {LSPDY_read, "LSPDY", ReadForm::Word}, {ACCY_read, "ACCY", ReadForm::Word},
    {HSPDZ_read, "HSPDZ", ReadForm::Word}, {LSPDZ_read, "LSPDZ", ReadForm::Word}, {ACCZ_read, "ACCZ", ReadForm::Word},
    {HSPDU_read, "HSPDU", ReadForm::Word}, {LSPDU_read, "LSPDU", ReadForm::Word}, {ACCU_read, "ACCU", ReadForm::Word},
    {MIOX_read, "MIOX", ReadForm::Word}, {MIOY_read, "MIOY", ReadForm::Word}, {MIOZ_read, "MIOZ", ReadForm::Word},
    {MIOU_read, "MIOU", ReadForm::Word},
    {MSTX_read, "MSTX", ReadForm::Word}, {MSTY_read, "MSTY", ReadForm::Word}, {MSTZ_read, "MSTZ", ReadForm::Word},
    {MSTU_read, "MSTU", ReadForm::Word}, {BUFA_read, "BUFA", ReadForm::Word},
    {SLS_read, "SLS", ReadForm::WithAxis}, {LTS_read, "LTS", ReadForm::WithAxis},
    {LTE_read, "LTE", ReadForm::WithAxis}, {LTP_read, "LTP", ReadForm::WithAxis},
    {EO_read, "EO", ReadForm::Word}, {EObit_read, "EO", ReadForm::WithValue},
};
// clang-format on

// The first of the slots whose code equals the opcode; the value text when it is a value slot, "V" and
// the value text when it is a variable slot, "?" for an operand line of no such slot.
std::string argumentOf(const std::string& line, const OpcodeTable& ops, std::initializer_list<Slot> values,
                       std::initializer_list<Slot> variables) {
    // A line of another kind gives "?" without an error, but a line that begins with "&" and has
    // no "$" still throws in splitInstruction.
    if (line.empty() || line[0] != '&')
        return "?";
    const auto [opcode, value] = splitInstruction(line);
    // The value slots are tried first, so a code listed in both groups reads as a plain value and
    // not as a variable.
    for (Slot s : values) {
        if (ops[s] == opcode)
            return value;
    }
    for (Slot s : variables) {
        if (ops[s] == opcode)
            return "V" + value;
    }
    return "?";
}

}  // namespace

// Gives the text of one operand line. The decoder calls it for the lines before an operator; a
// line it cannot name becomes "?" and does not stop the decoding.
std::string decodeOperand(const std::string& line, const OpcodeTable& ops, const std::string& model) {
    // A variable: "VR12" becomes "V12".
    if (line.rfind("VR", 0) == 0)
        return "V" + line.substr(2);
    // A constant stands as it is written: "CV500" becomes "500".
    if (line.rfind("CV", 0) == 0)
        return line.substr(2);
    if (line.empty() || line[0] != '&')
        return "?";
    const auto [opcode, value] = splitInstruction(line);
    // The table is searched in order and the first slot with this code decides, so a slot placed
    // earlier wins if two share a code.
    for (const auto& r : kReadSlots) {
        if (ops[r.slot] != opcode)
            continue;
        switch (r.form) {
            case ReadForm::Word:
                return r.word;
            case ReadForm::WithValue:
                return r.word + value;
            // The value is the axis number here, so SLS with value "2" becomes "SLSZ". A value
            // that is no number throws.
            case ReadForm::WithAxis:
                return r.word + axisLetter(numberOf(value));
            // Other than on four-axis models the value is ignored and not even parsed; the text
            // names axis X.
            case ReadForm::SyncStatus:
                return isFourAxisModel(model) ? "SYNSTAT" + axisLetter(numberOf(value)) : "SYNSTATX";
        }
    }
    return "?";
}

// Gives the target of one axis move without its letter: "1000" or "V5". Which of the four axis
// slots matched does not show in the result, so move() asks axisOfInstruction for the letter.
std::string decodeAxisArgument(const std::string& line, const OpcodeTable& ops) {
    return argumentOf(line, ops, {MoveY_value, MoveX_value, MoveZ_value, MoveU_value},
                      {MoveY_var, MoveX_var, MoveZ_var, MoveU_var});
}

// The same lookup for the argument lines of arcs and circles, which have slots of their own. The
// position of an argument follows from how far back its line stands, not from the slot that
// matched.
std::string decodeAxisArgument2(const std::string& line, const OpcodeTable& ops) {
    return argumentOf(line, ops, {Arg2_value, Arg1_value, Arg3_value, Arg4_value},
                      {Arg2_var, Arg1_var, Arg3_var, Arg4_var});
}

// Counterpart of decodeAxisArgument: gives the letter of the axis whose move slot has the line's
// code, for a value and a variable alike.
std::string axisOfInstruction(const std::string& line, const OpcodeTable& ops) {
    if (line.empty() || line[0] != '&')
        return "?";
    const std::string opcode = splitInstruction(line).opcode;
    // The order must stay X, Y, Z, U, because the position in this array is the number passed to
    // axisLetter.
    const std::pair<Slot, Slot> axes[] = {{MoveX_var, MoveX_value},
                                          {MoveY_var, MoveY_value},
                                          {MoveZ_var, MoveZ_value},
                                          {MoveU_var, MoveU_value}};
    for (int a = 0; a < 4; ++a) {
        if (ops[axes[a].first] == opcode || ops[axes[a].second] == opcode)
            return axisLetter(a);
    }
    return "?";
}

namespace {

// How an instruction slot comes back as text. W is the entry's word, E its "=" or "=V", t the value text.
enum class Form {
    Set,          // W E t
    Word,         // W
    Target,       // W E t, E being "" or "V" (T1000, XV5)
    Latch,        // group 1: "LTX=" t; else "LT" axis "=" second byte
    SyncSwitch,   // four: W axis; else W "X"
    SyncSecond,   // four: W axis E second byte; else W "X" E t
    SyncRounded,  // four: W axis(bitwise) E rounded quotient; else W "X" E t
    SyncUpper,    // four: W axis(bitwise) E upper part; else W "X" E t
    SpeedM,       // four or two: W axis E second byte; else W "X" E t
    SoftLimit,    // four or two: "SL" axis "=" second byte; else "SLX=" t
    StopAbort,    // the whole-axes value (255, single-axis 0): W; else W axis
    LowSecond,    // W low byte E second byte
    AnalogOut,    // W low byte "=" 16 bits from bit 8
    JoyWide,      // group 1 or XRL-C3: W "X" E t; else W axis(bitwise) E rounded quotient
    Joy,          // group 1: W "X" E t; else W axis(bitwise) E rounded quotient
    Scurve,       // group 1: W "X" E t; else W axis E second byte
    HandWheel,    // W axis E N, N = 16 bits from bit 8, sign-or-space after "="
    HomeParam,    // no text; holds the home position for the next combined home
    // Kind, axis and sign are packed in the value; two of the kinds also append the position held
    // by HomeParam.
    CombinedHome,
    // W axis sign where the model packs the axis into the value; else the fixed text "JOGX+"
    JogPlus,
    AxisWord,  // W axis
    // Axes and direction from the value, three or four arguments from the lines before
    Arc,
    // As Arc, but with two arguments, or three when the axes are "T"
    Circle,
    // No word of its own: the moves on the lines before, joined by spaces
    Move,
};

// One way a code reads back. A register that can be set from a number and from a variable has two
// entries with the same word: with value text "3", "HSPD" and "=" give "HSPD=3", while "HSPD" and
// "=V" give "HSPD=V3".
struct Entry {
    Slot slot;
    Form form;
    const char* word;
    const char* eq;
};

// The instruction slots in the order they are compared; the first equal code decides.
// clang-format off
const Entry kOrder[] = {
    {HSPD_value, Form::Set, "HSPD", "="}, {LSPD_value, Form::Set, "LSPD", "="}, {ACC_value, Form::Set, "ACC", "="},
    {HSPD_var, Form::Set, "HSPD", "=V"}, {LSPD_var, Form::Set, "LSPD", "=V"}, {ACC_var, Form::Set, "ACC", "=V"},
    {DL_value, Form::Set, "DL", "="}, {DL_var, Form::Set, "DL", "=V"}, {RW, Form::Word, "RW", ""},
    {BDT_value, Form::Set, "BDT", "="},
    {APAR1_value, Form::Set, "APAR1", "="}, {APAR2_value, Form::Set, "APAR2", "="},
    {APAR3_value, Form::Set, "APAR3", "="}, {APAR4_value, Form::Set, "APAR4", "="},
    {APAR5_value, Form::Set, "APAR5", "="}, {APAR6_value, Form::Set, "APAR6", "="},
    {APAR7_value, Form::Set, "APAR7", "="},
    {KPAR1_value, Form::Set, "KPAR1", "="}, {KPAR2_value, Form::Set, "KPAR2", "="},
    {KPAR3_value, Form::Set, "KPAR3", "="}, {KPAR4_value, Form::Set, "KPAR4", "="},
    {KPAR5_value, Form::Set, "KPAR5", "="}, {KPAR6_value, Form::Set, "KPAR6", "="},
    {KPAR7_value, Form::Set, "KPAR7", "="},
    {CPAR1_value, Form::Set, "CPAR1", "="}, {CPAR2_value, Form::Set, "CPAR2", "="},
    {CPAR3_value, Form::Set, "CPAR3", "="}, {CPAR4_value, Form::Set, "CPAR4", "="},
    {CPAR5_value, Form::Set, "CPAR5", "="}, {CPAR6_value, Form::Set, "CPAR6", "="},
    {CPAR7_value, Form::Set, "CPAR7", "="}, {CPAR8_value, Form::Set, "CPAR8", "="},
    {TPE_value, Form::Set, "TPE", "="}, {TPI_value, Form::Set, "TPI", "="}, {TPO_value, Form::Set, "TPO", "="},
    {TPE_var, Form::Set, "TPE", "=V"}, {TPI_var, Form::Set, "TPI", "=V"}, {TPO_var, Form::Set, "TPO", "=V"},
    {TOC_value, Form::Set, "TOC", "="},
    {HSPDX_value, Form::Set, "HSPDX", "="}, {LSPDX_value, Form::Set, "LSPDX", "="},
    {ACCX_value, Form::Set, "ACCX", "="}, {HSPDX_var, Form::Set, "HSPDX", "=V"},
    {LSPDX_var, Form::Set, "LSPDX", "=V"}, {ACCX_var, Form::Set, "ACCX", "=V"},
    {HSPDY_value, Form::Set, "HSPDY", "="}, {LSPDY_value, Form::Set, "LSPDY", "="},
    {ACCY_value, Form::Set, "ACCY", "="}, {HSPDY_var, Form::Set, "HSPDY", "=V"},
    {LSPDY_var, Form::Set, "LSPDY", "=V"}, {ACCY_var, Form::Set, "ACCY", "=V"},
    {HSPDZ_value, Form::Set, "HSPDZ", "="}, {LSPDZ_value, Form::Set, "LSPDZ", "="},
    {ACCZ_value, Form::Set, "ACCZ", "="}, {HSPDZ_var, Form::Set, "HSPDZ", "=V"},
    {LSPDZ_var, Form::Set, "LSPDZ", "=V"}, {ACCZ_var, Form::Set, "ACCZ", "=V"},
    {HSPDU_value, Form::Set, "HSPDU", "="}, {LSPDU_value, Form::Set, "LSPDU", "="},
    {ACCU_value, Form::Set, "ACCU", "="}, {HSPDU_var, Form::Set, "HSPDU", "=V"},
    {LSPDU_var, Form::Set, "LSPDU", "=V"}, {ACCU_var, Form::Set, "ACCU", "=V"},
    {SSPDX_value, Form::Set, "SSPDX", "="}, {SSPDX_var, Form::Set, "SSPDX", "=V"},
    {SSPDY_value, Form::Set, "SSPDY", "="}, {SSPDY_var, Form::Set, "SSPDY", "=V"},
    {SSPDZ_value, Form::Set, "SSPDZ", "="}, {SSPDZ_var, Form::Set, "SSPDZ", "=V"},
    {SSPDU_value, Form::Set, "SSPDU", "="}, {SSPDU_var, Form::Set, "SSPDU", "=V"},
    {DEC_value, Form::Set, "DEC", "="}, {DECX_value, Form::Set, "DECX", "="}, {DECY_value, Form::Set, "DECY", "="},
    {DECZ_value, Form::Set, "DECZ", "="}, {DECU_value, Form::Set, "DECU", "="},
    {DEC_var, Form::Set, "DEC", "=V"}, {DECX_var, Form::Set, "DECX", "=V"}, {DECY_var, Form::Set, "DECY", "=V"},
    {DECZ_var, Form::Set, "DECZ", "=V"}, {DECU_var, Form::Set, "DECU", "=V"},
    {LT_value, Form::Latch, "LT", "="}, {SYNON, Form::SyncSwitch, "SYNON", ""},
    {SYNOFF, Form::SyncSwitch, "SYNOFF", ""},
    {SYNCFG_value, Form::SyncSecond, "SYNCFG", "="}, {SYNCFG_var, Form::SyncSecond, "SYNCFG", "=V"},
    {SYNPOS_value, Form::SyncRounded, "SYNPOS", "="}, {SYNPOS_var, Form::SyncUpper, "SYNPOS", "=V"},
    {SYNTIME_value, Form::SyncUpper, "SYNTIME", "="}, {SYNTIME_var, Form::SyncUpper, "SYNTIME", "=V"},
    {SSPDM_var, Form::SpeedM, "SSPDM", "=V"}, {SSPDM_value, Form::SpeedM, "SSPDM", "="},
    {DRVMS_value, Form::Set, "DRVMS", "="}, {DRVIT_value, Form::Set, "DRVIT", "="},
    {DRVIC_value, Form::Set, "DRVIC", "="}, {DRVRC_value, Form::Set, "DRVRC", "="},
    {DRVIT_var, Form::Set, "DRVIT", "=V"}, {DRVIC_var, Form::Set, "DRVIC", "=V"},
    {DRVRC_var, Form::Set, "DRVRC", "=V"}, {EDIO_value, Form::Set, "EDIO", "="},
    {SL_value, Form::SoftLimit, "SL", "="}, {ABORT, Form::StopAbort, "ABORT", ""},
    {STOP, Form::StopAbort, "STOP", ""}, {STOP_value, Form::Set, "STOP", "="}, {STOP_var, Form::Set, "STOP", "=V"},
    {SR_value, Form::LowSecond, "SR", "="},
    {T_value, Form::Target, "T", ""}, {T_var, Form::Target, "T", "V"},
    {X_value, Form::Target, "X", ""}, {Y_value, Form::Target, "Y", ""}, {Z_value, Form::Target, "Z", ""},
    {U_value, Form::Target, "U", ""}, {X_var, Form::Target, "X", "V"}, {Y_var, Form::Target, "Y", "V"},
    {Z_var, Form::Target, "Z", "V"}, {U_var, Form::Target, "U", "V"},
    {DO_value, Form::Set, "DO", "="}, {DObit_value, Form::LowSecond, "DO", "="},
    {DO_var, Form::Set, "DO", "=V"}, {DObit_var, Form::LowSecond, "DO", "=V"},
    {PWM_value, Form::LowSecond, "PWM", "="}, {PWM_var, Form::LowSecond, "PWM", "=V"},
    {AO_value, Form::AnalogOut, "AO", "="}, {AO_var, Form::LowSecond, "AO", "=V"},
    {DN_value, Form::Set, "DN", "="}, {DN_var, Form::Set, "DN", "=V"},
    {SO_value, Form::Set, "SO", "="}, {SO_var, Form::Set, "SO", "=V"},
    {EO_value, Form::Set, "EO", "="}, {EObit_value, Form::LowSecond, "EO", "="},
    {EO_var, Form::Set, "EO", "=V"}, {EObit_var, Form::LowSecond, "EO", "=V"},
    {JOYENA_zero, Form::Set, "JOYENA", "="}, {JOYENA_value, Form::Set, "JOYENA", "="},
    {JOYENA_var, Form::Set, "JOYENA", "=V"},
    {JOYHS_value, Form::JoyWide, "JOYHS", "="}, {JOYHS_var, Form::Joy, "JOYHS", "=V"},
    {JOYDEL_value, Form::JoyWide, "JOYDEL", "="}, {JOYDEL_var, Form::Joy, "JOYDEL", "=V"},
    {JOYTOL_value, Form::JoyWide, "JOYTOL", "="}, {JOYTOL_var, Form::Joy, "JOYTOL", "=V"},
    {JOYNO_value, Form::Joy, "JOYNO", "="}, {JOYNO_var, Form::Joy, "JOYNO", "=V"},
    {JOYNI_value, Form::Joy, "JOYNI", "="}, {JOYNI_var, Form::Joy, "JOYNI", "=V"},
    {JOYPI_value, Form::Joy, "JOYPI", "="}, {JOYPI_var, Form::Joy, "JOYPI", "=V"},
    {JOYPO_value, Form::Joy, "JOYPO", "="}, {JOYPO_var, Form::Joy, "JOYPO", "=V"},
    {SCV_value, Form::Scurve, "SCV", "="}, {SCV_var, Form::Scurve, "SCV", "=V"},
    {PX_value, Form::Set, "PX", "="}, {PY_value, Form::Set, "PY", "="}, {PZ_value, Form::Set, "PZ", "="},
    {PU_value, Form::Set, "PU", "="}, {EX_value, Form::Set, "EX", "="}, {EY_value, Form::Set, "EY", "="},
    {EZ_value, Form::Set, "EZ", "="}, {EU_value, Form::Set, "EU", "="},
    {PX_var, Form::Set, "PX", "=V"}, {PY_var, Form::Set, "PY", "=V"}, {PZ_var, Form::Set, "PZ", "=V"},
    {PU_var, Form::Set, "PU", "=V"}, {EX_var, Form::Set, "EX", "=V"}, {EY_var, Form::Set, "EY", "=V"},
    {EZ_var, Form::Set, "EZ", "=V"}, {EU_var, Form::Set, "EU", "=V"},
    {MPG_value, Form::Set, "MPG", "="}, {MPG_var, Form::Set, "MPG", "=V"},
    {MPGS_value, Form::Set, "MPGS", "="}, {MPGS_var, Form::Set, "MPGS", "=V"},
    {MPGM_value, Form::HandWheel, "MPGM", "="}, {MPGM_var, Form::HandWheel, "MPGM", "=V"},
    {MPGD_value, Form::HandWheel, "MPGD", "="}, {MPGD_var, Form::HandWheel, "MPGD", "=V"},
    {POLX_value, Form::Set, "POLX", "="}, {POLY_value, Form::Set, "POLY", "="},
    {POLZ_value, Form::Set, "POLZ", "="}, {POLU_value, Form::Set, "POLU", "="},
    {POLX_var, Form::Set, "POLX", "=V"}, {POLY_var, Form::Set, "POLY", "=V"},
    {POLZ_var, Form::Set, "POLZ", "=V"}, {POLU_var, Form::Set, "POLU", "=V"},
    {LHOMEX_plus, Form::Word, "LHOMEX+", ""}, {LHOMEX_minus, Form::Word, "LHOMEX-", ""},
    {LHOMEY_plus, Form::Word, "LHOMEY+", ""}, {LHOMEY_minus, Form::Word, "LHOMEY-", ""},
    {LHOMEZ_plus, Form::Word, "LHOMEZ+", ""}, {LHOMEZ_minus, Form::Word, "LHOMEZ-", ""},
    {LHOMEU_plus, Form::Word, "LHOMEU+", ""}, {LHOMEU_minus, Form::Word, "LHOMEU-", ""},
    {HLHOMEX_plus, Form::Word, "HLHOMEX+", ""}, {HLHOMEX_minus, Form::Word, "HLHOMEX-", ""},
    {HLHOMEY_plus, Form::Word, "HLHOMEY+", ""}, {HLHOMEY_minus, Form::Word, "HLHOMEY-", ""},
    {HLHOMEZ_plus, Form::Word, "HLHOMEZ+", ""}, {HLHOMEZ_minus, Form::Word, "HLHOMEZ-", ""},
    {HLHOMEU_plus, Form::Word, "HLHOMEU+", ""}, {HLHOMEU_minus, Form::Word, "HLHOMEU-", ""},
    {HOMEX_plus, Form::Word, "HOMEX+", ""}, {HOMEY_plus, Form::Word, "HOMEY+", ""},
    {HOMEZ_plus, Form::Word, "HOMEZ+", ""}, {HOMEU_plus, Form::Word, "HOMEU+", ""},
    {ZHOMEX_plus, Form::Word, "ZHOMEX+", ""}, {ZHOMEY_plus, Form::Word, "ZHOMEY+", ""},
    {ZHOMEZ_plus, Form::Word, "ZHOMEZ+", ""}, {ZHOMEU_plus, Form::Word, "ZHOMEU+", ""},
    {ZOMEX_plus, Form::Word, "ZOMEX+", ""}, {ZOMEY_plus, Form::Word, "ZOMEY+", ""},
    {ZOMEZ_plus, Form::Word, "ZOMEZ+", ""}, {ZOMEU_plus, Form::Word, "ZOMEU+", ""},
    {HOMEX_minus, Form::Word, "HOMEX-", ""}, {HOMEY_minus, Form::Word, "HOMEY-", ""},
    {HOMEZ_minus, Form::Word, "HOMEZ-", ""}, {HOMEU_minus, Form::Word, "HOMEU-", ""},
    {ZHOMEX_minus, Form::Word, "ZHOMEX-", ""}, {ZHOMEY_minus, Form::Word, "ZHOMEY-", ""},
    {ZHOMEZ_minus, Form::Word, "ZHOMEZ-", ""}, {ZHOMEU_minus, Form::Word, "ZHOMEU-", ""},
    {ZOMEX_minus, Form::Word, "ZOMEX-", ""}, {ZOMEY_minus, Form::Word, "ZOMEY-", ""},
    {ZOMEZ_minus, Form::Word, "ZOMEZ-", ""}, {ZOMEU_minus, Form::Word, "ZOMEU-", ""},
    {HPHOME, Form::HomeParam, "", ""}, {HOME, Form::CombinedHome, "", ""},
    {JOG_plus, Form::JogPlus, "JOG", ""}, {JOG_minus, Form::Word, "JOGX-", ""},
    {ABS, Form::Word, "ABS", ""}, {BUFON, Form::Word, "BUFON", ""}, {ISTART, Form::Word, "ISTART", ""},
    {BUFOFF, Form::Word, "BUFOFF", ""}, {INC, Form::Word, "INC", ""}, {STORE, Form::Word, "STORE", ""},
    {TAR, Form::Word, "TAR", ""}, {ECLEAR, Form::AxisWord, "ECLEAR", ""},
    {ARC, Form::Arc, "ARC", ""}, {CIR, Form::Circle, "CIR", ""}, {MOVE, Form::Move, "", ""},
};
// clang-format on

// The number of a "GS" or "SS" line as the decoded text names it; a number written otherwise than the
// compiler writes it ("SS01") names the same subroutine.
std::string subroutineNumber(std::string_view line) {
    // Needs at least the two letters of the code; both callers have tested for "GS" or "SS"
    // before.
    const std::string rest(line.substr(2));
    const auto n = parseInt32(rest);
    // Text that is no number stays as written, so a call and its subroutine still match when they
    // are spelled alike.
    return n ? std::to_string(*n) : rest;
}

// Put in front of a SUB or PRG heading within the same stored line. forEachDepth builds its SUB
// prefix from this constant too, so the two stay in step when it changes.
const std::string kSubSeparator = ";" + std::string(25, '*');
// Stands between END and the next TEACH PROGRAM heading on KVX-44T.
const std::string kTeachSeparator = ";" + std::string(29, '*');

// Decodes one program in one call of run(). It keeps references to the stores, the table and the
// hooks, so these must outlive it. What passes from line to line is the current index, the teach
// counter and the last home position; the rest is read back from the input.
class Decoder {
  public:
    Decoder(const LineStore& in, const std::string& model, const OpcodeTable& ops, const WindowHooks& window,
            LineStore& out)
        : in_(in), out_(out), window_(window), ops_(ops), model_(model) {}

    // The number of input lines that gave a line of text. A line that gives none and is no operand
    // of a later line, or that cannot be read, throws LineFailure.
    std::int32_t run() {
        // Counts input lines that gave text, not lines stored. Headings and comments added on the
        // side are left out, so input without program lines still returns 0.
        std::int32_t decoded = 0;
        const auto loadedCount = static_cast<std::int32_t>(in_.size());
        window_.setTaskMax(loadedCount);
        // Whatever the caller's store held is dropped first; after a failure it holds the lines
        // decoded up to that point.
        out_.clear();
        // Reserved, not yet used: the memory is taken as the lines come.
        out_.reserve(in_.size() + 1, 3 * in_.characters() + 64);
        // On this model a heading comes before the first program line. It is stored outside the
        // try below and does not raise the count.
        if (model_ == "KVX-44T")
            store("TEACH PROGRAM" + signOrSpace(nextTeachNumber()));
        // Collected before the loop, because a call may stand ahead of the subroutine it names.
        const std::set<std::string> held = heldSubroutines();
        for (std::int32_t i = 0; i < loadedCount; ++i) {
            window_.taskItem(i);
            // Must be set before the line is decoded: operand() and argument2() count back from
            // it.
            i_ = i;
            const std::string line(in_[i]);
            // A blank line ends the program: the compiler's empty last line, a store line holding nothing.
            if (isBlankLine(line))
                break;
            std::string text;
            try {
                // A register read that the next operator takes as its operand gives no text of its
                // own, even where its code is also a statement's.
                if (!line.empty() && line[0] == '&')
                    text =
                        isRegisterRead(line) && operandOfNextOperator(i) ? std::string() : instruction(line);
                else
                    text = control(line);
            } catch (const DecompileError&) {
                // Replaces the inner message by one that gives the line's number and text.
                throw LineFailure(i, line);
            }
            if (!text.empty()) {
                // One stored line may hold several lines of text, as END and SUB do with their
                // "\r\n".
                store(text);
                ++decoded;
                // A program may call a subroutine it does not hold (the device then reports the call):
                // the text shows the call as it is, with a comment that names it.
                const std::string called = line.starts_with("GS") ? subroutineNumber(line) : std::string();
                // A "GS" with nothing after it gets no comment. For "GS07" the text keeps "GOSUB
                // 07", while the lookup and the comment use "7".
                if (!called.empty() && !held.contains(called))
                    store("; " + text + " calls SUB " + called + ", which this program does not hold");
            } else if (!readByALaterLine(line)) {
                // Reached by an unknown control code or opcode: skipping it silently would give a
                // program that lacks a statement.
                throw LineFailure(i, line);
            }
        }
        return decoded;
    }

  private:
    // The numbers of the subroutines the program holds, up to its first blank line.
    std::set<std::string> heldSubroutines() const {
        // A set, so a number that occurs twice is held once.
        std::set<std::string> held;
        // Stops at the same blank line as run(), so a subroutine behind the program's end does not
        // count as held.
        for (std::size_t i = 0; i < in_.size() && !isBlankLine(in_[i]); ++i) {
            if (in_[i].starts_with("SS"))
                held.insert(subroutineNumber(in_[i]));
        }
        return held;
    }

    // The number of lines an operator line reads back as operands (0: it is no operator).
    static int operandsRead(const std::string& line) {
        // A line shorter than two characters simply matches none of the codes.
        const std::string two = line.substr(0, 2);
        if (two == "AM" || two == "JW" || two == "JU" || two == "JI" || two == "JE")
            return 2;
        return two == "OX" ? 3 : 0;
    }

    // Tells whether the line's code is in the table of register reads. It throws for a line
    // without "$".
    bool isRegisterRead(const std::string& line) const {
        const std::string opcode = splitInstruction(line).opcode;
        for (const auto& r : kReadSlots) {
            // A slot may have an empty code. The test keeps such a slot from matching a line whose
            // opcode is empty.
            if (!ops_[r.slot].empty() && ops_[r.slot] == opcode)
                return true;
        }
        return false;
    }

    // True when an operator within the next three lines reads line i, with only operand lines between.
    bool operandOfNextOperator(std::int32_t i) const {
        // Three is the largest number of operands an operator reads (OX), so looking further ahead
        // cannot find a reader.
        for (std::int32_t d = 1; d <= 3 && static_cast<std::size_t>(i + d) < in_.size(); ++d) {
            const std::string next(in_[i + d]);
            // The operator d lines ahead must read at least d lines back. With a register read,
            // then "CV3", then "JI1", the first step finds a constant and the second finds JI,
            // which reads two, so the register read is an operand. An "AM" three lines ahead would
            // not reach it.
            if (operandsRead(next) >= d)
                return true;
            // A line that is neither an operand nor a reaching operator ends the search, because
            // operands stand directly before their operator.
            if (next.rfind("VR", 0) != 0 && next.rfind("CV", 0) != 0 && next.rfind("&", 0) != 0)
                return false;
        }
        return false;
    }

    // Lines that give no text of their own: operands, arguments, jump partners, a home position.
    bool readByALaterLine(const std::string& line) const {
        // control() gives no text for these, so they must be accepted here or run() would fail on
        // them.
        if (line.rfind("VR", 0) == 0 || line.rfind("CV", 0) == 0 || line.rfind("JR", 0) == 0)
            return true;
        if (line.empty() || line[0] != '&')
            return false;
        if (isRegisterRead(line))
            return true;
        // The remaining accepted codes are the axis moves read by move(), the arguments read by
        // arcOrCircle() and the home position kept by decode().
        const std::string opcode = splitInstruction(line).opcode;
        // Empty codes are left out for the same reason as in isRegisterRead.
        const auto holds = [&](Slot s) { return !ops_[s].empty() && ops_[s] == opcode; };
        for (Slot s : {MoveX_value, MoveY_value, MoveZ_value, MoveU_value, MoveX_var, MoveY_var, MoveZ_var,
                       MoveU_var, Arg1_value, Arg2_value, Arg3_value, Arg4_value, Arg1_var, Arg2_var,
                       Arg3_var, Arg4_var, HPHOME}) {
            if (holds(s))
                return true;
        }
        return false;
    }

    void store(const std::string& text) {
        // The limit is tested before the line is added, so the store never grows past it here.
        if (out_.size() >= static_cast<std::size_t>(kMaxCompiledLines))
            throw DecompileError("Line overflow");
        out_.push_back(text);
    }

    // Returns the number and then raises the counter, so the headings run 0, 1, 2.
    std::int16_t nextTeachNumber() {
        // Stops before the increment could pass the 16-bit range.
        if (teachCounter_ == INT16_MAX)
            throw DecompileError("Overflow");
        return teachCounter_++;
    }

    // Gives the line k before the current one. An operator too near the start for its operands
    // throws here instead of reading before the store's first line.
    std::string lineBack(int k) const {
        if (i_ - k < 0)
            throw DecompileError("No line before the first");
        return std::string(in_[i_ - k]);
    }
    std::string operand(int k) const { return decodeOperand(lineBack(k), ops_, model_); }
    std::string argument2(int k) const { return decodeAxisArgument2(lineBack(k), ops_); }

    // A line that does not begin with "&".
    std::string control(const std::string& line) {
        // Codes are compared by their first two letters, except those tested below as whole lines.
        // An unknown code falls through to the empty text at the end.
        const std::string two = line.substr(0, 2);
        const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
        // One digit directly after the code: "JW2" gives "<". With no digit there, conditionText
        // returns "?".
        const auto condition = [&] { return conditionText(line.substr(2, 1)); };
        // The left side was compiled first, so it stands two lines back and the right side one
        // line back. The lines "VR1", "CV10", "JW2" give "WHILE V1 < 10".
        const auto compare = [&](const char* word) {
            const std::string a1 = operand(1), a2 = operand(2);
            return word + a2 + " " + condition() + " " + a1;
        };
        // The program's end. On KVX-44T the heading of the next teach program is part of the same
        // stored line, so each END there uses one teach number.
        if (line == "XX") {
            std::string text = "END\r\n";
            if (model_ == "KVX-44T")
                text += kTeachSeparator + "\r\nTEACH PROGRAM" + signOrSpace(nextTeachNumber());
            return text;
        }
        if (line == "RP0")
            return "REPEAT";
        // The axis letter is the second character of the code: "WX0" becomes "WAITX".
        if (line == "WX0" || line == "WY0" || line == "WZ0" || line == "WU0")
            return std::string("WAIT") + line[1];
        // The target is the nearer line and the source the farther one: "CV5", "VR3", "AM" give
        // "V3=5".
        if (two == "AM") {
            const std::string a1 = operand(1), a2 = operand(2);
            return a1 + "=" + a2;
        }
        if (two == "JW")
            return compare("WHILE ");
        if (two == "DD")
            return "DELAY=" + rest;
        if (two == "DV")
            return "DELAY=V" + rest;
        if (two == "TR")
            return "TR=" + rest;
        if (two == "GS")
            return "GOSUB " + rest;
        // The words at the start of these texts matter beyond their looks: forEachDepth recognises
        // blocks by them, a SUB by the separator, the line break and "SUB " together.
        if (two == "SS")
            return kSubSeparator + "\r\nSUB " + rest;
        if (two == "PS")
            return kSubSeparator + "\r\nPRG " + rest;
        if (two == "SE")
            return "ENDSUB ";
        // Closes the block that REPEAT opens, where the condition stands at the end of the loop.
        if (two == "JU")
            return compare("LOOPWHILE ");
        if (two == "JI")
            return compare("IF ");
        if (two == "JE")
            return compare("ELSEIF ");
        if (two == "JO")
            return "ELSE";
        // The code after OX has one or two digits. The result is the nearest line, then the left
        // and the right operand going back: "CV4", "VR2", "VR1", "OX1" give "V1=V2+4".
        if (two == "OX") {
            const std::string op = operationText(line.substr(2, 2));
            // All three lines are read even for "~", which shows only two of them, so an OX needs
            // three lines before it in any case.
            const std::string a1 = operand(1), a2 = operand(2), a3 = operand(3);
            return op == "~" ? a1 + "=~" + a2 : a1 + "=" + a2 + op + a3;
        }
        if (two == "JM")
            return "ENDWHILE ";
        if (two == "EI")
            return "ENDIF ";
        // Empty text is not yet an error; run() decides by readByALaterLine().
        return {};
    }

    // A line "&" opcode "$" value.
    std::string instruction(const std::string& line) {
        // The first entry of kOrder with the line's code decides the form, so the position of an
        // entry matters when a model's table gives two slots the same code.
        const auto [opcode, value] = splitInstruction(line);
        for (const auto& e : kOrder) {
            if (ops_[e.slot] == opcode)
                return decode(e, value);
        }
        return {};
    }

    // Builds the text for one matched entry. How a value is unpacked depends on the form and the
    // model's axis count; an empty result hands the decision back to run().
    std::string decode(const Entry& e, const std::string& t) {
        const std::string w = e.word, eq = e.eq;
        const bool four = isFourAxisModel(model_), two = isTwoAxisModel(model_);
        const bool group1 = isSingleAxisGroup1(model_);
        // The helpers below parse the value when they are called, not here, so forms that copy or
        // ignore the text accept a value that is no number.
        const auto v = [&] { return numberOf(t); };
        // Many values pack an axis in the low byte and a number above it: 770 is 3 * 256 + 2,
        // which gives axis Z and the number 3.
        const auto axis = [&] { return axisLetter(BitAnd24(v(), 255)); };
        // A plain bitwise AND takes the low byte of a negative value in two's complement: -1278,
        // which is -5 * 256 + 2, gives 2 and so axis Z.
        const auto axisBitwise = [&] { return axisLetter(v() & 255); };
        const auto low = [&] { return std::to_string(BitAnd24(v(), 255)); };
        const auto second = [&] { return std::to_string(BitAnd24(shiftRight(v(), 8), 255)); };
        const auto upper = [&] { return std::to_string(shiftRight(v(), 8)); };
        // The axis in the low byte is small against 256, so rounding the quotient recovers the
        // number even when it is negative: -1278 / 256 is about -4.99 and gives -5.
        const auto rounded = [&] { return std::to_string(shiftRightReal(v(), 8)); };
        // For numbers that do not fit one byte, such as analog output levels.
        const auto sixteen = [&] { return BitAnd24(shiftRight(v(), 8), 65535); };
        switch (e.form) {
            case Form::Set:
                return w + eq + t;
            case Form::Word:
                return w;
            case Form::Target:
                return w + eq + t;
            case Form::Latch:
                // On group 1 models the value is the setting alone; elsewhere it also carries the
                // axis, as in 770, which gives "LTZ=3".
                return group1 ? "LTX=" + t : "LT" + axis() + "=" + second();
            case Form::SyncSwitch:
                return four ? w + axis() : w + "X";
            case Form::SyncSecond:
                return four ? w + axis() + eq + second() : w + "X" + eq + t;
            case Form::SyncRounded:
                return four ? w + axisBitwise() + eq + rounded() : w + "X" + eq + t;
            case Form::SyncUpper:
                return four ? w + axisBitwise() + eq + upper() : w + "X" + eq + t;
            case Form::SpeedM:
                return four || two ? w + axis() + eq + second() : w + "X" + eq + t;
            case Form::SoftLimit:
                // Two-axis models count the axes from 1 here and four-axis models from 0, so 513
                // (2 * 256 + 1) is "SLX=2" on the former and "SLY=2" on the latter.
                if (two) {
                    const std::int32_t l = BitAnd24(v(), 255);
                    return "SL" + std::string(l == 1 ? "X" : l == 2 ? "Y" : "?") + "=" + second();
                }
                return four ? "SL" + axis() + "=" + second() : "SLX=" + t;
            case Form::StopAbort: {
                // The bare word is 255 on a multi-axis model and 0 on a single-axis one.
                const std::int32_t l = BitAnd24(v(), 255);
                // Zero means the bare word on single-axis models, but axis X on the others: value
                // 0 gives "STOP" on the former and "STOPX" on the latter.
                const bool singleAxis = group1 || isSingleAxisGroup2(model_);
                return l == 255 || (singleAxis && l == 0) ? w : w + axis();
            }
            case Form::LowSecond:
                // The low byte is a bit or channel number here, not an axis: 259 is 256 + 3, so
                // the DO bit form gives "DO3=1".
                return w + low() + eq + second();
            case Form::AnalogOut:
                // The level needs more than the second byte: 1280001 is 5000 * 256 + 1 and gives
                // "AO1=5000". The variable form uses LowSecond instead.
                return w + low() + "=" + std::to_string(sixteen());
            case Form::JoyWide:
                // Differs from Joy just in treating XRL-C3 like group 1, which is why some value
                // slots have this form while their variable slots have Joy.
                if (group1 || model_ == "XRL-C3")
                    return w + "X" + eq + t;
                return w + axisBitwise() + eq + rounded();
            case Form::Joy:
                return group1 ? w + "X" + eq + t : w + axisBitwise() + eq + rounded();
            case Form::Scurve:
                return group1 ? w + "X" + eq + t : w + axis() + eq + second();
            case Form::HandWheel:
                // The space for a missing minus sign belongs to numbers; after "=V" it would
                // separate the V from the variable's number.
                return w + axis() + eq + (eq == "=" ? signOrSpace(sixteen()) : std::to_string(sixteen()));
            // For position -2 and axis 1 the value is -7: -7 / 4.0 is -1.75 and floor gives -2,
            // where integer division would give -1.
            case Form::HomeParam:
                // Position times four plus the axis: floor division gives the position back.
                heldHomeParameter_ = std::to_string(static_cast<std::int32_t>(std::floor(v() / 4.0)));
                return {};
            // On other models the empty text makes run() fail at this line, unless its code also
            // belongs to a slot that readByALaterLine() accepts.
            case Form::CombinedHome:
                // KVX-44T holds the combined home of the table it shares with KVX-44F.
                return four || model_ == "KVX-44T" ? combinedHome(v()) : std::string();
            case Form::JogPlus:
                // The sign is read from the value too, so on these models this slot can also give
                // a minus jog.
                return four || two || isKvx41Model(model_) ? "JOG" + axis() + homeSign(v()) : "JOGX+";
            case Form::AxisWord:
                return w + axis();
            case Form::Arc:
            case Form::Circle:
                // Both forms share one method; the flag picks the word and the number of
                // arguments.
                return arcOrCircle(e.form == Form::Arc, v());
            case Form::Move:
                return move(v());
        }
        return {};
    }

    // The second byte holds the direction: 1 is plus, anything else minus.
    static std::string homeSign(std::int32_t v) { return BitAnd24(shiftRight(v, 8), 255) == 1 ? "+" : "-"; }

    // The value packs the axis in the low byte, the direction in the second and the kind in the
    // third: 131329 is 2 * 65536 + 256 + 1 and gives "ZHOMEY+".
    std::string combinedHome(std::int32_t v) const {
        static const char* const names[] = {"HOME", "LHOME", "ZHOME", "ZOME", "HLHOME", "HPHOME", "LPHOME"};
        const std::int32_t kind = BitAnd24(shiftRight(v, 16), 255);
        std::string text = (kind <= 6 ? names[kind] : "?") + axisLetter(BitAnd24(v, 255)) + homeSign(v);
        // HPHOME and LPHOME take a position, which came on an earlier line. It is not cleared
        // after use, so it serves further homes until another HomeParam line replaces it.
        if (kind == 5 || kind == 6)
            text += ":" + heldHomeParameter_;
        return text;
    }

    // Splits the value into direction and axes, then collects the arguments from the lines before.
    // An offset of 100 or 1000 marks direction "P": 103 and 1003 both leave 3, the axes "XY", so
    // an arc begins "ARCXYP".
    std::string arcOrCircle(bool arc, std::int32_t s) const {
        std::string direction = "N";
        if (s > 100) {
            direction = "P";
            s -= s > 1000 ? 1000 : 100;
        }
        std::string axes;
        // Would spell "XYZ" by its bits, but this combination has the letter "T" and, for circles,
        // a third argument.
        if (s == 7) {
            axes = "T";
        } else {
            const char* letters = "XYZU";
            for (int b = 0; b < 4; ++b) {
                // Bit 0 stands for X, bit 1 for Y, bit 2 for Z and bit 3 for U; the order of the
                // letters must match.
                if (BitAnd24(s, 1 << b) == (1 << b))
                    axes += letters[b];
            }
        }
        std::string args;
        if (arc) {
            const std::string g1 = argument2(1), g2 = argument2(2), g3 = argument2(3);
            // The first argument was compiled first and stands farthest back, so joining from g3
            // to g1 restores the order.
            args = g3 + ":" + g2 + ":" + g1;
            // A fourth argument was given when the line before holds an argument 4 slot.
            const std::string& before = lineBack(1);
            // An operand of another kind cannot be split at "$", so it is left alone here; its
            // argument text is already "?".
            if (!before.empty() && before[0] == '&') {
                const std::string opcode = splitInstruction(before).opcode;
                if ((!ops_[Arg4_value].empty() && opcode == ops_[Arg4_value]) ||
                    (!ops_[Arg4_var].empty() && opcode == ops_[Arg4_var])) {
                    // The fourth argument is the last one compiled, so the three read above are
                    // the last three and the one still missing, the first, stands four lines back.
                    args = argument2(4) + ":" + args;
                }
            }
        } else {
            const std::string g1 = argument2(1), g2 = argument2(2);
            // The third line back is read just for "T"; reading it for each circle would fail on
            // one that stands third in the program.
            args = s == 7 ? argument2(3) + ":" + g2 + ":" + g1 : g2 + ":" + g1;
        }
        return (arc ? "ARC" : "CIR") + axes + direction + args;
    }

    // Puts a combined move together from the axis lines before it.
    std::string move(std::int32_t v) const {
        // The number of axis bits set tells how many lines belong to the move: 5 has two, so the
        // two lines before it are read. With none set the text stays empty and run() reports the
        // line.
        int k = 0;
        for (int bit : {1, 2, 4, 8})
            k += (v & bit) ? 1 : 0;
        std::string text;
        // Counts down from the farthest line, which restores the order in which the axes were
        // compiled, for example "X1000 ZV3".
        for (int j = k; j >= 1; --j) {
            if (!text.empty())
                text += " ";
            // The letter comes from the axis line itself and not from the bit, so the two need not
            // be in the same order.
            text += axisOfInstruction(lineBack(j), ops_) + decodeAxisArgument(lineBack(j), ops_);
        }
        return text;
    }

    // Read at the current line, backwards for operands and up to three lines ahead for operators;
    // it must not change during run().
    const LineStore& in_;
    LineStore& out_;
    const WindowHooks& window_;
    const OpcodeTable& ops_;
    const std::string model_;
    // Index of the line being decoded, set by run() for each line.
    std::int32_t i_ = 0;
    // Number of the next TEACH PROGRAM heading; it runs through the whole decoding and is not
    // reset at an END.
    std::int16_t teachCounter_ = 0;
    // Text of the last position given by a HomeParam line, empty before the first one.
    std::string heldHomeParameter_;
};

// True when text continues with one of the words at its first character that is not a space.
bool beginsWithWord(std::string_view text, std::initializer_list<std::string_view> words) {
    // Finds the word behind any indentation, so text that is already indented gives the same
    // depths.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    for (std::string_view w : words) {
        // Compares a prefix, not a whole word: "ELSEIF" also matches "ELSE" and so needs no entry
        // of its own, while "GOSUB" does not match "SUB".
        if (text.compare(first, w.size(), w) == 0)
            return true;
    }
    return false;
}

// Calls f(i, line, depth) for each decompiled line with the number of blocks open at it.
template <typename F>
void forEachDepth(const LineStore& lines, F f) {
    // The stored SUB line begins with the separator, so the word "SUB" alone would not be found in
    // it.
    static const std::string subElement = kSubSeparator + "\r\nSUB ";  // a SUB as the decoder builds it
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Lowered before the call, so a closing line stands level with its opening one. ELSE is in
        // both lists: it closes the branch above and opens the next.
        if (beginsWithWord(line, {"ENDWHILE", "LOOPWHILE", "ENDIF", "ELSE", "ENDSUB"}))
            --depth;
        // Leading spaces do not move the first word: the opening test reads the line as it was.
        const bool opens = beginsWithWord(line, {"WHILE", "IF", "ELSE", "REPEAT", "SUB", subElement});
        // The view may be stale after this call, so whether the line opens a block has to be known
        // before it.
        f(i, line, depth);  // may replace the line
        if (opens)
            ++depth;
    }
}

}  // namespace

// True for an empty line as well as one of spaces; a tab counts as content. The decoder, the
// search for subroutines and the end check share this test, so they agree on where a program
// stops.
bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string undecodedLineMessage(std::int32_t index, const std::string& line) {
    return "Line " + std::to_string(index + 1) + " could not be decoded: \"" + commandText::Quoted(line) +
           "\"";
}

// Runs the decoder and turns its outcome into a result instead of an exception. The flag ok is set
// just when run() returns without throwing and at least one input line gave text.
DecompiledProgram decompileProgram(const LineStore& compiled, const std::string& model,
                                   const OpcodeTable& ops, const WindowHooks& window) {
    DecompiledProgram decoded;
    try {
        // Input without a single program line (error replies, garbage) is no program.
        if (Decoder(compiled, model, ops, window, decoded.lines).run() == 0) {
            // This is told apart from a line that could not be decoded: here the run came to its
            // end and found nothing.
            decoded.failure = kNoProgramLine;
            return decoded;
        }
        decoded.ok = true;
    } catch (const LineFailure& e) {
        // The decoding ends at the failing line; the lines decoded so far stay.
        decoded.failure = e.what();
    } catch (const std::exception&) {
    }
    return decoded;
}

void checkProgramEnd(DecompiledProgram& decoded, const LineStore& compiled, bool endRecordRead,
                     const std::string& model) {
    // An earlier failure keeps its own message.
    if (!decoded.ok)
        return;
    // A record program ends with its end record; a program of text lines holds its END (subroutines
    // may follow it, the last one without its ENDSUB).
    std::int32_t last = -1;
    // Set by a line that is exactly "XX", wherever it stands before the first blank line.
    bool end = false;
    for (std::int32_t i = 0; static_cast<std::size_t>(i) < compiled.size() && !isBlankLine(compiled[i]);
         ++i) {
        // Remembers the last program line for the message; -1 means there was none.
        last = i;
        end = end || compiled[i] == "XX";
    }
    // Decides which proof of completeness counts: the caller's flag for models with record
    // programs, the "XX" line for the others.
    const bool records = writesBinaryProgram(model);
    if (records ? endRecordRead : end)
        return;
    // Just the verdict changes; the decoded lines stay in the result for the caller to show.
    decoded.ok = false;
    const std::string line(last >= 0 ? compiled[last] : std::string_view());
    decoded.failure = "Incomplete program: it stops after line " + std::to_string(last + 1) + " \"" +
                      commandText::Quoted(line) + "\" without its " + (records ? "end record." : "END.");
}

// Puts one space per open block in front of each line, in two passes with the same depths: the
// first measures, the second replaces.
void AddSpacesToProg(LineStore& lines, const WindowHooks& window) {
    window.setTaskMax(static_cast<std::int32_t>(lines.size()));
    // An indented line goes to the end of the text: room for all of them first.
    std::size_t added = 0;
    // A line of 10 characters at depth 2 adds 12, as the indented copy is stored in full.
    forEachDepth(lines, [&](std::size_t, std::string_view line, std::int32_t depth) {
        if (depth > 0)
            added += line.size() + static_cast<std::size_t>(depth);
    });
    lines.reserveCharacters(lines.characters() + added);
    // One buffer serves all lines, so its memory is used again from line to line.
    std::string indented;
    forEachDepth(lines, [&](std::size_t i, std::string_view line, std::int32_t depth) {
        window.taskItem(static_cast<std::int32_t>(i));
        // Depth falls below zero when a text closes more blocks than it opens; such lines stay as
        // they are.
        if (depth <= 0)
            return;
        indented.assign(static_cast<std::size_t>(depth), ' ');
        // The copy is finished before replace(), because line is a view into the store being
        // changed.
        indented += line;
        lines.replace(i, indented);
    });
}

// Takes the compiled lines by value, so a caller can move them in and they are released when this
// returns. The end check needs them after the decoding, which is why the decoder gets just a
// reference.
DecompiledProgram Decompile(LineStore compiled, bool endRecordRead, const std::string& model,
                            const OpcodeTable& ops, const WindowHooks& window) {
    DecompiledProgram decoded = decompileProgram(compiled, model, ops, window);
    checkProgramEnd(decoded, compiled, endRecordRead, model);
    return decoded;  // the decoded lines hold the program now; the compiled ones go
}

// Works on its own copy, or on the caller's store if that is moved in, and moves it back out on
// return.
LineStore AddSpace(LineStore decompiled, const WindowHooks& window) {
    AddSpacesToProg(decompiled, window);
    return decompiled;
}

}  // namespace compiler
