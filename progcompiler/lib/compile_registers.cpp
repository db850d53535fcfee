// Register and parameter writes: WORD = value, one compiled line each.
#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/operands.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

// A written word has one opcode for a constant and another for a variable, since the operand
// itself is only a number in both cases.
struct SlotPair {
    Slot value;
    Slot variable;
};

// The value text of a write: v for a variable number or a constant, possibly packed.
using Packer = std::string (*)(const Value&, std::int32_t);

// Ignores the selector; the parameter is there so the function fits Packer.
std::string plain(const Value& v, std::int32_t) {
    return v.text();
}
// Works for both kinds of operand, because number holds the variable's number when the value is a
// variable.
std::string packedValue(const Value& v, std::int32_t s) {
    return packed(v.number, s);
}

// WORD = constant or variable: the variable slot for a variable, the value slot for a constant.
void writeEither(Generator& g, const Statement& s, SlotPair slots, Packer pack = plain,
                 std::int32_t sel = 0) {
    // Text that valueOf cannot read gives no line. The callers still report the word as handled,
    // so no later function tries it.
    if (std::optional<Value> v = valueOf(s.t3))
        g.emitOp(v->variable ? slots.variable : slots.value, pack(*v, sel));
}

// WORD = constant only.
void writeConstant(Generator& g, const Statement& s, Slot slot, Packer pack = plain, std::int32_t sel = 0) {
    // A variable gives no line here, as these words have only a value slot.
    std::optional<Value> v = valueOf(s.t3);
    if (v && !v->variable)
        g.emitOp(slot, pack(*v, sel));
}

// Meaningful only for '0' to '9'; callers check the character with inRange first.
int digit(char c) {
    return c - '0';
}

// Both ends are included.
bool inRange(char c, char low, char high) {
    return c >= low && c <= high;
}

// The slot pair of a per-axis family; nothing for a word that is none of them.
struct AxisWord {
    std::string_view word;
    SlotPair slots;
};

// The result points into the caller's list, so that list must outlive it; the one in
// positionsAndHandWheel is static for this reason.
const SlotPair* findWord(std::string_view word, std::initializer_list<AxisWord> words) {
    for (const AxisWord& w : words) {
        if (w.word == word)
            return &w.slots;
    }
    return nullptr;
}

bool positionsAndHandWheel(Generator& g, const Statement& s) {
    // Words shorter than four characters are kept whole, as substr stops at the end of the text.
    const std::string_view first4 = std::string_view(s.t1).substr(0, 4);
    static const std::initializer_list<AxisWord> registers = {
        {"PX", {Slot::PX_value, Slot::PX_var}},       {"PY", {Slot::PY_value, Slot::PY_var}},
        {"PZ", {Slot::PZ_value, Slot::PZ_var}},       {"PU", {Slot::PU_value, Slot::PU_var}},
        {"EX", {Slot::EX_value, Slot::EX_var}},       {"EY", {Slot::EY_value, Slot::EY_var}},
        {"EZ", {Slot::EZ_value, Slot::EZ_var}},       {"EU", {Slot::EU_value, Slot::EU_var}},
        {"MPG", {Slot::MPG_value, Slot::MPG_var}},    {"MPGS", {Slot::MPGS_value, Slot::MPGS_var}},
        {"POLX", {Slot::POLX_value, Slot::POLX_var}}, {"POLY", {Slot::POLY_value, Slot::POLY_var}},
        {"POLZ", {Slot::POLZ_value, Slot::POLZ_var}}, {"POLU", {Slot::POLU_value, Slot::POLU_var}},
    };
    // The first four characters name the register, so "PX" is only "PX" and "POLX" every POLX word.
    if (const SlotPair* slots = findWord(first4, registers)) {
        writeEither(g, s, *slots);
        return true;
    }
    // These words get past the table because their first four characters, "MPGM" and "MPGD", are
    // not in it. The fifth character is the axis, packed into the value, so four words share one
    // slot pair.
    if (isOneOf(s.t1, {"MPGMX", "MPGMY", "MPGMZ", "MPGMU"})) {
        writeEither(g, s, {Slot::MPGM_value, Slot::MPGM_var}, packedValue, axisChar(s.t1[4]));
        return true;
    }
    if (isOneOf(s.t1, {"MPGDX", "MPGDY", "MPGDZ", "MPGDU"})) {
        writeEither(g, s, {Slot::MPGD_value, Slot::MPGD_var}, packedValue, axisChar(s.t1[4]));
        return true;
    }
    return false;
}

