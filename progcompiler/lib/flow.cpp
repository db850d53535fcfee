#include "progcompiler/lib/flow.h"

#include "progcompiler/lib/compile.h"
#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

// An open IF chain: the jumps still waiting for their partner.
struct IfFrame {
    std::int32_t nextBranch = kRunsOut;    // IF's or ELSEIF's second JR: waits for ELSE, ELSEIF or ENDIF
    std::int32_t elseJump = kRunsOut;      // ELSE's JO: waits for ENDIF or ELSE
    std::vector<std::int32_t> chainJumps;  // ELSEIF's first JR: waits for ENDIF
};

std::int32_t unexpected(std::string_view blockWord) {
    if (blockWord == "PRG")
        return kUnexpectedPrg;
    if (blockWord == "END")
        return kUnexpectedEnd;
    if (blockWord == "ENDSUB")
        return kUnexpectedEndsub;
    return kUnexpectedSub;
}

// The comparison code of a conditional jump; 0 for no comparison.
int comparisonCode(const std::string& cmp) {
    static const char* const codes[] = {">", "<", "=", ">=", "<=", "!="};
    for (int k = 0; k < 6; ++k) {
        if (cmp == codes[k])
            return k + 1;
    }
    return 0;
}

}  // namespace

std::string flowMessage(std::int32_t end) {
    switch (end) {
        case kMissingEndif:
            return "Missing ENDIF";
        case kMissingEndwhile:
            return "Missing ENDWHILE";
        case kUnexpectedPrg:
            return "Unexpected PRG!";
        case kUnexpectedEnd:
            return "Unexpected END";
        case kUnexpectedEndsub:
            return "Unexpected ENDSUB!";
        case kUnexpectedSub:
            return "Unexpected SUB!";
        default:
            return {};
    }
}

// Blocks of one kind nest among themselves only; a block word (PRG, END, SUB, ENDSUB) may not lie
// inside any block. Backward scans never look at token line 0.
FlowPlan planFlow(const TokenTable& tokens) {
    const std::size_t rows = tokens.size();
    FlowPlan plan;
    plan.partner.assign(rows, kRunsOut);
    plan.chainEnd.assign(rows, kRunsOut);
    std::vector<IfFrame> ifs;
    std::vector<std::int32_t> whiles, repeats;
    std::int32_t lastBlockWord = kRunsOut;  // the nearest block word above

    auto link = [&](std::int32_t from, std::int32_t to) {
        if (from != kRunsOut)
            plan.partner[from] = to;
    };
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string_view word = tokens.word(r);
        const auto i = static_cast<std::int32_t>(r);
        if (isBlockKeyword(word)) {
            for (const IfFrame& f : ifs) {
                link(f.nextBranch, kMissingEndif);
                link(f.elseJump, kMissingEndif);
                for (std::int32_t j : f.chainJumps)
                    plan.chainEnd[j] = kMissingEndif;
            }
            for (std::int32_t w : whiles)
                plan.partner[w] = kMissingEndwhile;
            ifs.clear();
            whiles.clear();
            repeats.clear();
            lastBlockWord = i;
        } else if (word == "IF") {
            ifs.push_back(IfFrame{i, kRunsOut, {}});
        } else if (ifs.empty() && (word == "ELSEIF" || word == "ELSE" || word == "ENDIF")) {
            // A branch or end of an IF that is not open.
            plan.partner[r] = kMissingEndif;
            plan.chainEnd[r] = kMissingEndif;
        } else if (word == "ELSEIF") {
            IfFrame& f = ifs.back();
            link(f.nextBranch, i);
            f.nextBranch = i;
            f.chainJumps.push_back(i);
        } else if (word == "ELSE") {
            IfFrame& f = ifs.back();
            link(f.nextBranch, i);
            link(f.elseJump, i);
            f.nextBranch = kRunsOut;
            f.elseJump = i;
        } else if (word == "ENDIF") {
            link(ifs.back().nextBranch, i);
            link(ifs.back().elseJump, i);
            for (std::int32_t j : ifs.back().chainJumps)
                plan.chainEnd[j] = i;
            ifs.pop_back();
        } else if (word == "WHILE") {
            whiles.push_back(i);
        } else if (word == "ENDWHILE") {
            if (!whiles.empty()) {
                plan.partner[whiles.back()] = i;
                // Looking back, token line 0 is never reached.
                plan.partner[r] = whiles.back() > 0 ? whiles.back() : kRunsOut;
                whiles.pop_back();
            } else {
                plan.partner[r] = kMissingEndwhile;
            }
        } else if (word == "REPEAT") {
            repeats.push_back(i);
        } else if (word == "LOOPWHILE") {
            if (!repeats.empty()) {
                plan.partner[r] = repeats.back() > 0 ? repeats.back() : kRunsOut;
                repeats.pop_back();
            } else {
                // Above the first block word lies the main program, which PRG opens.
                plan.partner[r] = unexpected(lastBlockWord != kRunsOut ? tokens.word(lastBlockWord) : "PRG");
            }
        }
    }
    return plan;
}

