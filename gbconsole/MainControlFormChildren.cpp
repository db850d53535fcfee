// The child windows of the main window: program editor, setup, variables and program threads.
#include "common/link/ReentryScope.h"
#include "gbconsole/MainControlForm.h"
#include "gbconsole/ProgramEditForm.h"
#include "gbconsole/SetupForm.h"
#include "gbconsole/VariableForm.h"
#include "gbconsole/XThreadForm.h"
#include "platform/Ui.h"

// Polling rests while the editor is open; the editor works on the same handle.
void MainControlForm::Command8_Click() {
    PausePolling = true;
    ProgramEditForm editor(ChildLink(), this);
    editor.ComStatus = LinkOpen;
    platform::ShowModal(editor);
    PausePolling = false;
}

// The setup, variables and thread windows are shown while the status tick goes on.
void MainControlForm::Command11_Click() {
    SetupForm setup(ChildLink(), this);
    setup.ComStatus = LinkOpen;
    setup.Form_Load();
    platform::ShowModal(setup);
}

void MainControlForm::Command2_Click() {
    VariableForm variables(Link(), this);
    platform::ShowModal(variables);
}

void MainControlForm::XThread_Click() {
    XThreadForm threads(Link());
    platform::ShowModal(threads);
}
