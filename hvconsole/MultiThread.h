// The console's thread window: "SASTAT0", "SPC0" ... on a 1 ms poll; a failed exchange adds
// "Communication Error!".
#pragma once

#include "common/windows/MultiThread.h"

class MultiThread : public consoleWindows::MultiThread {
  public:
    explicit MultiThread(commLink::ConsoleLink link, QWidget* parent = nullptr)
        : consoleWindows::MultiThread(std::move(link), {}, parent) {}
};
