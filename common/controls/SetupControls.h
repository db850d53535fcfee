// How the setup windows read and fill their text boxes and drop-down lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/link/SetupLink.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace setupControls {

// The box's text as bytes, without control characters.
std::string FieldText(const QLineEdit* field);
// The selected item's text; empty when nothing is selected.
std::string ListText(const QComboBox* list);
// What SelectItem makes of an empty text: no item like any other text that is none, or "select nothing"
// (where a console keeps an empty selection as an empty line).
enum class EmptyText { IsNoItem, SelectsNothing };
// Selects the item with that text; false (and the list unchanged) when there is none.
bool SelectItem(QComboBox* list, const std::string& text, EmptyText empty = EmptyText::IsNoItem);
// Adds the items; nothing is selected.
void FillList(QComboBox* list, const std::vector<std::string>& items);

// A check box's state as a parameter file holds it: 0 clear, 1 checked, 2 grayed.
int CheckValue(const QCheckBox* box);
// What SetCheckValue makes of a number other than 0, 1 and 2: a clear box, a checked box, or a refusal
// (false, the box unchanged).
enum class OtherValue { Clears, Checks, Refused };
// Sets that state (2 makes the box tri-state); other numbers as `other` says.
bool SetCheckValue(QCheckBox* box, int value, OtherValue other = OtherValue::Clears);

// A text box that goes to the device as a number, by the name the user knows it.
struct NumberField {
    const QLineEdit* field;
    std::string label;
};
// Every box must hold a number; the first that does not gives "Enter a number for <label>!".
bool NumbersValid(const std::vector<NumberField>& fields);

// A list that must have a selection, and the message when it has none.
struct Choice {
    const QComboBox* list;
    const char* message;
};
// Every list must have a selection; the first without one shows its message.
bool AllSelected(const std::vector<Choice>& lists);

// One exchange of a setup window: false when it failed (and has said so); else the device's reply.
using Exchange = std::function<bool(const std::string& command, std::string& reply)>;
// The Store button: asks first, sends "STORE" and shows whether the device acknowledged it, judged as
// a download's STORE is.
void StoreToFlash(const Exchange& exchange);

}  // namespace setupControls