// Words with a number carry it as the selector of the packed value, so DO1 to DO8 share one slot
// pair. A matching prefix counts as handled even when the number is out of range and no line is
// written.
bool numberedOutputs(Generator& g, const Statement& s) {
    const Token& w = s.t1;
    if (startsWith(w, "SR")) {
        // SR counts from 0, unlike the DO, PWM, AO and EO words, which count from 1.
        if (w.size() == 3 && inRange(w[2], '0', '3'))
            writeConstant(g, s, Slot::SR_value, packedValue, digit(w[2]));
    } else if (w == "EDIO") {
        writeConstant(g, s, Slot::EDIO_value);
    } else if (startsWith(w, "DO")) {
        // DO alone writes the whole value through its own slots; with a digit it writes one output
        // through the DObit slots.
        if (w.size() == 2)
            writeEither(g, s, {Slot::DO_value, Slot::DO_var});
        if (w.size() == 3 && inRange(w[2], '1', '8')) {
            writeEither(g, s, {Slot::DObit_value, Slot::DObit_var}, packedValue, digit(w[2]));
        }
    } else if (startsWith(w, "PWM")) {
        // charAt counts from 1 and the brackets from 0, so position 4 and w[3] are the same
        // character.
        if (inRange(charAt(w, 4), '1', '2')) {
            writeEither(g, s, {Slot::PWM_value, Slot::PWM_var}, packedValue, digit(w[3]));
        }
    } else if (startsWith(w, "AO")) {
        if (inRange(charAt(w, 3), '1', '2')) {
            writeEither(g, s, {Slot::AO_value, Slot::AO_var}, packedValue, digit(w[2]));
        }
    } else if (w == "DN") {
        writeEither(g, s, {Slot::DN_value, Slot::DN_var});
    } else if (w == "SO") {
        writeEither(g, s, {Slot::SO_value, Slot::SO_var});
    } else {
        return false;
    }
    return true;
}

bool latch(Generator& g, const Statement& s) {
    // The length limit leaves longer words that begin with LT to the functions after this one.
    if (!startsWith(s.t1, "LT") || (s.t1.size() != 2 && s.t1.size() != 3))
        return false;
    if (g.group1) {
        // Token 3 goes out as written, without passing through valueOf, and the word's axis letter
        // is not looked at.
        g.emitOp(Slot::LT_value, s.t3);
    } else if (isAxisLetter(charAt(s.t1, 3))) {
        writeConstant(g, s, Slot::LT_value, packedValue, axisChar(s.t1[2]));
    }
    return true;
}

// The axis letter after a prefix; no letter means X.
std::int32_t axisAfter(const std::string& word, std::size_t letterPos) {
    return axisChar(charAt(word, letterPos));
}

