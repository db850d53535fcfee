/*
 * Keeps each statement's text once and cuts its tokens out on demand, with one shape byte per row
 * for what the check and the tokenizer add to the text. assign() fills three containers that share
 * the row index, setCount() and setHomePosition() each change their own bits of the shape, and
 * read() combines text and shape into a TokenLine.
 */
#include "progcompiler/lib/TokenTable.h"

#include <stdexcept>

#include "progcompiler/lib/token.h"

namespace compiler {

namespace {

const std::string kAbsent = " ";

}  // namespace

void TokenTable::assign(LineStore statements, std::vector<std::int32_t> lineNumbers) {
    if (statements.size() != lineNumbers.size())
        throw std::logic_error("a line number for each statement");
    statements_ = std::move(statements);
    lineNumbers_ = std::move(lineNumbers);
    shapes_.assign(lineNumbers_.size(), 0);
}

void TokenTable::setCount(std::size_t row, int count, bool dropped) {
    // Clears the count and the cut-off flag but keeps the home position, so the two setters may
    // run in either order. A count of 3 with dropped tokens is stored as 0x0B.
    const auto home = static_cast<std::uint8_t>(shapes_.at(row) & ~(kCount | kDropped));
    shapes_[row] = static_cast<std::uint8_t>(home | (count & kCount) | (dropped ? kDropped : 0));
}

void TokenTable::setHomePosition(std::size_t row, HomePosition where) {
    const auto counted = static_cast<std::uint8_t>(shapes_.at(row) & (kCount | kDropped));
    shapes_[row] = static_cast<std::uint8_t>(counted | (static_cast<std::uint8_t>(where) << kHomeShift));
}

// The view points into the statement buffer, so it holds only until the table changes.
std::string_view TokenTable::word(std::size_t row) const {
    const std::string_view text = statements_[row];
    const std::string_view first = text.substr(0, text.find(' '));
    return first.empty() ? std::string_view(kAbsent) : first;
}

void TokenTable::read(std::size_t row, TokenLine& line) const {
    std::array<std::string_view, kTokens> tokens;
    bool dropped = false;
    // The flag set by this call is not used further; line.dropped comes from the shape byte.
    splitTokens(statements_[row], tokens, dropped);
    std::string* fields[kTokens] = {&line.t1, &line.t2, &line.t3, &line.t4, &line.t5};
    for (std::size_t t = 0; t < kTokens; ++t) {
        const std::string_view token = tokens[t].empty() ? std::string_view(kAbsent) : tokens[t];
        fields[t]->clear();
        fields[t]->append(token);
    }
    const std::uint8_t shape = shapes_[row];
    line.count = shape & kCount;
    line.dropped = (shape & kDropped) != 0;
    switch (static_cast<HomePosition>(shape >> kHomeShift)) {
        case HomePosition::AfterDirection:
            // token3 is taken before token2 is cut to its sign: "+:100" becomes "+" and "100". A
            // token2 shorter than two characters would make substr throw.
            line.t3 = line.t2.substr(2);
            line.t2.resize(1);
            break;
        case HomePosition::AfterColon:
            line.t3.erase(0, 1);
            break;
        case HomePosition::AsWritten:
            break;
    }
}

void TokenTable::clear() {
    statements_.clear();
    std::vector<std::int32_t>().swap(lineNumbers_);
    std::vector<std::uint8_t>().swap(shapes_);
}

}  // namespace compiler
