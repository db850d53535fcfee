// A status lamp: a small round shape, lit by a solid fill and dark with no fill.
#pragma once

#include <QColor>
#include <QWidget>

class Lamp : public QWidget {
    Q_OBJECT
  public:
    static inline const QColor kGreen{0, 200, 0};  // a lamp's colour unless it is given one

    explicit Lamp(QWidget* parent = nullptr, QColor litColor = kGreen);

    bool isLit() const { return lit_; }
    void setLit(bool lit);

    QSize sizeHint() const override { return {16, 16}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool lit_ = false;
    QColor litColor_;
};
