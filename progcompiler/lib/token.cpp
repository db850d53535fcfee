/*
 * Turns cleaned lines into a token table by counting the tokens of each statement. Token moves the
 * lines into the table, then has splitTokens cut each row and stores just the count and the
 * dropped mark, not the pieces.
 */
#include "progcompiler/lib/token.h"

#include <exception>
#include <stdexcept>

#include "progcompiler/lib/CompileFailure.h"

namespace compiler {

// The views point into statement and are valid only while its text lives. "A  B" gives "A", "" and
// "B", count 2.
int splitTokens(std::string_view statement, std::array<std::string_view, kTokens>& tokens, bool& dropped) {
    tokens.fill({});
    dropped = false;
    const char* const end = statement.data() + statement.size();
    const char* from = statement.data();
    std::size_t t = 0;
    for (;;) {
        const char* space = from;
        while (space != end && *space != ' ')
            ++space;
        if (t < kTokens) {
            // Past the fifth token only non-empty text sets dropped, so trailing spaces do no
            // harm.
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

TokenTable Token(CleanedProgram cleaned, const WindowHooks& window) {
    TokenTable table;
    try {
        table.assign(std::move(cleaned.lines), std::move(cleaned.lineNumbers));
        std::array<std::string_view, kTokens> tokens;
        for (std::size_t i = 0; i < table.size(); ++i) {
            bool dropped = false;
            const int count = splitTokens(table.statement(i), tokens, dropped);
            table.setCount(i, count, dropped);
            window.taskItem(static_cast<std::int32_t>(i));
        }
    } catch (const std::exception&) {
        // Any standard exception, bad_alloc included, leaves as this one failure.
        throw CompileFailure("General Error!");
    }
    return table;
}

}  // namespace compiler
