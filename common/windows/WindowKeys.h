// What Escape does in a window. Every window here is a dialog, and a dialog takes Escape as "close
// and discard": a main window ignores it, a child window does what its Close button does.
#pragma once

#include <functional>

class QWidget;

namespace windowKeys {

// Escape does nothing in `window` (a main window: one key must not throw the session away).
void IgnoreEscape(QWidget& window);
// Escape in `window` (or any control inside it that leaves the key unused) runs `close`.
void EscapeRuns(QWidget& window, std::function<void()> close);

}  // namespace windowKeys
