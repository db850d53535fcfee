// The program-thread window: run, pause, continue and stop threads 0 and 1, with each one's program
// counter and state.
#pragma once

#include "common/windows/MultiThread.h"

class XThreadForm : public consoleWindows::MultiThread {
  public:
    explicit XThreadForm(commLink::ConsoleLink link, QWidget* parent = nullptr);  // runs the load

    QLineEdit*& ProgIndex0 = ProgIndex[0];
    QLineEdit*& ProgIndex1 = ProgIndex[1];
    QLineEdit*& ProgStatus0 = ProgStatus[0];
    QLineEdit*& ProgStatus1 = ProgStatus[1];
};
