// The sixteen stored moves of the move-table mode: the device's "MP" fields and the .dio file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "common/link/ConsoleLink.h"

namespace moveTable {

constexpr int kMoves = 16;
constexpr int kFields = 5;  // type, target, high speed, low speed, acceleration

const std::vector<std::string>& MoveTypeNames();  // "NONE" .. "SSPDM", 23 names

// "MP", the move code as one hexadecimal digit, the field number: move 10, field 1 is "MPA1".
std::string FieldName(int move, int field);

// A move as the window shows it: its type and the four number texts.
struct Move {
    std::int32_t type = 0;  // index into MoveTypeNames
    std::string target = "0";
    std::string hspd = "0";
    std::string lspd = "0";
    std::string acc = "0";
    bool operator==(const Move&) const = default;
};
using Table = std::array<Move, kMoves>;

// The four number texts of a move in field order 1 to 4.
std::array<std::string*, kFields - 1> NumberTexts(Move& move);

// The 80 writes in move and field order, each number text rounded to a whole number (halves to even);
// the texts must be numbers.
std::vector<std::string> WriteCommands(const Table& table);

// The .dio file: five lines per move: type, target, acceleration, high speed, low speed.
std::string FormatFile(const Table& table);
struct ParseResult {
    std::optional<Table> table;
    int badLine = 0;  // counted from 1 in the whole file
};
ParseResult ParseFile(const std::string& bytes);

// The same 80 lines inside another file (the basic setup file), from lines[skip] on.
std::vector<std::string> FormatLines(const Table& table);
ParseResult ParseLines(const std::vector<std::string>& lines, std::size_t skip);

}  // namespace moveTable
