/*
 * Moves text and check states between Qt widgets and the strings and numbers the setup windows
 * use, and checks input before it is sent. The functions keep no state between calls. NumbersValid
 * and AllSelected stop at the first failure and show its message themselves, so their caller has
 * only to return on false.
 */
#include "SetupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/Ui.h"
#include "platform/WidgetText.h"

namespace setupControls {

std::string FieldText(const QLineEdit* field) {
    return commandText::RemoveControlCharacters(platform::fromQString(field->text()));
}

// An editable list can show typed text with no item selected; that text is not returned.
std::string ListText(const QComboBox* list) {
    return list->currentIndex() < 0 ? std::string() : platform::fromQString(list->currentText());
}

bool SelectItem(QComboBox* list, const std::string& text, EmptyText empty) {
    if (text.empty() && empty == EmptyText::SelectsNothing) {
        list->setCurrentIndex(-1);
        return true;
    }
    // Case counts, so "on" does not select "On". Among equal items the first is taken.
    const int index = list->findText(platform::toQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

void FillList(QComboBox* list, const std::vector<std::string>& items) {
    for (const auto& item : items)
        list->addItem(platform::toQString(item));
    // Qt selects the first item added to an empty list, so the selection is cleared after the
    // loop.
    list->setCurrentIndex(-1);
}

// Qt numbers the partial state 1 and the checked state 2, the reverse of the file's values, so the
// state cannot simply be cast.
int CheckValue(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

// For 7, Clears passes all branches and leaves the state unchecked, Checks gives checked, and
// Refused returns before the box is touched.
bool SetCheckValue(QCheckBox* box, int value, OtherValue other) {
    Qt::CheckState state = Qt::Unchecked;
    if (value == 1)
        state = Qt::Checked;
    else if (value == 2)
        state = Qt::PartiallyChecked;  // Qt makes the box tri-state
    else if (value != 0 && other == OtherValue::Checks)
        state = Qt::Checked;
    else if (value != 0 && other == OtherValue::Refused)
        return false;
    box->setCheckState(state);
    return true;
}

bool NumbersValid(const std::vector<NumberField>& fields) {
    for (const auto& f : fields) {
        if (!numbers::replyInt32(FieldText(f.field))) {
            platform::MsgBox("Enter a number for " + f.label + "!");
            return false;
        }
    }
    return true;
}

bool AllSelected(const std::vector<Choice>& lists) {
    for (const auto& c : lists) {
        if (c.list->currentIndex() < 0) {
            platform::MsgBox(c.message);
            return false;
        }
    }
    return true;
}

void StoreToFlash(const Exchange& exchange) {
    if (!platform::AskYesNo("Are you sure you want to save parameters to flash?", "Store to Flash"))
        return;
    std::string reply;
    if (!exchange("STORE", reply))
        return;
    platform::MsgBox(setupLink::OkReply(reply) ? "Store to Flash done!" : "Error setting flash!");
}

}  // namespace setupControls
