// The sixteen move rows that the move table window and the basic setup window both show.
#pragma once

#include <array>
#include <cstdint>

#include "hvconsole/MoveTable.h"

class QComboBox;
class QGridLayout;
class QLineEdit;

struct MoveRows {
    std::array<QComboBox*, moveTable::kMoves> MoveType{};
    std::array<QLineEdit*, moveTable::kMoves> Target{};
    std::array<QLineEdit*, moveTable::kMoves> Hspd{};
    std::array<QLineEdit*, moveTable::kMoves> Lspd{};
    std::array<QLineEdit*, moveTable::kMoves> Acc{};

    // Column labels, row labels "0" to "15" and the controls, texts "0", types "NONE".
    void buildRows(QGridLayout* grid);

    moveTable::Table table() const;  // a row without a type counts as NONE
    void showTable(const moveTable::Table& table);
    void showField(int move, int field, std::int32_t value);  // a device reply
    // Every number text must be a number before anything is sent; false after the message.
    bool rowNumbersValid() const;

  private:
    std::array<QLineEdit*, moveTable::kFields - 1> numberFields(int move) const;
};