bool syncOutput(Generator& g, const Statement& s) {
    const Token& w = s.t1;
    if (startsWith(w, "SYNOFF")) {
        // SYNOFF and SYNON take no value; the axis number is the whole operand. The letter's
        // position is the prefix length plus one: 7 after SYNOFF, 6 after SYNON.
        g.emitOp(Slot::SYNOFF, std::to_string(axisAfter(w, 7)));
    } else if (startsWith(w, "SYNON")) {
        g.emitOp(Slot::SYNON, std::to_string(axisAfter(w, 6)));
    } else if (startsWith(w, "SYNCFG")) {
        // The axis is packed in only on four-axis models; elsewhere the value goes out alone and
        // the letter has no effect.
        writeEither(g, s, {Slot::SYNCFG_value, Slot::SYNCFG_var}, g.fourAxis ? packedValue : plain,
                    axisAfter(w, 7));
    } else if (startsWith(w, "SYNTIME")) {
        writeEither(g, s, {Slot::SYNTIME_value, Slot::SYNTIME_var}, g.fourAxis ? packedValue : plain,
                    axisAfter(w, 8));
    } else if (startsWith(w, "SYNPOS")) {
        Packer pack = plain;
        if (g.fourAxis) {
            // A constant position is packed with plainPacked, a variable number with packed. The
            // lambda must stay without captures, or it no longer converts to the function pointer
            // type Packer.
            pack = [](const Value& v, std::int32_t sel) {
                return v.variable ? packed(v.number, sel) : plainPacked(v.number, sel);
            };
        }
        writeEither(g, s, {Slot::SYNPOS_value, Slot::SYNPOS_var}, pack, axisAfter(w, 7));
    } else {
        return false;
    }
    return true;
}

bool driver(Generator& g, const Statement& s) {
    const Token& w = s.t1;
    if (startsWith(w, "EO")) {
        // As with DO, the bare word writes the whole value and EO1 to EO4 write one output each,
        // with the digit as selector.
        if (w.size() == 2)
            writeEither(g, s, {Slot::EO_value, Slot::EO_var});
        if (w.size() == 3 && inRange(w[2], '1', '4')) {
            writeEither(g, s, {Slot::EObit_value, Slot::EObit_var}, packedValue, digit(w[2]));
        }
    } else if (startsWith(w, "DRVMS")) {
        // Takes constants only, while the three driver words below also accept a variable.
        writeConstant(g, s, Slot::DRVMS_value);
    } else if (startsWith(w, "DRVIT")) {
        writeEither(g, s, {Slot::DRVIT_value, Slot::DRVIT_var});
    } else if (startsWith(w, "DRVIC")) {
        writeEither(g, s, {Slot::DRVIC_value, Slot::DRVIC_var});
    } else if (startsWith(w, "DRVRC")) {
        writeEither(g, s, {Slot::DRVRC_value, Slot::DRVRC_var});
    } else {
        return false;
    }
    return true;
}

// Multi-axis models carry the axis in the value; single-axis models write the constant as written.
void axisSetting(Generator& g, const Statement& s, SlotPair slots, std::int32_t axis, bool variableUnpacked) {
    std::optional<Value> v = valueOf(s.t3);
    if (!v)
        return;
    // The flag covers variables alone: when it is set the variable number goes out without an
    // axis, while the form of a constant depends on the model's axis count.
    if (v->variable) {
        g.emitOp(slots.variable, variableUnpacked ? v->text() : packed(v->number, axis));
    } else {
        g.emitOp(slots.value, g.fourAxis || g.twoAxis ? plainPacked(v->number, axis) : std::string(s.t3));
    }
}

