/*
 * Builds named Qt widgets for the windows and lays a click-reporting area over an existing widget.
 * The makers give each widget its parent, which then owns it, and Named hands back the same
 * pointer with its type kept. ClickArea lives on events instead: it filters those of the widget it
 * covers to keep its size, and turns mouse releases into its signal.
 */
#include "Controls.h"

#include <QEvent>
#include <QMouseEvent>

namespace controls {

namespace {
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

QGroupBox* Frame(QWidget* parent, const char* caption) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setLayout(new QGridLayout);
    return box;
}

QGridLayout* GridOf(QGroupBox* frame) {
    // The cast is unchecked, so the frame must come from Frame, which installs a grid layout.
    return static_cast<QGridLayout*>(frame->layout());
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
    // Inside a dialog a push button is auto-default unless told otherwise, so clearing the default
    // alone would not be enough.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* TextBox(QWidget* parent, const char* name, const char* text) {
    return Named(new QLineEdit(QString::fromLatin1(text), parent), name);
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) {
    return Named(new QLabel(QString::fromLatin1(caption), parent), name);
}

QLabel* Caption(QWidget* parent, const char* caption) {
    return new QLabel(QString::fromLatin1(caption), parent);
}

QComboBox* Combo(QWidget* parent, const char* name, bool editable) {
    auto* c = Named(new QComboBox(parent), name);
    c->setEditable(editable);
    // Otherwise Enter would add the typed text to the list.
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

Lamp* NamedLamp(QWidget* parent, const char* name) {
    return Named(new Lamp(parent), name);
}

}  // namespace controls

ClickArea::ClickArea(QWidget* over, const char* name) : QWidget(over) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    setGeometry(over->rect());
    over->installEventFilter(this);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the area before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

bool ClickArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False passes the event on, so the covered widget still handles its own resize.
    return false;
}
