// Random programs, balanced or not, compared with a compile that counts every jump distance by
// rescanning the token lines with the documented size of each statement. For statements whose size
// is that rule's, both must give the same lines and the same failures.
#include <gtest/gtest.h>

#include <random>

#include "tests/progcompiler/CompileFixture.h"
#include "tests/progcompiler/LineText.h"

namespace compiler {
namespace {

using testing::linesOf;
using Lines = std::vector<std::string>;

// The statements of the random programs and the lines each compiles to on ZRN-HV.
struct Word {
    // Also the key by which size() and statement() find the entry, so a program's row must equal
    // it exactly.
    const char* text;
    Lines lines;
};

// The number of lines is what a jump over the statement has to count: V1 = V2 + 3 adds 4 to a
// distance, HSPD = 1 adds 1.
const Word kPlain[] = {
    {"HSPD = 1", {"&84$1"}}, {"V1 = 5", {"CV5", "VR1", "AM"}}, {"V1 = V2 + 3", {"CV3", "VR2", "VR1", "OX1"}},
    {"X100", {"&179$100"}},  {"DELAY = 5", {"DD5"}},           {"GOSUB 1", {"GS1"}},
};
const char* const kFlow[] = {"IF V1 = 1",    "ELSEIF V1 < 2", "ELSE",   "ENDIF",
                             "WHILE V1 > 3", "ENDWHILE",      "REPEAT", "LOOPWHILE V1 != 4"};

// Thrown like a compile failure, but the test takes it as a sign to skip the program instead of
// comparing the message.
const std::string kSizeRuleWrong = "size rule wrong";

// Works out the expected result from the token rows alone. Every jump distance comes from a fresh
// scan of the rows, so no stack of open blocks is kept and none can drift from the text.
class Reference {
  public:
    explicit Reference(std::vector<std::string> rows) : rows_(std::move(rows)) {
        for (const std::string& r : rows_)
            words_.push_back(r.substr(0, r.find(' ')));
    }

    // The compiled lines, or the failure message and its token line.
    struct Result {
        // After a failure this still holds the lines of the rows before it; it is the whole
        // program only when message is empty.
        Lines lines;
        std::string message;
        std::size_t row = 0;
    };

    Result compile() {
        Result r;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            try {
                statement(i, r.lines);
            } catch (const std::string& message) {
                r.message = message;
                r.row = i;
                return r;
            }
        }
        return r;
    }

  private:
    static bool isBlock(const std::string& w) {
        return w == "PRG" || w == "END" || w == "SUB" || w == "ENDSUB";
    }

    // The compiled lines of one statement: IF is VR, CV, JI, JR, LOOPWHILE is VR, CV, JU, and
    // ELSEIF puts a JR in front of its VR, CV, JE, JR. The scans weigh the words of their own
    // block kind themselves and come here for the rest.
    int size(std::size_t k) const {
        const std::string& w = words_[k];
        if (w == "IF" || w == "WHILE")
            return 4;
        if (w == "LOOPWHILE")
            return 3;
        if (w == "ELSEIF")
            return 5;
        if (w == "ELSE" || w == "ENDIF" || w == "ENDWHILE" || w == "REPEAT" || w == "GOSUB")
            return 1;
        for (const Word& p : kPlain) {
            if (rows_[k] == p.text)
                return static_cast<int>(p.lines.size());
        }
        ADD_FAILURE() << "no size for " << rows_[k];
        return 0;
    }

    // True when a block of `open` ... `close` is open above token line i, within its program or
    // subroutine.
    bool opened(std::size_t i, const char* open, const char* close) const {
        int depth = 0;
        // The decrement inside the condition lets the unsigned index visit row 0 and stop without
        // wrapping.
        for (std::size_t k = i; k-- > 0;) {
            const std::string& w = words_[k];
            if (isBlock(w))
                return false;
            if (w == close)
                ++depth;
            // depth counts closed blocks whose opening is still to be passed. For IF, IF, ENDIF,
            // ELSE the ENDIF makes it 1, the inner IF takes it back to 0, and the outer IF is the
            // one found open.
            if (w == open && depth-- == 0)
                return true;
        }
        return false;
    }

