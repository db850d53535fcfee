/*
 * Checks the syntax of a tokenized program and stops at the first fault by throwing a
 * CompileFailure with a message and, where a line is to blame, its source line number. Check()
 * reads the rows in order, settles the home position of HPHOME and LPHOME lines, and gives each
 * line to CheckProg(), which picks one rule by the first token and then sweeps the remaining
 * operands. Once every line has passed, the checks on the whole program follow: an END, the
 * nesting of SUB blocks, and numbers used twice. The table is returned with the home positions
 * marked in it.
 */
#include "progcompiler/lib/check.h"

#include <algorithm>
#include <map>
#include <utility>

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/models.h"
#include "progcompiler/lib/operands.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

// The verdict on a line: kOk, or the message of the first requirement that fails. Every verdict is a
// literal, so kOk is recognised by its address.
using Verdict = const char*;
// Rules must return this constant and not a second "OK" literal, which may have another address
// and would then count as a failure.
constexpr Verdict kOk = "OK";

bool isDirection(const std::string& t) {
    return isOneOf(t, {"-", "+", "X+", "X-", "Y+", "Y-", "Z+", "Z-", "U+", "U-"});
}

// The operand tests of one line, bound to the job's model.
class LineCheck {
  public:
    // Only a reference is kept, so the model string has to outlive this object.
    explicit LineCheck(const std::string& model) : model_(model) {}

    bool inRange(std::int32_t var) const { return isVarInRange(model_, var); }

    bool isConvertibleNumber(const std::string& t) const { return isNumber(t) && numberValue(t).has_value(); }

    // A value operand: a number, or a variable within the model's range.
    Verdict valueTest(const std::string& t) const {
        // isVar() gives the variable's number, or a negative value when the text is not a
        // variable.
        std::int32_t var = isVar(t);
        if (var >= 0)
            return inRange(var) ? kOk : "Var Range Error!";
        return isConvertibleNumber(t) ? kOk : "Error not number or Var!";
    }

    // A number or an in-range variable; notAnOperand when it is neither.
    Verdict numberOrVar(const std::string& t, Verdict notAnOperand) const {
        // Differs from valueTest() in that the caller chooses the message, so each statement keeps
        // its own wording for an operand that is neither number nor variable.
        if (isConvertibleNumber(t))
            return kOk;
        std::int32_t var = isVar(t);
        if (var < 0)
            return notAnOperand;
        return inRange(var) ? kOk : "Var Range Error!";
    }

    // An operand that is a variable lies in the model's range, one that is a number converts; any
    // other operand is not judged here.
    Verdict operandTest(std::string_view t) const {
        // Signs such as "=" and the " " of an absent token are neither variable nor number, so
        // they pass. This lets the sweep run over all operand positions without knowing the
        // statement.
        std::int32_t var = isVar(t);
        if (var >= 0 && !inRange(var))
            return "Var Range Error!";
        if (var < 0 && isNumber(t) && !numberValue(t))
            return "Error not number or Var!";
        return kOk;
    }

    // The operand test on every token after the statement word ("~" before an operand is a bitwise not).
    Verdict operandSweep(const std::string* tokens[], int n) const {
        for (int k = 0; k < n; ++k) {
            std::string_view t = *tokens[k];
            if (startsWith(t, "~"))
                t.remove_prefix(1);
            // Only the view was shortened; the token itself keeps its "~".
            const Verdict result = operandTest(t);
            if (result != kOk)
                return result;
        }
        return kOk;
    }

    Verdict arcOrCircle(const std::string& t1, int count, bool arc) const;
    Verdict axisTargets(const std::string& t1, const std::string& t2, const std::string& t3,
                        const std::string& t4, int count) const;
    Verdict colonMove(const std::string& t1) const;

  private:
    const std::string& model_;
};

