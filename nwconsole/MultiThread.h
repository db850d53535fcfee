// The program-thread window of the ZRN-NW console: the shared window reading "SPC0", "SPC1", "SASTAT0"
// and "SASTAT1" on each 1 ms tick; Stop stops the thread alone; unloaded 100 ms after Close.
#pragma once

#include "common/windows/MultiThread.h"

class MultiThread : public consoleWindows::MultiThread {
    Q_OBJECT
  public:
    explicit MultiThread(commLink::ConsoleLink link, QWidget* parent = nullptr);
};
