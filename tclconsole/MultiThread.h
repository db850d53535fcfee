// The console's program threads window: the shared one with "SASTAT 0", "SPC 0" ... on a 1 ms poll,
// its own exchange (500 ms after "...SR..."), its own port set-up at load, an empty state reply shown
// as "Idle", and the port closed at the end only while the link is usable.
#pragma once

#include <string>

#include "common/windows/MultiThread.h"

class MultiThread : public consoleWindows::MultiThread {
  public:
    // The load runs when the window is first shown.
    explicit MultiThread(commLink::ConsoleLink link, QWidget* parent = nullptr);

    // The window's exchange on `link`: "" while the link is unusable; a silence or an empty reply says
    // so and marks the link unusable ("0").
    static std::string SendReceive(commLink::LinkState& link, const std::string& command);
};