// The whole statement is one token: a word, a first operand that ends at the first colon, then
// further operands parted by colons. An arc needs at least two colons, a circle at least one.
// "ARCP1000:2000:90" gives the operands 1000, 2000 and 90.
Verdict LineCheck::arcOrCircle(const std::string& t1, int count, bool arc) const {
    if (count != 1)
        return "Token Error!";
    std::size_t colon = t1.find(':', 2);
    if (colon == std::string::npos)
        return "Token Error!";
    char s4 = charAt(t1, 4);
    // The fourth character decides where the first operand begins. With 'N' or 'P' it follows
    // directly, at index 4, so "CIRP1000:2000" yields "1000".
    std::size_t start = s4 == 'T' ? 5 : (s4 == 'N' || s4 == 'P') ? 4 : 6;  // 0-based
    std::vector<std::string> operands;
    // A colon that stands before the operand's start gives an empty operand; without the test,
    // colon - start would wrap round to a huge length.
    operands.push_back(colon >= start ? t1.substr(start, colon - start) : std::string());
    std::string rest = t1.substr(colon + 1);
    if (arc) {
        std::size_t second = rest.find(':');
        if (second == std::string::npos)
            return "Token Error!";
        operands.push_back(rest.substr(0, second));
        rest = rest.substr(second + 1);
    }
    // The last operand runs to the end; further colons separate further arguments.
    std::size_t from = 0;
    // Each pass takes the text up to the next colon. What follows the last colon is added after
    // the loop, and is empty when the token ends in a colon.
    for (std::size_t to; (to = rest.find(':', from)) != std::string::npos; from = to + 1) {
        operands.push_back(rest.substr(from, to - from));
    }
    operands.push_back(rest.substr(from));
    for (const std::string& operand : operands) {
        Verdict result = numberOrVar(operand, "Token Error!");
        if (result != kOk)
            return result;
    }
    return kOk;
}

Verdict LineCheck::axisTargets(const std::string& t1, const std::string& t2, const std::string& t3,
                               const std::string& t4, int count) const {
    if (count > 4)
        return "Error!";
    // The first letter is dropped and the rest judged as the target: "X1000" is tested as "1000".
    Verdict result = numberOrVar(t1.substr(1), "Error!");
    if (result != kOk)
        return result;
    for (const std::string* t : {&t2, &t3, &t4}) {
        // Absent tokens and those without a leading axis letter are passed over here; the operand
        // sweep in CheckProg() still sees them.
        if (*t == " " || !isAxisLetter(charAt(*t, 1)))
            continue;
        result = numberOrVar(t->substr(1), "Error!");
        if (result != kOk)
            return result;
    }
    return kOk;
}

std::size_t colonsAfterFirst(const std::string& t1) {
    // The guard is needed because begin() + 1 is not valid on an empty string. "I1:2:3:4" gives 3.
    return t1.empty() ? 0 : static_cast<std::size_t>(std::count(t1.begin() + 1, t1.end(), ':'));
}

// I a:b:c:d as one token; its variable parts must lie in the model's range.
Verdict LineCheck::colonMove(const std::string& t1) const {
    // Exactly three colons guarantee that find() succeeds for the first three parts, so only the
    // fourth runs to the end of the token.
    if (colonsAfterFirst(t1) != 3)
        return "Error with :";
    std::size_t from = 1;
    for (int part = 0; part < 4; ++part) {
        std::size_t to = t1.find(':', from);
        std::string text = t1.substr(from, to == std::string::npos ? std::string::npos : to - from);
        Verdict result = operandTest(text);
        if (result != kOk)
            return result;
        // After the fourth part, to is npos and this wraps to 0, but the loop ends before from is
        // used again.
        from = to + 1;
    }
    return kOk;
}

// The "= value" part of a bit or register assignment.
Verdict assignedValue(const LineCheck& c, const Token& t2, const std::string& t3, int count) {
    if (count != 3)
        return "Error:Token Error!";
    if (t2 != "=")
        return "Error =!";
    return c.valueTest(t3);
}

