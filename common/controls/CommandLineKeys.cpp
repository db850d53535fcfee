/*
 * Watches a text box's key presses, hands the chosen ones to a handler and swallows them, so the
 * box itself does not act on them.
 */
#include "common/controls/CommandLineKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace commandLineKeys {

namespace {
class Filter : public QObject {
  public:
    // The box is the filter's parent and deletes it, so whatever the handler captures must live as
    // long as the box does.
    Filter(QLineEdit& box, std::function<void(int)> handler, bool recall)
        : QObject(&box), handler_(std::move(handler)), recall_(recall) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || (recall_ && key == Qt::Key_F1)) {
            handler_(key);
            // Returning true ends the event here.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void(int)> handler_;
    bool recall_;
};
}  // namespace

void Install(QLineEdit& box, std::function<void(int key)> handler, bool recall) {
    box.installEventFilter(new Filter(box, std::move(handler), recall));
}

}  // namespace commandLineKeys
