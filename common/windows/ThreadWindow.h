// The program-threads windows' Close button, shared by the consoles.
#pragma once

class QDialog;

namespace threadWindow {

// Unloads the window and does nothing else; what the window does when it unloads is its own.
void Command1_Click(QDialog& window);

}  // namespace threadWindow