// The rules in the order they are tried; the first that matches decides.
Verdict checkRules(const LineCheck& c, const TokenLine& line) {
    const Token &t1 = line.t1, &t2 = line.t2, &t3 = line.t3, &t4 = line.t4;
    const int count = line.count;
    // charAt() counts from 1, so s1 is the first character of the word.
    const char s1 = charAt(t1, 1), s2 = charAt(t1, 2), s3 = charAt(t1, 3), s4 = charAt(t1, 4);
    const std::size_t len = t1.size();

    if (s2 == 'O' && (s1 == 'E' || s1 == 'D')) {  // DO, DO1..DO8, EO, EO1..EO8
        // The length is tested before the digit, so "DO10" gives "Error!" while "DO9" gives
        // "Error:Bit Error!".
        if (len != 2 && len != 3)
            return "Error!";
        if (len == 3 && !(s3 >= '1' && s3 <= '8'))
            return "Error:Bit Error!";
        return assignedValue(c, t2, t3, count);
    }
    if (startsWith(t1, "PWM")) {
        if (len != 4)
            return "Error!";
        if (s4 != '1' && s4 != '2')
            return "Error:Bit Error!";
        return assignedValue(c, t2, t3, count);
    }
    if (startsWith(t1, "AO")) {
        if (len != 3)
            return "Error!";
        if (s3 != '1' && s3 != '2')
            return "Error:Bit Error!";
        return c.valueTest(t3);
    }
    if (startsWith(t1, "POL")) {
        if (len != 4)
            return kOk;
        if (!isAxisLetter(s4))
            return "Error:Bit Error!";
        return assignedValue(c, t2, t3, count);
    }
    if ((s1 == 'P' || s1 == 'E') && isAxisLetter(s2)) {  // PX..PU, EX..EU
        if (count != 3)
            return "Error Token!";
        if (t2 != "=")
            return "Error =!";
        return c.valueTest(t3);
    }
    // The four tokens are the word, an operand, a comparison and an operand, as in "IF V1 > 5".
    // Only the whole word matches, so "IF-5" falls through to the end of the rules.
    if (isOneOf(t1, {"WHILE", "IF", "ELSEIF", "LOOPWHILE"}))
        return count == 4 ? kOk : "Error!";
    if (isValueCommand(t1, count)) {
        // The sign is tested before the count, so a value command standing alone is reported as
        // "Missing =".
        if (t2 != "=")
            return "Missing =";
        if (count != 3)
            return "Token Error!";
        return c.valueTest(t3);
    }
    if (isNumberCommand(t1)) {
        if (t2 != "=")
            return "Missing =";
        if (count != 3)
            return "Token Error!";
        // Unlike the value commands above, these take no variable.
        return c.isConvertibleNumber(t3) ? kOk : "Error not number!";
    }
    if (isNoArgCommand(t1))
        return count == 1 ? kOk : "Token Error!";
    if (startsWithAny(t1, {"ZOME", "HOME", "ZHOME", "LHOME", "HLHOME"})) {
        if (count != 2)
            return "Token Error!";
        return isDirection(t2) ? kOk : "Error!";
    }
    if (startsWith(t1, "HPHOME") || startsWith(t1, "LPHOME")) {
        // The count is already 3 for a position written against its direction, as in "+:100",
        // because splitHomePosition() has run on the line before.
        if (count != 3)
            return "Token Error!";
        return isDirection(t2) ? kOk : "Error!";
    }
    if (isOneOf(t1, {"JOGX", "JOGY", "JOGZ", "JOGU"})) {
        if (count != 2)
            return "Token Error!";
        // The axis is part of the word, so only a bare sign is accepted here.
        return t2 == "-" || t2 == "+" ? kOk : "Error!";
    }
    if (startsWith(t1, "ARC"))
        return c.arcOrCircle(t1, count, true);
    if (startsWith(t1, "CIR"))
        return c.arcOrCircle(t1, count, false);
    // Reached only by words that no earlier rule claimed, since it accepts any word with such a
    // first letter.
    if (s1 == 'T' || isAxisLetter(s1))
        return c.axisTargets(t1, t2, t3, t4, count);
    if (t1 == "GOSUB") {
        if (count != 2)
            return "Error GOSUB!";
        return c.isConvertibleNumber(t2) ? kOk : "Error SUB Number!";
    }
    if (t1 == "PRG") {
        if (count != 2)
            return "Error PRG!";
        return c.isConvertibleNumber(t2) ? kOk : "Error PRG Number!";
    }
    if (t1 == "SUB") {
        if (count != 2)
            return "Error SUB!";
        return c.isConvertibleNumber(t2) ? kOk : "Error SUB Number!";
    }
    if (t1 == "ENDSUB")
        return count == 1 ? kOk : "Error ENDSUB!";
    if (t1 == "ELSE")
        return count == 1 ? kOk : "Error!";
    if (isOneOf(t1, {"ENDWHILE", "ENDIF", "END", "REPEAT"}))
        return count == 1 ? kOk : "Error!";
    if (std::int32_t var = isVar(t1); var >= 0) {
        if (!c.inRange(var))
            return "Var Range Error!";
        if (t2 != "=")
            return "= Error!";
        // Three tokens are a plain assignment, "V1 = 5"; five are one with an operator, "V1 = V2 +
        // 3". The tokens after "=" are judged by the sweep.
        return count == 3 || count == 5 ? kOk : "Error!";
    }
    if (isOneOf(t1,
                {"MPG", "MPGS", "MPGMX", "MPGDX", "MPGMY", "MPGDY", "MPGMZ", "MPGDZ", "MPGMU", "MPGDU"})) {
        return count == 3 ? kOk : "= Error!";
    }
    // A flow word joined to its first operand, a negative number: lower-case source gets no space
    // after the word ("if -5 < v1" cleans to "IF-5 < V1"). The line is a flow statement short of its
    // four tokens.
    const bool joinedFlowWord = startsWithAny(t1, {"IF-", "ELSEIF-", "WHILE-", "LOOPWHILE-"});
    // A joined flow word also starts with 'I' when it is "IF-5". With three colons it is still
    // treated as a colon move; otherwise it goes on to the flow word's own message.
    if (s1 == 'I' && !(joinedFlowWord && colonsAfterFirst(t1) != 3))
        return c.colonMove(t1);
    return joinedFlowWord ? "Error!" : "Unknown Error!";
}