    // The forward scans of IF (F1), of ELSEIF's first jump (F2) and of ELSE (F3).
    int forwardIf(std::size_t i, int d, char kind) const {
        // d arrives as the distance from the jump's own line to the first line after its
        // statement: 1 when the jump is the last line, 5 for the JR that leads an ELSEIF. An IF
        // over a one-line body gives 1 + 1 + 1 = 3, the line after EI0.
        int depth = 0;
        for (std::size_t k = i + 1; k < rows_.size(); ++k) {
            const std::string& w = words_[k];
            if (w == "IF") {
                d += 4;
                ++depth;
            } else if (w == "ENDIF") {
                d += 1;
                if (depth == 0)
                    return d;
                --depth;
            } else if (w == "ELSE") {
                d += 1;
                // The jump lands on the first line after the JO. Kind 2 leaves a finished branch,
                // so it has to go on to the ENDIF.
                if (depth == 0 && kind != '2')
                    return d;
            } else if (w == "ELSEIF") {
                // The extra 1 steps over the ELSEIF's leading JR, so that a failed condition
                // arrives at the next comparison.
                if (depth == 0 && kind == '1')
                    return d + 1;
                d += 5;
            } else if (isBlock(w)) {
                throw std::string("Missing ENDIF");
            } else {
                d += size(k);
            }
        }
        // Reached when the rows run out with no block word, as in a last SUB without its ENDSUB;
        // the distance then runs to the end and is no failure.
        return d;
    }

    int forwardWhile(std::size_t i) const {
        // Starts at 2 to count the ENDWHILE's single JM in advance: with a one-line body the JR
        // gets 3, the line after the JM.
        int d = 2, depth = 0;
        for (std::size_t k = i + 1; k < rows_.size(); ++k) {
            const std::string& w = words_[k];
            if (w == "WHILE") {
                d += 4;
                ++depth;
            } else if (w == "ENDWHILE") {
                if (depth == 0)
                    return d;
                d += 1;
                --depth;
            } else if (isBlock(w)) {
                throw std::string("Missing ENDWHILE");
            } else {
                d += size(k);
            }
        }
        return d;
    }

    int backwardEndwhile(std::size_t i) const {
        // The start of -2 covers the WHILE's last two lines, so the jump goes back to its JW and
        // not to the operands. With a one-line body the distance is -3.
        int d = -2, depth = 0;
        // Row 0 is left out, and the upper bound ends the loop if the unsigned index wraps.
        for (std::size_t k = i - 1; k >= 1 && k < rows_.size(); --k) {
            const std::string& w = words_[k];
            if (w == "ENDWHILE") {
                d -= 1;
                ++depth;
            } else if (w == "WHILE") {
                if (depth == 0)
                    return d;
                d -= 4;
                --depth;
            } else if (isBlock(w)) {
                throw std::string("Missing ENDWHILE");
            } else {
                d -= size(k);
            }
        }
        return d;
    }

    int backwardLoopwhile(std::size_t i) const {
        // The -2 passes this statement's own VR and CV lines, and the REPEAT found adds one more
        // for its RP0. A one-line body gives -2 - 1 - 1 = -4.
        int d = -2, depth = 0;
        for (std::size_t k = i - 1; k >= 1 && k < rows_.size(); --k) {
            const std::string& w = words_[k];
            if (w == "LOOPWHILE") {
                // Three lines of the inner LOOPWHILE and the RP0 of its REPEAT, which is why the
                // inner REPEAT below subtracts nothing.
                d -= 4;
                ++depth;
            } else if (w == "REPEAT") {
                if (depth == 0)
                    return d - 1;
                --depth;
            } else if (w == "PRG") {
                throw std::string("Unexpected PRG!");
            } else if (w == "END") {
                throw std::string("Unexpected END");
            } else if (w == "ENDSUB") {
                throw std::string("Unexpected ENDSUB!");
            } else if (w == "SUB") {
                throw std::string("Unexpected SUB!");
            } else {
                d -= size(k);
            }
        }
        // An inner LOOPWHILE was counted with the RP0 of a REPEAT that is not there: the rule's
        // sizes are wrong for this program.
        if (depth > 0)
            throw kSizeRuleWrong;
        // The loop stops short of row 0, so a LOOPWHILE in the main program with no REPEAT above
        // it ends here, with the message for the PRG in that row.
        if (words_[0] != "REPEAT")
            throw std::string("Unexpected PRG!");
        return d;
    }

