// Making a window's controls: each one named after its role, so code and tests find it by name.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <optional>
#include <string>

#include "common/controls/Lamp.h"

namespace controls {

// Buttons never act as a dialog's default button: Enter in a text box must not click one.
QPushButton* Button(QWidget* parent, const char* name, const char* caption);
QLineEdit* TextBox(QWidget* parent, const char* name, const char* text = "");
// A read-only text box that shows what the device reports.
QLineEdit* Display(QWidget* parent, const char* name, const char* text = "");
QLabel* Label(QWidget* parent, const char* name, const char* caption);
QLabel* Caption(QWidget* parent, const char* caption);  // a label no code refers to
QComboBox* Combo(QWidget* parent, const char* name, bool editable);
QCheckBox* Check(QWidget* parent, const char* name, const char* caption);
QRadioButton* Option(QWidget* parent, const char* name, const char* caption);
Lamp* NamedLamp(QWidget* parent, const char* name, QColor litColor = Lamp::kGreen);
// A lamp with its caption on the right, as one row.
QWidget* LampRow(Lamp* lamp, const char* caption);

// A captioned frame whose controls sit on a grid (GridOf gives it), or on `layout` when given.
// A frame made without parent takes its controls into its own tab order; placed on the window, that
// order joins the window's at the end. `margins`, when given, replace the style's margins round the controls.
QGroupBox* Frame(QWidget* parent, const char* caption, QLayout* layout = nullptr,
                 std::optional<QMargins> margins = std::nullopt);
QGridLayout* GridOf(QGroupBox* frame);
// Puts the caption, the control and, when given, the unit on a row of the grid.
void Row(QGridLayout* grid, int row, const char* caption, QWidget* control, const char* unit = nullptr);

// Shows bytes (Windows-1252) in a box or a label.
void SetText(QLineEdit* box, const std::string& text);
void SetText(QLabel* label, const std::string& text);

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
