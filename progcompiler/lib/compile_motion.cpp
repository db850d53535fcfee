// Motion statements: homing, jog, single motion words, abort and stop, arc and circle, multi-axis move.
#include <array>

#include "common/core/BitHelpers.h"
#include "progcompiler/lib/codec.h"
#include "progcompiler/lib/compile.h"
#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/operands.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

using bitHelpers::BitOr24;
using bitHelpers::shiftLeft;

// Plus and minus slots of one homing word, per axis X, Y, Z, U.
using HomeSlots = std::array<std::array<Slot, 2>, 4>;

// clang-format off
constexpr HomeSlots kHome = {{{Slot::HOMEX_plus, Slot::HOMEX_minus}, {Slot::HOMEY_plus, Slot::HOMEY_minus},
                              {Slot::HOMEZ_plus, Slot::HOMEZ_minus}, {Slot::HOMEU_plus, Slot::HOMEU_minus}}};
constexpr HomeSlots kLHome = {{{Slot::LHOMEX_plus, Slot::LHOMEX_minus}, {Slot::LHOMEY_plus, Slot::LHOMEY_minus},
                               {Slot::LHOMEZ_plus, Slot::LHOMEZ_minus}, {Slot::LHOMEU_plus, Slot::LHOMEU_minus}}};
// HPHOME and LPHOME share these slots with HLHOME when the combined home is not in force.
constexpr HomeSlots kHLHome = {{{Slot::HLHOMEX_plus, Slot::HLHOMEX_minus}, {Slot::HLHOMEY_plus, Slot::HLHOMEY_minus},
                                {Slot::HLHOMEZ_plus, Slot::HLHOMEZ_minus}, {Slot::HLHOMEU_plus, Slot::HLHOMEU_minus}}};
constexpr HomeSlots kZHome = {{{Slot::ZHOMEX_plus, Slot::ZHOMEX_minus}, {Slot::ZHOMEY_plus, Slot::ZHOMEY_minus},
                               {Slot::ZHOMEZ_plus, Slot::ZHOMEZ_minus}, {Slot::ZHOMEU_plus, Slot::ZHOMEU_minus}}};
constexpr HomeSlots kZOme = {{{Slot::ZOMEX_plus, Slot::ZOMEX_minus}, {Slot::ZOMEY_plus, Slot::ZOMEY_minus},
                              {Slot::ZOMEZ_plus, Slot::ZOMEZ_minus}, {Slot::ZOMEU_plus, Slot::ZOMEU_minus}}};
// clang-format on

// A homing word: its kind in the combined home and the per-axis slots without it.
struct HomeWord {
    std::string_view prefix;
    // Placed from bit 16 upward in the combined home value, so it must stay clear of the axis and
    // direction bits below.
    std::int32_t kind;
    // Indexed by axis number, then 0 for plus and 1 for minus; the rows must keep the order X, Y,
    // Z, U that axisChar numbers.
    const HomeSlots* slots;
    bool withPosition;  // HPHOME and LPHOME: token3 is the home position
};

// In dispatch order; ZHOME and ZOME carry axis and direction in token2.
constexpr HomeWord kHomeWords[] = {
    {"HLHOME", 4, &kHLHome, false}, {"LHOME", 1, &kLHome, false}, {"HPHOME", 5, &kHLHome, true},
    {"LPHOME", 6, &kHLHome, true},  {"ZHOME", 2, &kZHome, false}, {"ZOME", 3, &kZOme, false},
    {"HOME", 0, &kHome, false},
};

// Accepts exactly one axis letter and one sign, such as "Y+".
bool isAxisDirection(const std::string& t) {
    return t.size() == 2 && isAxisLetter(t[0]) && (t[1] == '+' || t[1] == '-');
}

