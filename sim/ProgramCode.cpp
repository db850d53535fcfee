/*
 * Turns the text of one compiled program line into a typed Line, and supplies the tables and
 * arithmetic for carrying it out. Decode picks the kind from the leading characters and parses the
 * number behind them. For an "&" line, WordOf finds the opcode in one model's table, which gives
 * the command word and how the value is used. Compare and Operate take the code that Decode stored
 * in a condition or operation line. The only lasting state is the constant tables, and a failed
 * reading, lookup or operation gives an empty optional.
 */
#include "ProgramCode.h"

#include <climits>
#include <cstdint>
#include <map>

namespace sim::programCode {

namespace {

// A whole decimal number within 32 bits, a minus sign allowed; the whole text.
std::optional<long long> number(const std::string& text) {
    // Index of the first digit; for an empty text or a lone "-" it equals the size, which the next
    // test refuses.
    std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    // Ten digits at most, leading zeros included, so stoll below cannot overflow and throw.
    if (digits >= text.size() || text.size() - digits > 10 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    const long long v = std::stoll(text);
    // Ten digits can still pass 32 bits: 9999999999 is refused here.
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return v;
}

std::optional<Line> withNumber(Line::Kind kind, const std::string& text) {
    auto v = number(text);
    if (!v)
        return std::nullopt;
    Line line;
    line.kind = kind;
    line.value = *v;
    return line;
}

// Keeps the low 32 bits and reads them as signed: 2147483648 becomes -2147483648.
long long wrap32(long long v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

}  // namespace

std::optional<Line> Decode(const std::string& text) {
    using Kind = Line::Kind;
    // The tests below read text[0] and text[1] without checking the length again.
    if (text.size() < 2)
        return std::nullopt;
    const std::string head = text.substr(0, 2), rest = text.substr(2);
    if (text[0] == '&') {
        // "&84$2000" has its dollar at 3, so the opcode is "84" and the value "2000"; an empty
        // part on either side fails in number().
        const std::size_t dollar = text.find('$');
        if (dollar == std::string::npos)
            return std::nullopt;
        auto opcode = number(text.substr(1, dollar - 1));
        auto value = number(text.substr(dollar + 1));
        // The opcode need only fit a byte here; whether a model has it is settled later by WordOf.
        if (!opcode || *opcode < 0 || *opcode > 255 || !value)
            return std::nullopt;
        Line line;
        line.kind = Kind::Instruction;
        line.opcode = static_cast<int>(*opcode);
        line.value = *value;
        return line;
    }
    if (text[0] == 'J' && std::string("WIEUC").find(text[1]) != std::string::npos) {
        const std::size_t dollar = text.find('$');
        // The dollar must be at 3, leaving one digit for the comparison: "JW2$2" gives code 2
        // (less than) and distance 2. The letter after "J" is checked but not kept in the Line.
        if (text.size() < 5 || dollar != 3 || text[2] < '1' || text[2] > '6')
            return std::nullopt;
        auto line = withNumber(Kind::Condition, text.substr(4));
        if (line)
            line->code = text[2] - '0';
        return line;
    }
    // These letters are not among "WIEUC", so such lines get past the condition branch; the
    // distance may be negative.
    if (head == "JR" || head == "JO" || head == "JM")
        return withNumber(Kind::Jump, rest);
    if (text.size() == 3 && text[0] == 'W' && std::string("XYZU").find(text[1]) != std::string::npos &&
        text[2] == '0') {
        Line line;
        line.kind = Kind::WaitMotion;
        line.axis = text[1];
        return line;
    }
    if (text == "AM") {
        Line line;
        line.kind = Kind::Assign;
        return line;
    }
    if (text == "SE" || text == "XX") {
        Line line;
        line.kind = text == "SE" ? Kind::Return : Kind::End;
        return line;
    }
    // Matched whole, unlike "TR", which reaches the table below and may carry any number.
    if (text == "EI0" || text == "RP0") {
        Line line;
        line.kind = Kind::Marker;
        return line;
    }
    if (head == "OX") {
        auto line = withNumber(Kind::Operation, rest);
        // The bounds are the codes Operate knows, so a decoded operation can fail there only on a
        // zero divisor.
        if (!line || line->value < 1 || line->value > 10)
            return std::nullopt;
        line->code = static_cast<int>(line->value);
        return line;
    }
    static const std::map<std::string, Kind> numbered = {
        {"VR", Kind::Variable}, {"CV", Kind::Constant},     {"DD", Kind::Delay}, {"DV", Kind::DelayVariable},
        {"TR", Kind::Marker},   {"PS", Kind::ProgramStart}, {"SS", Kind::SubStart}, {"GS", Kind::Call},
    };
    auto it = numbered.find(head);
    if (it == numbered.end())
        return std::nullopt;
    return withNumber(it->second, rest);
}

// Built on the first call and returned by reference from then on. One word may have several
// opcodes, told apart by form and the variable flag: 84 sets HSPD from the value itself, 85 from
// the variable it names, and 83 reads it.
const WordTable& HvWords() {
    using F = Word::Form;
    // The ZRN-HV's codes, each with the command word the device answers on its link. Words the model keeps
    // nothing for (thread control, device name, driver transfers, TAR) are Plain "" and pass.
    static const WordTable words = {
        {84, {"HSPD", F::Set}},     {85, {"HSPD", F::Set, true}},   {83, {"HSPD", F::Read}},
        {128, {"LSPD", F::Set}},    {129, {"LSPD", F::Set, true}},  {127, {"LSPD", F::Read}},
        {2, {"ACC", F::Set}},       {3, {"ACC", F::Set, true}},     {1, {"ACC", F::Read}},
        {35, {"DEC", F::Set}},      {36, {"DEC", F::Set, true}},    {34, {"DEC", F::Read}},
        {168, {"SSPD", F::Target}}, {242, {"SSPD", F::Target, true}},
        {249, {"SSPDM", F::Set}},   {248, {"SSPDM", F::Set, true}},
        {17, {"TOC", F::Set}},      {5, {"DRVMS", F::Set}},         {6, {"DRVIT", F::Set}},
        {7, {"DRVIC", F::Set}},     {8, {"DRVRC", F::Set}},         {10, {"EDIO", F::Set}},
        {14, {"", F::Plain}},       {9, {"SL", F::Set}},            {16, {"SLS", F::Read}},
        {253, {"", F::Plain}},      {254, {"", F::Plain}},
        {20, {"", F::Plain}},       {21, {"", F::Plain}},           {22, {"", F::Plain}},
        {41, {"DO", F::Set}},       {50, {"DO", F::Set, true}},     {32, {"DO", F::Read}},
        {42, {"DO", F::Bit}},       {51, {"DO", F::Bit, true}},
        {23, {"DI", F::Read}},
        {60, {"EO", F::Set}},       {61, {"EO", F::Set, true}},     {59, {"EO", F::Read}},
        {63, {"", F::Plain}},       {64, {"", F::Plain}},
        {177, {"PX", F::Set}},      {178, {"PX", F::Set, true}},    {176, {"PX", F::Read}},
        {72, {"EX", F::Set}},       {73, {"EX", F::Set, true}},     {71, {"EX", F::Read}},
        {74, {"DX", F::Read}},      {161, {"PS", F::Read}},         {145, {"MST", F::Read}},
        {166, {"SCV", F::Set}},     {167, {"SCV", F::Set, true}},
        {230, {"SYNO", F::Plain}},  {231, {"SYNF", F::Plain}},
        {233, {"SYNC", F::Set}},    {234, {"SYNC", F::Set, true}},  {232, {"SYNC", F::Read}},
        {236, {"SYNP", F::Set}},    {237, {"SYNP", F::Set, true}},
        {251, {"SYNT", F::Set}},    {252, {"SYNT", F::Set, true}},  {250, {"SYNT", F::Read}},
        {238, {"SYNS", F::Read}},   {140, {"LT", F::Set}},
        {144, {"LTS", F::Read}},    {142, {"LTE", F::Read}},        {143, {"LTP", F::Read}},
        {179, {"X", F::Target}},    {180, {"X", F::Target, true}},
        {95, {"H+", F::Plain}},     {99, {"H-", F::Plain}},
        {100, {"HL+", F::Plain}},   {101, {"HL-", F::Plain}},
        {125, {"L+", F::Plain}},    {124, {"L-", F::Plain}},
        {204, {"ZH+", F::Plain}},   {208, {"ZH-", F::Plain}},
        {196, {"Z+", F::Plain}},    {200, {"Z-", F::Plain}},
        {119, {"J+", F::Plain}},    {123, {"J-", F::Plain}},
        {172, {"STOP", F::Plain}},  {0, {"ABORT", F::Plain}},       {15, {"CLR", F::Plain}},
        {246, {"ABS", F::Plain}},   {247, {"INC", F::Plain}},       {4, {"STORE", F::Plain}},
        {11, {"", F::Plain}},
    };
    return words;
}

const WordTable& GbWords() {
    using F = Word::Form;
    static const WordTable words = {
        {84, {"HSPD", F::Set}}, {85, {"HSPD", F::Set, true}}, {83, {"HSPD", F::Read}},
        {95, {"H+", F::Plain}}, {172, {"STOP", F::Plain}},    {0, {"ABORT", F::Plain}},
    };
    return words;
}

const WordTable& TclWords() {
    // The ZRN-GB's codes and its own for DEC=.
    static const WordTable words = [] {
        // A copy, so adding DEC leaves the table GbWords returns unchanged.
        WordTable w = GbWords();
        w.emplace(12, Word{"DEC", Word::Form::Set});
        return w;
    }();
    return words;
}

// An empty table, so WordOf finds nothing in it for any opcode.
const WordTable& NoWords() {
    static const WordTable words;
    return words;
}

std::optional<Word> WordOf(const WordTable& table, int opcode) {
    auto it = table.find(opcode);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// An empty result means an unknown code and must be kept apart from a comparison that is false.
std::optional<bool> Compare(int code, long long a, long long b) {
    switch (code) {
        case 1: return a > b;
        case 2: return a < b;
        case 3: return a == b;
        case 4: return a >= b;
        case 5: return a <= b;
        case 6: return a != b;
        default: return std::nullopt;
    }
}

// Works in 64 bits and wraps at the end, so with 32-bit operands no sum or product overflows on
// the way.
std::optional<long long> Operate(int code, long long left, long long right) {
    const auto l = static_cast<std::uint32_t>(left);
    // Only the low five bits count, which keeps the shifts below defined: 33 shifts by 1, -1 by
    // 31.
    const unsigned shift = static_cast<unsigned>(right) & 31u;
    switch (code) {
        case 1: return wrap32(left + right);
        case 2: return wrap32(left - right);
        case 3: return wrap32(left * right);
        case 4:
            if (right == 0)
                return std::nullopt;
            // Rounds toward zero, so -7 / 2 gives -3. In 64 bits -2147483648 / -1 does not trap;
            // it wraps back to -2147483648.
            return wrap32(left / right);
        case 5:
            if (right == 0)
                return std::nullopt;
            // The remainder takes the sign of the left operand: -7 % 2 gives -1.
            return wrap32(left % right);
        // Shifts as signed, so the sign is kept: -8 by 1 gives -4.
        case 6: return wrap32(static_cast<std::int32_t>(l) >> shift);
        // Shifts as unsigned, so bits pushed past the top are dropped: 1 by 31 gives -2147483648.
        case 7: return wrap32(static_cast<long long>(l << shift));
        case 8: return wrap32(left & right);
        case 9: return wrap32(left | right);
        // Takes the left operand only; the right is ignored.
        case 10: return wrap32(~left);
        default: return std::nullopt;
    }
}

}  // namespace sim::programCode
