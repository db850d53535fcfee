// The token table between the tokenizer, the syntax check and the code generator: per token line its
// statement text, its source line number and its token count. The tokens are cut from the text when a
// line is read, so the table holds each line's characters once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progcompiler/lib/LineStore.h"

namespace compiler {

// A token. Its comparison with a word tests the length before the characters: a long program makes
// millions of them.
class Token : public std::string {
  public:
    using std::string::string;
    using std::string::operator=;
    Token() = default;
    explicit Token(const std::string& text) : std::string(text) {}

    bool operator==(const char* word) const { return std::string_view(*this) == std::string_view(word); }
};

// One token line as the check and the code generator read it.
struct TokenLine {
    Token t1, t2, t3, t4, t5;  // " " where the line has no such token
    int count = 0;             // the tokens present among the five
    bool dropped = false;      // the line had a sixth or later token, which was cut off
};

class TokenTable {
  public:
    // Where the home position of an HPHOME or LPHOME line stands once the check has read it.
    enum class HomePosition : std::uint8_t {
        AsWritten,
        AfterDirection,  // joined to the direction in token2 ("+:100"): token3 takes it, the count is 3
        AfterColon,      // token3 begins with its colon (":100"): token3 without it
    };

    // Takes over the statement texts; every line starts with no tokens counted.
    void assign(LineStore statements, std::vector<std::int32_t> lineNumbers);
    // Sets the token count of a line and whether tokens after the fifth were cut off.
    void setCount(std::size_t row, int count, bool dropped);
    void setHomePosition(std::size_t row, HomePosition where);

    std::size_t size() const { return lineNumbers_.size(); }
    bool empty() const { return lineNumbers_.empty(); }
    std::int32_t lineNumber(std::size_t row) const { return lineNumbers_[row]; }
    std::string_view statement(std::size_t row) const { return statements_[row]; }
    std::size_t statementCharacters() const { return statements_.characters(); }
    // token1 of a line, without reading the others.
    std::string_view word(std::size_t row) const;
    void read(std::size_t row, TokenLine& line) const;

    // Removes every line and gives the memory back.
    void clear();

  private:
    // A line's count in bits 0-2, the cut-off flag in bit 3, its HomePosition in bits 4-5.
    static constexpr std::uint8_t kCount = 0x07, kDropped = 0x08, kHomeShift = 4;

    LineStore statements_;
    std::vector<std::int32_t> lineNumbers_;
    std::vector<std::uint8_t> shapes_;
};

}  // namespace compiler