// Compiles a homing word either to one combined value or to a slot of its own per kind, axis and
// direction, depending on combinedHomeInForce. Returns false only when no word in kHomeWords
// matches.
bool homing(Generator& g, const Statement& s) {
    for (const HomeWord& w : kHomeWords) {
        const bool axisInToken2 = w.kind == 2 || w.kind == 3;
        // ZHOME and ZOME must match whole, as their axis is in token2. The other words must be the
        // prefix plus exactly one axis letter, so HOMEX matches HOME but a longer word does not.
        if (axisInToken2 ? s.t1 != w.prefix
                         : !(s.t1.size() == w.prefix.size() + 1 && startsWith(s.t1, w.prefix) &&
                             isAxisLetter(s.t1.back()))) {
            continue;
        }
        // Such a statement counts as handled and gives no line. Past this check token2 is known to
        // have two characters, so reading its letter and sign is in range.
        if (axisInToken2 && !isAxisDirection(s.t2))
            return true;
        const char axisLetter = axisInToken2 ? s.t2[0] : s.t1.back();
        // Both branches produce a temporary string; binding it to a const reference keeps it alive
        // to the end of the loop body.
        const std::string& direction = axisInToken2 ? s.t2.substr(1) : std::string(s.t2);
        const std::int32_t axis = axisChar(axisLetter);
        const std::int32_t plus = direction == "+" ? 1 : 0;
        if (g.combinedHomeInForce()) {
            if (w.withPosition) {
                // The position line precedes the home line. LPHOME uses the HPHOME slot too; the
                // two are told apart by kind 5 or 6 in the home value.
                g.emitOp(Slot::HPHOME, plainPacked(toLong(s.t3), axis, 4));
            }
            // Axis in the low bits, direction at bit 8, kind from bit 16. ZHOME Y+ gives 1 + 256 +
            // 2 * 65536 = 131329.
            std::int32_t value = BitOr24(BitOr24(shiftLeft(plus, 8), axis), shiftLeft(w.kind, 16));
            g.emitOp(Slot::HOME, std::to_string(value));
        } else {
            // The slot already states kind, axis and direction, so the operand carries nothing and
            // is "0".
            g.emitOp((*w.slots)[axis][plus ? 0 : 1], "0");
        }
        return true;
    }
    return false;
}

bool jog(Generator& g, const Statement& s) {
    if (!isOneOf(s.t1, {"JOGX", "JOGY", "JOGZ", "JOGU"}))
        return false;
    const std::int32_t plus = s.t2 == "+" ? 1 : 0;
    // Single-axis models have one opcode per jog direction and need no operand.
    if (s.t1 == "JOGX" && g.singleAxis()) {
        g.emitOp(plus ? Slot::JOG_plus : Slot::JOG_minus, "0");
    } else {
        // Here JOG_plus serves both directions: the direction is the packed number and the axis
        // its selector, so a minus jog packs 0.
        g.emitOp(Slot::JOG_plus, packed(plus, axisChar(s.t1[3])));
    }
    return true;
}

bool singleWords(Generator& g, const Statement& s) {
    struct Word {
        std::string_view word;
        Slot slot;
    };
    static const Word words[] = {{"RW", Slot::RW},         {"ABS", Slot::ABS},       {"BUFON", Slot::BUFON},
                                 {"ISTART", Slot::ISTART}, {"BUFOFF", Slot::BUFOFF}, {"INC", Slot::INC}};
    for (const Word& w : words) {
        if (s.t1 == w.word) {
            g.emitOp(w.slot, "0");
            return true;
        }
    }
    return false;
}

bool stopAndAbort(Generator& g, const Statement& s) {
    // Operand of ABORT and STOP without an axis letter; the words with a letter send that axis
    // number instead.
    const std::string all = g.singleAxis() ? "0" : "255";
    if (s.t1 == "ABORT") {
        g.emitOp(Slot::ABORT, all);
    } else if (isOneOf(s.t1, {"ABORTX", "ABORTY", "ABORTZ", "ABORTU"})) {
        g.emitOp(Slot::ABORT, std::to_string(axisChar(s.t1[5])));
    } else if (s.t1 == "STOP" && s.count == 3) {
        // This three-token form has to be tested before the bare STOP below, which would otherwise
        // take it and lose the value.
        if (std::optional<Value> v = valueOf(s.t3))
            g.emitOp(v->variable ? Slot::STOP_var : Slot::STOP_value, v->text());
    } else if (s.t1 == "STOP") {
        g.emitOp(Slot::STOP, all);
    } else if (isOneOf(s.t1, {"STOPX", "STOPY", "STOPZ", "STOPU"})) {
        g.emitOp(Slot::STOP, std::to_string(axisChar(s.t1[4])));
    } else {
        return false;
    }
    return true;
}

