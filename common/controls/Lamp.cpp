/*
 * Draws a round lamp from a lit flag and schedules a repaint only when that flag changes.
 */
#include "Lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget* parent, QColor litColor) : QWidget(parent), litColor_(litColor) {
    setFixedSize(sizeHint());
}

void Lamp::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(lit_ ? QBrush(litColor_) : QBrush(Qt::NoBrush));
    // The inset keeps the outline inside the widget: 16 by 16 becomes 13 by 13 at (1, 1).
    p.drawEllipse(rect().adjusted(1, 1, -2, -2));
}