bool joystick(Generator& g, const Statement& s) {
    const Token& w = s.t1;
    // Handled apart from the table below because it has no axis letter and may need a third slot.
    if (startsWith(w, "JOYENA")) {
        std::optional<Value> v = valueOf(s.t3);
        if (!v)
            return true;
        if (v->variable) {
            g.emitOp(Slot::JOYENA_var, v->text());
        } else {
            // On models with neither two nor four axes a constant 0 has its own opcode. A variable
            // never takes that slot, since its content is not known at compile time.
            bool zeroSlot = !(g.fourAxis || g.twoAxis) && v->number == 0;
            g.emitOp(zeroSlot ? Slot::JOYENA_zero : Slot::JOYENA_value, v->text());
        }
        return true;
    }
    struct Setting {
        std::string_view prefix;
        SlotPair slots;
    };
    static const Setting settings[] = {
        {"JOYHS", {Slot::JOYHS_value, Slot::JOYHS_var}},
        {"JOYDEL", {Slot::JOYDEL_value, Slot::JOYDEL_var}},
        {"JOYTOL", {Slot::JOYTOL_value, Slot::JOYTOL_var}},
        {"JOYNO", {Slot::JOYNO_value, Slot::JOYNO_var}},
        {"JOYNI", {Slot::JOYNI_value, Slot::JOYNI_var}},
        {"JOYPI", {Slot::JOYPI_value, Slot::JOYPI_var}},
        {"JOYPO", {Slot::JOYPO_value, Slot::JOYPO_var}},
    };
    for (const Setting& setting : settings) {
        if (!startsWith(w, setting.prefix))
            continue;
        // Group 1 words count as X whatever follows the prefix. Otherwise the letter right after
        // it decides: JOYHSY has a prefix of 5, so position 6 gives Y.
        char letter = g.group1 ? 'X' : charAt(w, setting.prefix.size() + 1);
        if (isAxisLetter(letter))
            axisSetting(g, s, setting.slots, axisChar(letter), g.group1);
        return true;
    }
    return false;
}

bool sCurve(Generator& g, const Statement& s) {
    const SlotPair slots{Slot::SCV_value, Slot::SCV_var};
    // SCV alone means the X axis, the selector 0 used below.
    if (s.t1 == "SCV" || startsWith(s.t1, "SCVX")) {
        std::optional<Value> v = valueOf(s.t3);
        if (!v)
            return true;
        if (v->variable) {
            g.emitOp(slots.variable, g.group1 ? v->text() : packed(v->number, 0));
        } else {
            // Constants use packed here, where axisSetting uses plainPacked, so the two functions
            // are not interchangeable.
            g.emitOp(slots.value, g.fourAxis || g.twoAxis ? packed(v->number, 0) : std::string(s.t3));
        }
        return true;
    }
    if (startsWithAny(s.t1, {"SCVY", "SCVZ", "SCVU"})) {
        // Y, Z and U are packed on every model, without the group and axis-count cases that X has.
        writeEither(g, s, slots, packedValue, axisChar(s.t1[3]));
        return true;
    }
    return false;
}

bool delayAndSingles(Generator& g, const Statement& s) {
    const Token& w = s.t1;
    if (w == "DELAY") {
        // DELAY and TR write their code letters directly, without the opcode table: a constant 500
        // gives "DD500", variable 5 gives "DV5".
        if (std::optional<Value> v = valueOf(s.t3))
            g.emit((v->variable ? "DV" : "DD") + v->text());
    } else if (w == "TR") {
        std::optional<Value> v = valueOf(s.t3);
        if (v && !v->variable)
            g.emit("TR" + v->text());
    } else if (isOneOf(w, {"ECLEARX", "ECLEARY", "ECLEARZ", "ECLEARU"})) {
        // Index 6 is the letter right after "ECLEAR"; no value is read from the statement.
        g.emitOp(Slot::ECLEAR, std::to_string(axisChar(w[6])));
    } else if (w == "STORE") {
        g.emitOp(Slot::STORE, "0");
    } else if (w == "TAR") {
        g.emitOp(Slot::TAR, "0");
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Each function returns true once it recognises the word, even if it wrote no line, and that ends
// the chain. False means none knew the word; parameter words such as HSPD or ACC end this way and
// are written by parameterWrite.
bool compileRegisterWrite(Generator& g, const Statement& s) {
    return positionsAndHandWheel(g, s) || numberedOutputs(g, s) || latch(g, s) || syncOutput(g, s) ||
           driver(g, s) || joystick(g, s) || sCurve(g, s) || delayAndSingles(g, s);
}

}  // namespace compiler
