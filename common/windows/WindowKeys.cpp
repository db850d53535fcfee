/*
 * Gives a window its own Escape behaviour through an event filter, which swallows the plain key
 * press and runs a callback if there is one.
 */
#include "WindowKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace windowKeys {

namespace {
// Sits on the window and takes the Escape press that would reach the dialog's own handler.
class EscapeFilter : public QObject {
  public:
    // The window becomes the filter's parent and deletes it, so the installers keep no pointer.
    EscapeFilter(QWidget& window, std::function<void()> close) : QObject(&window), close_(std::move(close)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Escape and other combinations pass on unhandled.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        // Empty when installed by IgnoreEscape.
        if (close_)
            close_();
        return true;
    }

  private:
    std::function<void()> close_;
};
}  // namespace

void IgnoreEscape(QWidget& window) {
    window.installEventFilter(new EscapeFilter(window, {}));
}

void EscapeRuns(QWidget& window, std::function<void()> close) {
    window.installEventFilter(new EscapeFilter(window, std::move(close)));
}

}  // namespace windowKeys
