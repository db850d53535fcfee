/*
 * Closes the window by rejecting it, so its dialog result is Rejected.
 */
#include "ThreadWindow.h"

#include <QDialog>

namespace threadWindow {

void Command1_Click(QDialog& window) {
    window.reject();
}

}  // namespace threadWindow
