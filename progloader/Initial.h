// The start window "progloader": never shown; its load reads the job and runs the one working
// window.
#pragma once

#include <QWidget>

#include "modVeltrunic.h"

class Initial : public QWidget {
    Q_OBJECT
  public:
    explicit Initial(QWidget* parent = nullptr);

    // Runs the whole process: read the job, run its window (or write why there is none). False when a
    // result file could not be written (the process ends with status 1).
    bool Form_Load();

    const modVeltrunic::LoaderJob& job() const { return job_; }
    const modVeltrunic::LoaderLink& link() const { return link_; }

  private:
    modVeltrunic::LoaderJob job_;
    modVeltrunic::LoaderLink link_{job_};
};