// HPHOME and LPHOME lines: the direction in token2, the position without its colon in token3.
void splitHomePosition(TokenTable& tokens, std::size_t row, TokenLine& line) {
    // One or two characters are a direction alone, "+" or "X+", so the position can only be in
    // token3. Anything longer has the position joined to it.
    if (line.t2.size() < 3) {
        if (startsWith(line.t3, ":"))
            tokens.setHomePosition(row, TokenTable::HomePosition::AfterColon);
    } else {
        tokens.setHomePosition(row, TokenTable::HomePosition::AfterDirection);
        // The line was counted with the joined text as one token; the split makes it three. The
        // cut-off flag is passed on unchanged.
        tokens.setCount(row, 3, line.dropped);
    }
    // The setters change the table only, so the line is read again to give the caller the split
    // tokens and the new count.
    tokens.read(row, line);
}

[[noreturn]] void failAt(const TokenTable& tokens, const std::string& message, std::size_t row) {
    // The row is turned into its source line number here, as the two need not agree.
    throw CompileFailure(message, tokens.lineNumber(row));
}

// After the first END only subroutine blocks follow, one at a time.
void checkSubroutineBlocks(const TokenTable& tokens, std::size_t firstEnd) {
    bool inside = false;
    // Starts behind the first END, so SUB and ENDSUB lines before it are not looked at. A second
    // SUB before an ENDSUB fails at the second SUB.
    for (std::size_t i = firstEnd + 1; i < tokens.size(); ++i) {
        const std::string_view word = tokens.word(i);
        if (word == "SUB") {
            if (inside)
                failAt(tokens, "Extra SUB!", i);
            inside = true;
        } else if (word == "ENDSUB") {
            if (!inside)
                failAt(tokens, "Extra ENDSUB!", i);
            inside = false;
        }
    }
}

// Of all pairs of SUB or PRG lines with the same number, the one whose first line comes first is
// reported, at its second line.
void checkNumbersUsedOnce(const TokenTable& tokens) {
    struct Uses {
        std::size_t first;
        // SIZE_MAX means that the number has been used once only.
        std::size_t second = SIZE_MAX;
    };
    std::map<std::pair<std::string, std::int32_t>, Uses> uses;
    TokenLine line;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view word = tokens.word(i);
        if (word != "SUB" && word != "PRG")
            continue;
        tokens.read(i, line);
        // The word is part of the key, so SUB 1 and PRG 1 do not collide. try_emplace leaves an
        // existing entry alone, which keeps the first row; a third use does not replace the
        // second.
        auto [it, fresh] = uses.try_emplace({line.t1, toLong(line.t2)}, Uses{i});
        if (!fresh && it->second.second == SIZE_MAX)
            it->second.second = i;
    }
    const std::pair<const std::pair<std::string, std::int32_t>, Uses>* reported = nullptr;
    for (const auto& entry : uses) {
        if (entry.second.second == SIZE_MAX)
            continue;
        // The map runs in the order of word and number, not of the program, so the earliest first
        // row has to be searched for.
        if (reported == nullptr || entry.second.first < reported->second.first)
            reported = &entry;
    }
    if (reported != nullptr) {
        failAt(tokens, reported->first.first == "SUB" ? "Duplicate SUB!" : "Duplicate PRG!",
               reported->second.second);
    }
}

}  // namespace

