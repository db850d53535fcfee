// The move table window: the sixteen stored moves, read on load, written back, stored in flash and
// kept in .dio files.
#pragma once

#include <QDialog>
#include <array>

#include "hvconsole/MoveTable.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class DIO : public QDialog {
    Q_OBJECT

  public:
    explicit DIO(QWidget* parent = nullptr);

    std::array<QComboBox*, moveTable::kMoves> MoveType{};
    std::array<QLineEdit*, moveTable::kMoves> Target{};
    std::array<QLineEdit*, moveTable::kMoves> Hspd{};
    std::array<QLineEdit*, moveTable::kMoves> Lspd{};
    std::array<QLineEdit*, moveTable::kMoves> Acc{};
    QPushButton *Download, *Upload, *SetSN, *OpenParameters, *SaveParameters, *Command1;

    void Download_Click();
    void Upload_Click();
    void SetSN_Click();
    void OpenParameters_Click();
    void SaveParameters_Click();
    void Command1_Click();

    // However the window is closed, the port is released.
    void done(int result) override;

  private:
    void Form_Load();
    void upload();
    // The move's number fields in field order 1 to 4.
    std::array<QLineEdit*, moveTable::kFields - 1> numberFields(int move) const;
    moveTable::Table table() const;
    void showTable(const moveTable::Table& table);

    bool QuietUpload = false;
};
