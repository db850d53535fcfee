// How a main window hands its link to a modal child window and takes it back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/link/ConsoleLink.h"

class QDialog;
class QTimer;

namespace childWindow {

// Pauses polling (unless keepPolling: some consoles poll on behind some children), closes the serial
// port, creates the child with `load` (whose load takes the port for itself) and shows it modally, then
// reopens the port and resumes polling. However the child closes, the port comes back; a port that
// cannot be taken back is closed (PortLost) and reported through `message` as "Communication Error! "
// and the control's description, once per lost link.
void ShowChild(const commLink::ConsoleLink& link, bool& pausePolling,
               const std::function<std::unique_ptr<QDialog>()>& load,
               const std::function<void(const std::string&)>& message, bool keepPolling = false);

// A poll timer's pace: `idleMs` while `idle` (nothing to poll: the link lost, or the port lent to a
// child window), else `intervalMs`. The one timer of the window, never a second.
void PaceTimer(QTimer& timer, bool idle, int intervalMs, int idleMs);

}  // namespace childWindow
