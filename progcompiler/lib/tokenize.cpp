/*
 * Moves the cleaned lines of the shared state into its token table and records the token count of
 * each row. Success shows in tokenOk, which is 1 only after the last row; a failure leaves it 0
 * and sets the compile message instead of throwing.
 */
#include "progcompiler/lib/tokenize.h"

#include <exception>
#include <stdexcept>

namespace compiler {

int splitTokens(std::string_view statement, std::array<std::string_view, kTokens>& tokens, bool& dropped) {
    tokens.fill({});
    dropped = false;
    const char* const end = statement.data() + statement.size();
    const char* from = statement.data();
    // t goes on counting past the array, so the scan can tell trailing spaces from a sixth token:
    // "A B C D E " drops nothing, "A B C D E F" sets dropped.
    std::size_t t = 0;
    for (;;) {
        const char* space = from;
        while (space != end && *space != ' ')
            ++space;
        if (t < kTokens) {
            tokens[t] = std::string_view(from, static_cast<std::size_t>(space - from));
        } else if (space != from) {
            dropped = true;
            break;
        }
        if (space == end)
            break;
        from = space + 1;
        ++t;
    }
    int count = 0;
    for (std::string_view token : tokens)
        count += token.empty() ? 0 : 1;
    return count;
}

void Token(CompilerState& state) {
    state.tokenOk = 0;
    try {
        // cleanedCount is one more than the number of lines: 4 means 3 rows, and 0 or 1 means
        // none.
        const std::size_t rows =
            state.cleanedCount > 1 ? static_cast<std::size_t>(state.cleanedCount - 1) : 0;
        // Checked before the move, so a mismatch leaves the cleaned lines in place and ends in the
        // handler below.
        if (rows != state.cleanedLines.size() || rows != state.cleanedLineNumbers.size())
            throw std::logic_error("cleaned lines and their count differ");
        TokenTable& table = state.tokens;
        table.assign(std::move(state.cleanedLines), std::move(state.cleanedLineNumbers));
        // A moved-from container has no guaranteed content, so both are emptied explicitly.
        state.cleanedLines.clear();
        state.cleanedLineNumbers.clear();
        std::array<std::string_view, kTokens> tokens;
        for (std::size_t i = 0; i < rows; ++i) {
            bool dropped = false;
            const int count = splitTokens(table.statement(i), tokens, dropped);
            table.setCount(i, count, dropped);
            state.taskItem(static_cast<std::int32_t>(i));
        }
        state.tokenOk = 1;
    } catch (const std::exception&) {
        state.compileMsg = "General Error!";
        state.compileDone = false;
    }
}

}  // namespace compiler
