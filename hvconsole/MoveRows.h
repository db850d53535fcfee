// The sixteen move rows that the move table window and the basic setup window both show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "hvconsole/MoveTable.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;
namespace setting {
class Controls;
enum class Origin;
struct Query;
}  // namespace setting

struct MoveRows {
    std::array<QComboBox*, moveTable::kMoves> MoveType{};
    std::array<QLineEdit*, moveTable::kMoves> Target{};
    std::array<QLineEdit*, moveTable::kMoves> Hspd{};
    std::array<QLineEdit*, moveTable::kMoves> Lspd{};
    std::array<QLineEdit*, moveTable::kMoves> Acc{};

    // Column labels, row labels "0" to "15" and the controls, each a setting of the window's
    // `settings`, not read until a reply, the user or a file sets it.
    void buildRows(QGridLayout* grid, setting::Controls& settings);

    // Taken once every field is known (rowControls checked); a row without a type counts as NONE.
    moveTable::Table table() const;
    void showTable(const moveTable::Table& table, setting::Origin origin);
    // The 80 queries in move and field order, each filling its field: a whole number (a type in the
    // list) is read, anything else leaves the field not read.
    std::vector<setting::Query> rowQueries();
    std::vector<const QWidget*> rowControls() const;
    // Every number text must be a number before anything is sent; false after the message.
    bool rowNumbersValid() const;

  private:
    bool showField(int move, int field, std::optional<std::int32_t> value);
    std::array<QLineEdit*, moveTable::kFields - 1> numberFields(int move) const;
    setting::Controls* rowSettings_ = nullptr;
};
