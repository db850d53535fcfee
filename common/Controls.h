// Making a window's controls: each one named after its role, so code and tests find it by name.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "common/Lamp.h"

namespace controls {

// Buttons never act as a dialog's default button: Enter in a text box must not click one.
QPushButton* Button(QWidget* parent, const char* name, const char* caption);
QLineEdit* TextBox(QWidget* parent, const char* name, const char* text = "");
QLabel* Label(QWidget* parent, const char* name, const char* caption);
QLabel* Caption(QWidget* parent, const char* caption);  // a label no code refers to
QComboBox* Combo(QWidget* parent, const char* name, bool editable);
QCheckBox* Check(QWidget* parent, const char* name, const char* caption);
Lamp* NamedLamp(QWidget* parent, const char* name);
// A captioned frame whose controls sit on a grid; GridOf gives that grid.
QGroupBox* Frame(QWidget* parent, const char* caption);
QGridLayout* GridOf(QGroupBox* frame);

}  // namespace controls

// A caption-less area laid over another control that reports clicks.
class ClickArea : public QWidget {
    Q_OBJECT
  public:
    // Covers `over` (becomes its child) and follows its size.
    ClickArea(QWidget* over, const char* name);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
