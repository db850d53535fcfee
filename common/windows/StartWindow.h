// Pieces the consoles' start windows share: the head with the mark and the version, the rows of the
// serial settings, and the lists' texts as the serial settings file keeps them.
#pragma once

#include <array>

#include "common/windows/SearchCom.h"
#include "common/core/SerialSettingsFile.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace startWindow {

// The mark beside the software's name over the version label, in the start windows' look.
QHBoxLayout* Head(QLabel* mark, QLabel* software, QLabel* version);

// "COM Port:", "Baud Rate:" and "Device ID:" as captions of the window.
std::array<QLabel*, 3> SerialCaptions(QWidget* parent);
// Each caption beside its list, one row each from the grid's first row.
void AddSerialRows(QGridLayout* grid, const std::array<QLabel*, 3>& captions,
                   const serialSearch::SerialLists& lists);

// The lists' texts (an editable list's edit text) in the file's order: port, baud, address.
serialSettingsFile::SerialSettings ListTexts(const serialSearch::SerialLists& lists);

}  // namespace startWindow