// ARC and CIR as one token: word, axis part, direction letter N or P, arguments separated by ":".
bool arcAndCircle(Generator& g, const Statement& s) {
    // Emits the argument lines first and the ARC or CIR line last. The direction letter's
    // position, 4, 5 or 6, tells how many axis characters stand before it and so which mask
    // applies.
    const bool arc = startsWith(s.t1, "ARC");
    if (!arc && !startsWith(s.t1, "CIR"))
        return false;
    if (s.count != 1)
        Generator::fail("Token Error!");
    const Token& w = s.t1;
    // Position just after the direction letter: in a word starting "ARCP" the P is character 4, so
    // this is 5.
    int argStart;  // 1-based
    bool negative;
    std::string mask;
    if (charAt(w, 4) == 'N' || charAt(w, 4) == 'P') {
        argStart = 5;
        negative = charAt(w, 4) == 'N';
        mask = "3";  // no axis part: the X-Y plane
    } else if (charAt(w, 5) == 'N' || charAt(w, 5) == 'P') {
        argStart = 6;
        negative = charAt(w, 5) == 'N';
        // One axis character before the direction letter: the mask is X 1 + Y 2 + Z 4.
        mask = "7";
    } else {
        argStart = 7;
        negative = charAt(w, 6) == 'N';
        mask = getAxisSelect(w);
    }
    // Element 0 is not an argument, hence the minus one in the count and the k + 1 when reading.
    std::vector<std::string> parts = splitColon(argStart, w);
    const std::size_t args = parts.size() - 1;
    if (args < (arc ? 3u : 2u))
        Generator::fail("Token Error!");

    // Argument slots in order; the last one is used only for exactly one more argument.
    const std::array<std::pair<Slot, Slot>, 4> slots = {{{Slot::Arg1_value, Slot::Arg1_var},
                                                         {Slot::Arg2_value, Slot::Arg2_var},
                                                         {Slot::Arg3_value, Slot::Arg3_var},
                                                         {Slot::Arg4_value, Slot::Arg4_var}}};
    std::vector<std::pair<Slot, Slot>> used(slots.begin(), slots.begin() + (arc ? 3 : 2));
    // The extra argument goes to the fourth slot for both words. A CIR with three arguments
    // therefore fills slots 1, 2 and 4 and skips 3.
    if (args == (arc ? 4u : 3u))
        used.push_back(slots[3]);
    for (std::size_t k = 0; k < used.size(); ++k) {
        const std::string& arg = parts[k + 1];
        if (std::int32_t var = isVar(arg); var >= 0) {
            g.emitOp(used[k].second, std::to_string(var));
        } else if (isNumber(arg)) {
            g.emitOp(used[k].first, arg);
        } else {
            Generator::fail("Token Error!");
        }
    }
    // This joins text and does not add: mask "3" becomes "103" for the positive direction and
    // stays "3" for the negative.
    std::string value = negative ? mask : "10" + mask;
    // For an arc on this model the operand is the direction alone, without a mask; a circle keeps
    // the masked form.
    if (arc && g.model == "KVX-43")
        value = negative ? "0" : "1";
    g.emitOp(arc ? Slot::ARC : Slot::CIR, value);
    return true;
}

bool multiAxisMove(Generator& g, const Statement& s) {
    // A leading X is left alone on single-axis models, where compileTargets handles it.
    const char first = charAt(s.t1, 1);
    if (!(first == 'Y' || first == 'Z' || first == 'U' || (first == 'X' && g.multiAxis())))
        return false;
    struct AxisSlots {
        Slot value, variable;
        // The axis's bit in the operand of the closing MOVE line.
        std::int32_t bit;
    };
    auto slotsOf = [](char axis) -> AxisSlots {
        switch (axis) {
            case 'X':
                return {Slot::MoveX_value, Slot::MoveX_var, 1};
            case 'Y':
                return {Slot::MoveY_value, Slot::MoveY_var, 2};
            case 'Z':
                return {Slot::MoveZ_value, Slot::MoveZ_var, 4};
            // Stands for U alone, because the caller rejects other letters before asking for
            // slots.
            default:
                return {Slot::MoveU_value, Slot::MoveU_var, 8};
        }
    };
    std::int32_t mask = 0;
    const std::string* tokens[] = {&s.t1, &s.t2, &s.t3, &s.t4};
    // Handles at most four tokens, one for each axis.
    for (int k = 0; k < std::min(s.count, 4); ++k) {
        const std::string& t = *tokens[k];
        if (!isAxisLetter(charAt(t, 1)))
            Generator::fail("Error!");
        const AxisSlots axis = slotsOf(t[0]);
        // X100 ZV2 emits a constant for X and a variable for Z, then MOVE with 1 | 4 = 5. Using OR
        // keeps a repeated axis from turning into another axis's bit.
        mask |= axis.bit;
        std::optional<Value> v = valueOf(t.substr(1));
        if (!v)
            Generator::fail("Error!");
        g.emitOp(v->variable ? axis.variable : axis.value, v->text());
    }
    g.emitOp(Slot::MOVE, std::to_string(mask));
    return true;
}

}  // namespace

// The order matters: multiAxisMove looks only at the first letter and would take ZHOME or ZOME for
// a Z move, so homing must run before it. The first function that returns true ends the chain.
bool compileMotion(Generator& g, const Statement& s) {
    return homing(g, s) || jog(g, s) || singleWords(g, s) || stopAndAbort(g, s) || arcAndCircle(g, s) ||
           multiAxisMove(g, s);
}

}  // namespace compiler
