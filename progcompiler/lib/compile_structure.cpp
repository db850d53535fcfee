// Program structure and calls (PRG, END, SUB, ENDSUB, GOSUB), the single-axis targets, the WAIT words,
// the move written with colons and the parameter writes.
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/operands.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

// Header records follow the first 36 records of the binary file.
constexpr std::int32_t kHeaderRecords = 36;

// The start of program or subroutine n: the record of the line after its opening line. The text form
// names every program (0 to 4) and subroutine (0 to 32) in its marker lines; the binary form has
// header records for programs 0 to 3 and subroutines 0 to 31 only.
template <std::size_t N>
void recordStart(Generator& g, std::array<std::int32_t, N>& table, std::int32_t n, const char* outOfTable) {
    const auto count = static_cast<std::int32_t>(writesBinaryProgram(g.model) ? N - 1 : N);
    if (n < 0 || n >= count)
        Generator::fail(outOfTable);
    table[static_cast<std::size_t>(n)] = g.next() + kHeaderRecords;
}

struct ParameterSlots {
    std::string_view word;
    Slot value;
    std::optional<Slot> variable;
};

// The parameter word's slots, in the order the words are looked up.
std::optional<ParameterSlots> parameterSlots(const std::string& w) {
    // clang-format off
    static const ParameterSlots exact[] = {
        {"APAR1", Slot::APAR1_value, {}}, {"APAR2", Slot::APAR2_value, {}}, {"APAR3", Slot::APAR3_value, {}},
        {"APAR4", Slot::APAR4_value, {}}, {"APAR5", Slot::APAR5_value, {}}, {"APAR6", Slot::APAR6_value, {}},
        {"APAR7", Slot::APAR7_value, {}},
        {"KPAR1", Slot::KPAR1_value, {}}, {"KPAR2", Slot::KPAR2_value, {}}, {"KPAR3", Slot::KPAR3_value, {}},
        {"KPAR4", Slot::KPAR4_value, {}}, {"KPAR5", Slot::KPAR5_value, {}}, {"KPAR6", Slot::KPAR6_value, {}},
        {"KPAR7", Slot::KPAR7_value, {}},
        {"CPAR1", Slot::CPAR1_value, {}}, {"CPAR2", Slot::CPAR2_value, {}}, {"CPAR3", Slot::CPAR3_value, {}},
        {"CPAR4", Slot::CPAR4_value, {}}, {"CPAR5", Slot::CPAR5_value, {}}, {"CPAR6", Slot::CPAR6_value, {}},
        {"CPAR7", Slot::CPAR7_value, {}}, {"CPAR8", Slot::CPAR8_value, {}},
        {"DL", Slot::DL_value, Slot::DL_var},
        {"TPE", Slot::TPE_value, Slot::TPE_var}, {"TPI", Slot::TPI_value, Slot::TPI_var},
        {"TPO", Slot::TPO_value, Slot::TPO_var},
        {"HSPD", Slot::HSPD_value, Slot::HSPD_var}, {"LSPD", Slot::LSPD_value, Slot::LSPD_var},
        {"ACC", Slot::ACC_value, Slot::ACC_var},
        {"HSPDX", Slot::HSPDX_value, Slot::HSPDX_var}, {"HSPDY", Slot::HSPDY_value, Slot::HSPDY_var},
        {"HSPDZ", Slot::HSPDZ_value, Slot::HSPDZ_var}, {"HSPDU", Slot::HSPDU_value, Slot::HSPDU_var},
        {"LSPDX", Slot::LSPDX_value, Slot::LSPDX_var}, {"LSPDY", Slot::LSPDY_value, Slot::LSPDY_var},
        {"LSPDZ", Slot::LSPDZ_value, Slot::LSPDZ_var}, {"LSPDU", Slot::LSPDU_value, Slot::LSPDU_var},
        {"ACCX", Slot::ACCX_value, Slot::ACCX_var}, {"ACCY", Slot::ACCY_value, Slot::ACCY_var},
        {"ACCZ", Slot::ACCZ_value, Slot::ACCZ_var}, {"ACCU", Slot::ACCU_value, Slot::ACCU_var},
        {"SSPD", Slot::SSPDX_value, Slot::SSPDX_var},
        {"SSPDX", Slot::SSPDX_value, Slot::SSPDX_var}, {"SSPDY", Slot::SSPDY_value, Slot::SSPDY_var},
        {"SSPDZ", Slot::SSPDZ_value, Slot::SSPDZ_var}, {"SSPDU", Slot::SSPDU_value, Slot::SSPDU_var},
    };
    // clang-format on
    for (const ParameterSlots& p : exact) {
        if (p.word == w)
            return p;
    }
    if (startsWith(w, "SSPDM"))
        return ParameterSlots{"SSPDM", Slot::SSPDM_value, Slot::SSPDM_var};
    if (startsWith(w, "SL"))
        return ParameterSlots{"SL", Slot::SL_value, {}};
    if (w == "TOC")
        return ParameterSlots{"TOC", Slot::TOC_value, {}};
    if (w == "BDT")
        return ParameterSlots{"BDT", Slot::BDT_value, {}};
    static const ParameterSlots decs[] = {{"DEC", Slot::DEC_value, Slot::DEC_var},
                                          {"DECX", Slot::DECX_value, Slot::DECX_var},
                                          {"DECY", Slot::DECY_value, Slot::DECY_var},
                                          {"DECZ", Slot::DECZ_value, Slot::DECZ_var},
                                          {"DECU", Slot::DECU_value, Slot::DECU_var}};
    for (const ParameterSlots& p : decs) {
        if (p.word == w)
            return p;
    }
    return std::nullopt;
}

