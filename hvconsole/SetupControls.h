// How the setup windows read and fill their text boxes and drop-down lists.
#pragma once

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace setupControls {

// The box's text as bytes, without control characters.
std::string FieldText(const QLineEdit* field);
// The selected item's text; empty when nothing is selected.
std::string ListText(const QComboBox* list);
// Selects the item with that text; false (and the list unchanged) when there is none.
bool SelectItem(QComboBox* list, const std::string& text);
// Adds the items; nothing is selected.
void FillList(QComboBox* list, const std::vector<std::string>& items);

}  // namespace setupControls