namespace {

void failIfBlocked(std::int32_t end) {
    if (end < kRunsOut)
        Generator::fail(flowMessage(end));
}

void emitOperand(Generator& g, const std::string& token) {
    std::optional<std::string> line = operandLine(g.ops, token);
    if (!line)
        Generator::fail("Assignment Error!");
    g.emit(*line);
}

int comparison(const std::string& cmp) {
    int code = comparisonCode(cmp);
    if (code == 0)
        Generator::fail("Assignment Error!");
    return code;
}

// A forward jump; its distance is set when every line has been emitted.
void emitForward(Generator& g, const char* prefix, std::int32_t partner, std::int32_t runOutExtra) {
    failIfBlocked(partner);
    g.pendingJumps.push_back(PendingJump{g.next(), partner, runOutExtra, prefix});
    g.emit(prefix);
}

// The distance of a backward jump at line `from` of token line `row` to the target line; without a
// partner the jump reaches back over every line from token line 1 on.
std::int32_t backward(Generator& g, std::size_t row, std::int32_t from, std::int32_t target,
                      std::int32_t partner) {
    if (partner >= 0)
        return target - from;
    std::int32_t linesAbove = row >= 2 ? g.firstLine[row] - g.firstLine[1] : 0;
    return -2 - linesAbove;
}

}  // namespace

bool compileFlow(Generator& g, const Statement& s) {
    const std::int32_t partner = g.flow.partner[s.row];
    if (s.t1 == "LOOPWHILE") {
        emitOperand(g, s.t2);
        emitOperand(g, s.t4);
        failIfBlocked(partner);
        int code = comparison(s.t3);
        std::int32_t from = g.next();
        std::int32_t target = partner >= 0 ? g.firstLine[partner] : 0;  // the REPEAT's RP0
        g.emit("JU" + std::to_string(code) + "$" + std::to_string(backward(g, s.row, from, target, partner)));
    } else if (s.t1 == "WHILE") {
        emitOperand(g, s.t2);
        emitOperand(g, s.t4);
        g.emit("JW" + std::to_string(comparison(s.t3)) + "$2");
        emitForward(g, "JR", partner, 1);
    } else if (s.t1 == "ENDWHILE") {
        failIfBlocked(partner);
        std::int32_t target = partner >= 0 ? g.firstLine[partner] + 2 : 0;  // the WHILE's JW
        g.emit("JM" + std::to_string(backward(g, s.row, g.next(), target, partner)));
    } else if (s.t1 == "IF") {
        emitOperand(g, s.t2);
        emitOperand(g, s.t4);
        g.emit("JI" + std::to_string(comparison(s.t3)) + "$2");
        emitForward(g, "JR", partner, 0);
    } else if (s.t1 == "ELSEIF") {
        emitForward(g, "JR", g.flow.chainEnd[s.row], 0);
        emitOperand(g, s.t2);
        emitOperand(g, s.t4);
        g.emit("JE" + std::to_string(comparison(s.t3)) + "$2");
        emitForward(g, "JR", partner, 0);
    } else if (s.t1 == "ELSE") {
        emitForward(g, "JO", partner, 0);
    } else if (s.t1 == "ENDIF") {
        failIfBlocked(partner);
        g.emit("EI0");
    } else if (s.t1 == "REPEAT") {
        g.emit("RP0");
    } else {
        return false;
    }
    return true;
}

}  // namespace compiler