// The words in the first list match as prefixes, so longer words beginning with them count too;
// the others must match whole. STOP is a value command only with three tokens; otherwise
// isNoArgCommand() claims it.
bool isValueCommand(const std::string& word, int count) {
    if (startsWithAny(word, {"TP", "DL", "ACC", "LSPD", "HSPD", "DEC", "SSPD", "SYNPOS", "SYNCFG", "SYNTIME",
                             "JOY", "SCV", "DRV"})) {
        return true;
    }
    return isOneOf(word, {"TOC", "DN", "DELAY", "SO"}) || (word == "STOP" && count == 3);
}

bool isNumberCommand(const std::string& word) {
    if (startsWithAny(word, {"LT", "SL", "APAR", "CPAR"}))
        return true;
    // SR0 to SR3: the program threads.
    if (word.size() == 3 && startsWith(word, "SR") && word[2] >= '0' && word[2] <= '3')
        return true;
    // These match as whole words, unlike the prefixes above.
    return isOneOf(word, {"TR", "EDIO", "BDT"});
}

bool isNoArgCommand(const std::string& word) {
    return isOneOf(word,
                   {"WAITX", "WAITY",   "WAITZ",   "WAITU",   "INC",     "ABS",   "BUFON", "BUFOFF", "ISTART",
                    "ABORT", "ABORTX",  "ABORTY",  "ABORTZ",  "ABORTU",  "STOP",  "STOPX", "STOPY",  "STOPZ",
                    "STOPU", "ECLEARX", "ECLEARY", "ECLEARZ", "ECLEARU", "STORE", "TAR",   "RW"}) ||
           startsWith(word, "SYNOFF") || startsWith(word, "SYNON");
}

// Returns "OK" or the message of the first failure. The rule for the statement speaks first, and
// the sweep runs only on a line whose rule has passed.
std::string CheckProg(const TokenLine& line, const std::string& model) {
    LineCheck c(model);
    Verdict result = checkRules(c, line);
    if (result != kOk)
        return result;
    // The fifth token is judged only here: in "V1 = V2 + V3" the rule looks at the first two
    // tokens and the count, and the range of V3 is tested by the sweep.
    const std::string* operands[] = {&line.t2, &line.t3, &line.t4, &line.t5};
    return c.operandSweep(operands, 4);
}

// The table is taken and returned by value, so a caller that moves it in gets the same rows back
// without a copy of the text.
TokenTable Check(TokenTable tokens, const std::string& model, const WindowHooks& window) {
    try {
        const std::size_t rows = tokens.size();
        window.setTaskMax(static_cast<std::int32_t>(rows));
        TokenLine line;
        for (std::size_t i = 0; i < rows; ++i) {
            window.taskItem(static_cast<std::int32_t>(i));
            tokens.read(i, line);
            // Has to come before CheckProg(), whose rule for these words expects the position in
            // token3.
            if (startsWith(line.t1, "HPHOME") || startsWith(line.t1, "LPHOME"))
                splitHomePosition(tokens, i, line);
            const std::string result = CheckProg(line, model);
            // result is a std::string, so this comparison goes by characters and not by address.
            if (result != kOk)
                failAt(tokens, result, i);
        }
        std::size_t firstEnd = 0;
        while (firstEnd < rows && tokens.word(firstEnd) != "END")
            ++firstEnd;
        if (firstEnd == rows)
            throw CompileFailure("Missing END!");
        // Nesting is checked before the numbers, so a program with both faults reports the nesting
        // one.
        checkSubroutineBlocks(tokens, firstEnd);
        checkNumbersUsedOnce(tokens);
    } catch (const CompileFailure&) {
        // CompileFailure is itself a std::exception; without this handler the next one would
        // replace its message and line.
        throw;
    } catch (const std::exception&) {
        throw CompileFailure("General Error!");
    }
    return tokens;
}

}  // namespace compiler