// KEY = value: a word without slot, or a variable where the word has none, gives "&$" and so fails
// with "Unknown Command!".
void parameterWrite(Generator& g, const Statement& s) {
    std::optional<Value> v = valueOf(s.t3);
    if (!v)
        return;
    std::optional<ParameterSlots> slots = parameterSlots(s.t1);
    std::string code;
    if (slots && !v->variable)
        code = g.ops[slots->value];
    if (slots && v->variable && slots->variable)
        code = g.ops[*slots->variable];
    std::string value = v->text();
    if (g.twoAxis || g.fourAxis) {
        if (startsWith(s.t1, "SSPDM")) {
            value = packed(v->number, axisChar(charAt(s.t1, 6)));
        } else if (startsWith(s.t1, "SL") && !v->variable) {
            // Without an axis letter the selector is the one of X.
            const char letter = charAt(s.t1, 3);
            std::int32_t selector = g.fourAxis ? axisChar(letter) : (letter == 'Y' ? 2 : 1);
            value = packed(v->number, selector);
        }
    }
    g.emit("&" + code + "$" + value);
}

// I a:b:c:d, the four axes' arguments and the move of all four.
void colonMove(Generator& g, const std::string& w) {
    std::array<std::string, 4> parts;
    std::size_t part = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] == ':') {
            ++part;
        } else if (part < parts.size()) {
            parts[part] += w[i];
        }
    }
    const std::array<std::pair<Slot, Slot>, 4> slots = {{{Slot::MoveX_value, Slot::MoveX_var},
                                                         {Slot::MoveY_value, Slot::MoveY_var},
                                                         {Slot::MoveZ_value, Slot::MoveZ_var},
                                                         {Slot::MoveU_value, Slot::MoveU_var}}};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        std::int32_t var = isVar(parts[k]);
        if (var >= 0) {
            g.emitOp(slots[k].second, std::to_string(var));
        } else {
            g.emitOp(slots[k].first, parts[k]);
        }
    }
    g.emitOp(Slot::MOVE, "15");
}

}  // namespace

bool compileTargets(Generator& g, const Statement& s) {
    if (!g.singleAxis())
        return false;
    const bool target = startsWith(s.t1, "T") && s.t1 != "TOC";
    if (!target && !startsWith(s.t1, "X"))
        return false;
    std::optional<Value> v = valueOf(s.t1.substr(1));
    if (!v)
        Generator::fail("Error!");
    // A single-axis model has no second axis to move with it.
    if (s.count > 1)
        Generator::fail("Unknown Command!");
    Slot slot =
        target ? (v->variable ? Slot::T_var : Slot::T_value) : (v->variable ? Slot::X_var : Slot::X_value);
    g.emitOp(slot, v->text());
    return true;
}

bool compileStructure(Generator& g, const Statement& s) {
    if (s.t1 == "GOSUB") {
        g.emit("GS" + std::to_string(toLong(s.t2)));
    } else if (s.t1 == "SUB") {
        std::int32_t n = toLong(s.t2);
        g.emit("SS" + std::to_string(n));
        recordStart(g, g.out.subStart, n, "Error SUB Number!");
    } else if (s.t1 == "PRG") {
        std::int32_t n = toLong(s.t2);
        g.emit("PS" + std::to_string(n));
        recordStart(g, g.out.prgStart, n, "Error PRG Number!");
    } else if (s.t1 == "ENDSUB") {
        g.emit("SE");
    } else if (s.t1 == "END") {
        g.emit("XX");
    } else {
        return false;
    }
    return true;
}

bool compileRemaining(Generator& g, const Statement& s) {
    if (isOneOf(s.t1, {"WAITX", "WAITY", "WAITZ", "WAITU"})) {
        g.emit(std::string("W") + s.t1[4] + "0");
    } else if (startsWith(s.t1, "I")) {
        colonMove(g, s.t1);
    } else if (checkSingleHelper(s.t1, s.t2)) {
        parameterWrite(g, s);
    } else {
        Generator::fail("Unknown Command!");
    }
    return true;
}

}  // namespace compiler