    // "IF V1 = 1": the two operand lines and the comparison code.
    static void comparison(const std::string& row, Lines& out, std::string& code) {
        std::string a, cmp, b;
        std::istringstream(row.substr(row.find(' ') + 1)) >> a >> cmp >> b;
        out.push_back("VR" + a.substr(1));
        out.push_back("CV" + b);
        // The code is the position plus one, so = gives 3 and != gives 6.
        const char* codes[] = {">", "<", "=", ">=", "<=", "!="};
        for (int k = 0; k < 6; ++k) {
            if (cmp == codes[k])
                code = std::to_string(k + 1);
        }
    }

    // Appends one row's lines or throws its failure message. The check for an open block comes
    // first, so the backward scan of ENDWHILE is sure to find its WHILE; LOOPWHILE has no check
    // here because its own scan reports the failure.
    void statement(std::size_t i, Lines& out) const {
        const std::string& w = words_[i];
        const std::string& row = rows_[i];
        std::string code;
        if ((w == "ELSEIF" || w == "ELSE" || w == "ENDIF") && !opened(i, "IF", "ENDIF"))
            throw std::string("Missing ENDIF");
        if (w == "ENDWHILE" && !opened(i, "WHILE", "ENDWHILE"))
            throw std::string("Missing ENDWHILE");
        if (w == "PRG") {
            out.push_back("PS0");
        } else if (w == "END") {
            out.push_back("XX");
        } else if (w == "SUB") {
            out.push_back("SS" + row.substr(4));
        } else if (w == "ENDSUB") {
            out.push_back("SE");
        } else if (w == "IF") {
            comparison(row, out, code);
            // Two lines on is the body, past the JR that leaves it.
            out.push_back("JI" + code + "$2");
            out.push_back("JR" + std::to_string(forwardIf(i, 1, '1')));
        } else if (w == "ELSEIF") {
            // The leading JR ends the branch above by going past the ENDIF; the last JR leaves
            // this branch for the next one. With one-line bodies and no further branch they are 7
            // and 3, and both reach the same line.
            out.push_back("JR" + std::to_string(forwardIf(i, 5, '2')));
            comparison(row, out, code);
            out.push_back("JE" + code + "$2");
            out.push_back("JR" + std::to_string(forwardIf(i, 1, '1')));
        } else if (w == "ELSE") {
            out.push_back("JO" + std::to_string(forwardIf(i, 1, '3')));
        } else if (w == "ENDIF") {
            out.push_back("EI0");
        } else if (w == "WHILE") {
            comparison(row, out, code);
            out.push_back("JW" + code + "$2");
            out.push_back("JR" + std::to_string(forwardWhile(i)));
        } else if (w == "ENDWHILE") {
            out.push_back("JM" + std::to_string(backwardEndwhile(i)));
        } else if (w == "REPEAT") {
            out.push_back("RP0");
        } else if (w == "LOOPWHILE") {
            comparison(row, out, code);
            out.push_back("JU" + code + "$" + std::to_string(backwardLoopwhile(i)));
        } else {
            for (const Word& p : kPlain) {
                if (row == p.text)
                    out.insert(out.end(), p.lines.begin(), p.lines.end());
            }
        }
    }

