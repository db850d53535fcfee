/*
 * Carries text between the setup windows' Qt boxes and lists and the plain strings the rest of the
 * program uses.
 */
#include "SetupControls.h"

#include <QComboBox>
#include <QLineEdit>

#include "hvconsole/SetupText.h"
#include "platform/WidgetText.h"

namespace setupControls {

std::string FieldText(const QLineEdit* field) {
    return setupText::RemoveControlChars(platform::fromQString(field->text()));
}

std::string ListText(const QComboBox* list) {
    return list->currentIndex() < 0 ? std::string() : platform::fromQString(list->currentText());
}

bool SelectItem(QComboBox* list, const std::string& text) {
    const int index = list->findText(platform::toQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A missing text gives index -1, and passing that on would clear the current selection.
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

void FillList(QComboBox* list, const std::vector<std::string>& items) {
    for (const auto& item : items)
        list->addItem(platform::toQString(item));
    // Qt selects the first item added to an empty list, so the selection is cleared last.
    list->setCurrentIndex(-1);
}

}  // namespace setupControls
