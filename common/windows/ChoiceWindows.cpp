/*
 * Cancel handlers: one clears a flag and leaves the closing to the search's tick, the other closes
 * everything itself at once.
 */
#include "ChoiceWindows.h"

#include <QDialog>

#include "common/windows/ProgramEnd.h"

namespace choiceWindows {

void SearchCancel_Click(SearchFields& search) {
    search.StartSearch = false;
}

void DeviceChoiceCancel_Click(QWidget* mainWindow, QDialog& choiceWindow) {
    if (mainWindow != nullptr)
        mainWindow->close();
    choiceWindow.reject();
    programEnd::EndProgram();
}

}  // namespace choiceWindows
