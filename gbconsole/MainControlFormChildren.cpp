// The child windows of the main window: program editor, setup, variables and program threads.
#include "gbconsole/MainControlForm.h"

void MainControlForm::Command8_Click() {}
void MainControlForm::Command11_Click() {}
void MainControlForm::Command2_Click() {}
void MainControlForm::XThread_Click() {}
