/*
 * Converts the move table between its three forms: the struct, the controller's MP commands and
 * the lines of a file. WriteCommands and FormatLines go out from a table, while ParseLines builds
 * one and hands it over only when every move was read. NumberTexts gives them the number fields in
 * command order, and kFileOrder rearranges these for the file. FormatFile and ParseFile add the
 * splitting and joining of lines.
 */
#include "MoveTable.h"

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/TextFile.h"

namespace moveTable {

namespace {

// A move's fields 1 to 4 in the order of its file lines 2 to 5.
constexpr int kFileOrder[kFields - 1] = {1, 4, 2, 3};

// A non-negative type gets a blank where the minus sign would stand, and a blank always follows: 3
// becomes " 3 ".
std::string typeLine(std::int32_t type) {
    return (type >= 0 ? " " : "") + std::to_string(type) + " ";
}

}  // namespace

// The position in this list is the type number sent and saved, so inserting or reordering names
// would change the meaning of existing tables.
const std::vector<std::string>& MoveTypeNames() {
    static const std::vector<std::string> names{
        "NONE",  "STOP",   "ABS",     "INC+",    "INC-",   "JOG+", "JOG-",   "HOME+",
        "HOME-", "ENABLE", "DISABLE", "ZHOME+",  "ZHOME-", "SSPD", "SCV_ON", "SCV_OFF",
        "SL_ON", "SL_OFF", "SET_POS", "SET_ENC", "Z+",     "Z-",   "SSPDM"};
    return names;
}

// Move 10, field 2 gives "MPA2"; the move must be 0 to 15 and the field a single digit.
std::string FieldName(int move, int field) {
    return std::string("MP") + "0123456789ABCDEF"[move] + static_cast<char>('0' + field);
}

std::array<std::string*, kFields - 1> NumberTexts(Move& move) {
    return {&move.target, &move.hspd, &move.lspd, &move.acc};
}

std::vector<std::string> WriteCommands(const Table& table) {
    std::vector<std::string> commands;
    for (int m = 0; m < kMoves; ++m) {
        Move move = table[m];
        std::vector<std::int32_t> values{move.type};
        for (const auto* text : NumberTexts(move))
            values.push_back(numbers::replyInt32(*text).value_or(0));
        for (int f = 0; f < kFields; ++f)
            commands.push_back(FieldName(m, f) + "=" + std::to_string(values[f]));
    }
    return commands;
}

std::vector<std::string> FormatLines(const Table& table) {
    std::vector<std::string> lines;
    for (Move move : table) {
        lines.push_back(typeLine(move.type));
        const auto texts = NumberTexts(move);
        // Each move writes its target, acceleration, high speed and low speed, in that order,
        // after the type.
        for (int f : kFileOrder)
            lines.push_back(*texts[f - 1]);
    }
    return lines;
}

std::string FormatFile(const Table& table) {
    return platform::joinLinesCRLF(FormatLines(table));
}

ParseResult ParseLines(const std::vector<std::string>& lines, std::size_t skip) {
    const auto typeCount = static_cast<std::int32_t>(MoveTypeNames().size());
    Table table;
    std::size_t index = skip;
    auto next = [&]() -> std::optional<std::int32_t> {
        if (index >= lines.size()) {
            ++index;
            return std::nullopt;
        }
        return numbers::replyInt32(lines[index++]);  // a control character makes it no number
    };
    // The index already stands one past the line just read, which makes it that line's number
    // counted from 1, skipped lines included.
    auto bad = [&index] { return ParseResult{std::nullopt, static_cast<int>(index)}; };
    for (auto& move : table) {
        const auto type = next();
        if (!type || *type < 0 || *type >= typeCount)
            return bad();
        move.type = *type;
        const auto texts = NumberTexts(move);
        for (int f : kFileOrder) {
            const auto value = next();
            if (!value)
                return bad();
            *texts[f - 1] = std::to_string(*value);
        }
    }
    // Lines after the last move are ignored, and 0 means that no line failed.
    return {table, 0};
}

ParseResult ParseFile(const std::string& bytes) {
    return ParseLines(platform::splitLinesAnyEnd(bytes), 0);
}

}  // namespace moveTable
