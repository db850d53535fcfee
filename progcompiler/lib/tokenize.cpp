#include "progcompiler/lib/tokenize.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

namespace compiler {

namespace {

// Fields of a cleaned line: the cleaned number, the source line number, then up to five tokens.
constexpr std::size_t kFields = 7;
const std::string kAbsent = " ";

// dropped is set when the line holds a sixth or later token.
std::array<std::string, kFields> splitFields(const std::string& line, bool& dropped) {
    std::array<std::string, kFields> fields;
    // Each space starts the next field; a field past the last that holds anything is dropped.
    std::size_t f = 0, from = 0;
    dropped = false;
    for (;;) {
        const std::size_t space = line.find(' ', from);
        const std::size_t end = space == std::string::npos ? line.size() : space;
        if (f < kFields) {
            fields[f].assign(line, from, end - from);
        } else if (end > from) {
            dropped = true;
            break;
        }
        if (space == std::string::npos)
            break;
        from = space + 1;
        ++f;
    }
    for (std::string& field : fields) {
        if (field.empty())
            field = kAbsent;
    }
    return fields;
}

}  // namespace

void Token(CompilerState& state) {
    state.tokenOk = 0;
    try {
        const std::size_t rows =
            state.cleanedCount > 1 ? static_cast<std::size_t>(state.cleanedCount - 1) : 0;
        std::vector<std::string>* tokens[] = {&state.token1, &state.token2, &state.token3, &state.token4,
                                              &state.token5};
        state.sourceLineNumbers.assign(rows, 0);
        state.tokenNumber.assign(rows, "0");
        state.tokensDropped.assign(rows, false);
        for (auto* column : tokens)
            column->assign(rows, kAbsent);
        for (std::size_t i = 0; i < rows; ++i) {
            bool dropped = false;
            std::array<std::string, kFields> fields = splitFields(state.cleanedLines.at(i), dropped);
            state.tokensDropped[i] = dropped;
            state.sourceLineNumbers[i] = std::stoi(fields[1]);
            int count = 0;
            for (std::size_t t = 0; t < 5; ++t) {
                if (fields[t + 2] != kAbsent)
                    ++count;
                (*tokens[t])[i] = std::move(fields[t + 2]);
            }
            state.tokenNumber[i] = std::to_string(count);
            state.taskItem(static_cast<std::int32_t>(i));
        }
        state.cleanedLines.clear();
        state.cleanedLines.shrink_to_fit();
        state.tokenOk = 1;
    } catch (const std::exception&) {
        state.compileMsg = "General Error!";
        state.compileDone = false;
    }
}

}  // namespace compiler
