/*
 * Builds Qt controls with their names and parents set, refreshes texts without needless repaints,
 * and lays a clickable area over another control. Labels and rows made here without a parent are
 * adopted by the layout or frame they are put into. ClickArea listens to its parent's resize
 * events so that it keeps covering it.
 */
#include "Controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "platform/WidgetText.h"

namespace controls {

namespace {
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

QGroupBox* Frame(QWidget* parent, const char* caption, QLayout* layout, std::optional<QMargins> margins) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    // The group box takes ownership of the layout, so a given one must not already belong to
    // another widget.
    box->setLayout(layout ? layout : new QGridLayout);
    if (margins)
        box->layout()->setContentsMargins(*margins);
    return box;
}

QGridLayout* GridOf(QGroupBox* frame) {
    auto* grid = qobject_cast<QGridLayout*>(frame->layout());
    // The frame must have been made with a grid layout; Q_ASSERT checks this in debug builds only.
    Q_ASSERT(grid);
    return grid;
}

void Row(QGridLayout* grid, int row, const char* caption, QWidget* control, const char* unit) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
    grid->addWidget(control, row, 1);
    if (unit)
        grid->addWidget(new QLabel(QString::fromLatin1(unit)), row, 2);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
    // A push button inside a QDialog starts out as auto-default, so this has to be switched off
    // explicitly.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* TextBox(QWidget* parent, const char* name, const char* text) {
    return Named(new QLineEdit(QString::fromLatin1(text), parent), name);
}

QLineEdit* Display(QWidget* parent, const char* name, const char* text) {
    QLineEdit* box = TextBox(parent, name, text);
    box->setReadOnly(true);
    return box;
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
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

QRadioButton* Option(QWidget* parent, const char* name, const char* caption) {
    return Named(new QRadioButton(QString::fromLatin1(caption), parent), name);
}

Lamp* NamedLamp(QWidget* parent, const char* name, QColor litColor) {
    return Named(new Lamp(parent, litColor), name);
}

QWidget* LampRow(Lamp* lamp, const char* caption) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(lamp);
    // The stretch of 1 gives the caption all the spare width and keeps the lamp at the left edge.
    line->addWidget(new QLabel(QString::fromLatin1(caption)), 1);
    return row;
}

namespace {
// The control's text against the bytes it would be given, compared as Latin-1 with no copy made.
bool Same(const QString& shown, const std::string& text) {
    // The explicit size lets texts with zero bytes compare in full. The euro sign, byte 0x80 in
    // Windows-1252, does not equal a shown U+20AC here, so such a text is set again, not skipped.
    return shown == QLatin1String(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

// A box that already shows the text, its cursor at the end and nothing to undo, is left as it is: setting
// it again changes nothing but repaints it, and a poll sets most boxes to the same text every tick.
void SetText(QLineEdit* box, const std::string& text) {
    const QString shown = box->text();
    // setText also moves the cursor to the end, drops the selection and the undo history and
    // resets the modified flag. Skipping it is right only when none of these would change.
    if (Same(shown, text) && box->cursorPosition() == shown.size() && !box->hasSelectedText() &&
        !box->isModified() && !box->isUndoAvailable() && !box->isRedoAvailable())
        return;
    box->setText(platform::toQString(text));
}

// A label keeps a text it already shows (setText would compare it too, after a copy).
void SetText(QLabel* label, const std::string& text) {
    if (!Same(label->text(), text))
        label->setText(platform::toQString(text));
}

}  // namespace controls

ClickArea::ClickArea(QWidget* over, const char* name) : QWidget(over) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    // A child's geometry is in its parent's coordinates, so the parent's own rect covers it
    // exactly.
    setGeometry(over->rect());
    // A child gets no event of its own when its parent is resized, hence the filter on the parent.
    over->installEventFilter(this);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the area cancels the click, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

bool ClickArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False lets the watched control handle the event as usual.
    return false;
}
