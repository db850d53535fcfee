// The start window "progloader": never shown; its load reads the job and runs the one working
// window.
#pragma once

#include <QWidget>

class Initial : public QWidget {
    Q_OBJECT
  public:
    explicit Initial(QWidget* parent = nullptr);

    // Runs the whole process: read the job, run its window (or write why there is none).
    void Form_Load();
};