    std::vector<std::string> rows_;
    std::vector<std::string> words_;
};

// Flow words are drawn with no regard to nesting, which is what produces the failing programs.
std::vector<std::string> randomBody(std::mt19937& rng, int length) {
    std::vector<std::string> rows;
    for (int k = 0; k < length; ++k) {
        if (rng() % 2 == 0) {
            rows.push_back(kFlow[rng() % std::size(kFlow)]);
        } else {
            rows.push_back(kPlain[rng() % std::size(kPlain)].text);
        }
    }
    return rows;
}

// Properly nested blocks of plain statements.
void balancedBody(std::mt19937& rng, int depth, std::vector<std::string>& rows) {
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < count; ++k) {
        // From depth 4 on only plain statements are drawn, which bounds the recursion.
        switch (depth < 4 ? rng() % 5 : 0) {
            case 0:
            case 1:
                rows.push_back(kPlain[rng() % std::size(kPlain)].text);
                break;
            case 2:
                rows.push_back("IF V1 = 1");
                balancedBody(rng, depth + 1, rows);
                for (unsigned n = rng() % 3; n > 0; --n) {
                    rows.push_back("ELSEIF V1 < 2");
                    balancedBody(rng, depth + 1, rows);
                }
                if (rng() % 2 == 0) {
                    rows.push_back("ELSE");
                    balancedBody(rng, depth + 1, rows);
                }
                rows.push_back("ENDIF");
                break;
            case 3:
                rows.push_back("WHILE V1 > 3");
                balancedBody(rng, depth + 1, rows);
                rows.push_back("ENDWHILE");
                break;
            default:
                rows.push_back("REPEAT");
                balancedBody(rng, depth + 1, rows);
                rows.push_back("LOOPWHILE V1 != 4");
        }
    }
}

// length applies to the unbalanced half only; a balanced body chooses its own size and has at
// least one row, even for length 0.
std::vector<std::string> body(std::mt19937& rng, int length) {
    if (rng() % 2 == 0)
        return randomBody(rng, length);
    std::vector<std::string> rows;
    balancedBody(rng, 0, rows);
    return rows;
}

std::vector<std::string> randomProgram(std::mt19937& rng) {
    std::vector<std::string> rows = {"PRG 0"};
    for (const std::string& r : body(rng, 1 + static_cast<int>(rng() % 24)))
        rows.push_back(r);
    rows.push_back("END");
    const int subs = static_cast<int>(rng() % 3);
    for (int n = 1; n <= subs; ++n) {
        rows.push_back("SUB " + std::to_string(n));
        for (const std::string& r : body(rng, static_cast<int>(rng() % 12)))
            rows.push_back(r);
        // Only the last subroutine may lack its ENDSUB, which lets a forward scan run off the end
        // of the rows.
        if (n < subs || rng() % 2 == 0)
            rows.push_back("ENDSUB");
    }
    return rows;
}

TEST(FlowReference, RandomProgramsCompileAsTheScansCount) {
    // The fixed seed, used through plain remainders and not library distributions, repeats the
    // same programs on every run.
    std::mt19937 rng(20261219);
    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> rows = randomProgram(rng);
        std::string source;
        for (const std::string& r : rows)
            source += r + "\r\n";
        testing::Compiled s = testing::compileText(source, "ZRN-HV");
        ASSERT_TRUE(s.checked()) << s.message << "\n" << source;
        Reference::Result expected = Reference(rows).compile();
        if (expected.message == kSizeRuleWrong)
            continue;
        if (expected.message.empty()) {
            ++compiled;
            ASSERT_TRUE(s.ok()) << s.message << "\n" << source;
            ASSERT_EQ(linesOf(s.program.lines), expected.lines) << source;
        } else {
            ASSERT_FALSE(s.ok()) << source;
            ASSERT_EQ(s.message, expected.message) << source;
            // The reference counts rows from 0 and the compiler counts token lines from 1.
            ASSERT_EQ(s.line, static_cast<std::int32_t>(expected.row + 1)) << source;
        }
    }
    EXPECT_GT(compiled, 1000);  // enough of the programs get through to their jumps
}

}  // namespace
}  // namespace compiler
