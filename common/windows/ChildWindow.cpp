/*
 * Lends the opener's port to a modal child window and takes it back afterwards, with the opener's
 * polling paused meanwhile unless it asks to go on; a separate helper sets a poll timer's pace.
 */
#include "ChildWindow.h"

#include <QDialog>
#include <QTimer>

#include "platform/SerialControl.h"
#include "platform/Ui.h"

namespace childWindow {

void ShowChild(const commLink::ConsoleLink& link, bool& pausePolling,
               const std::function<std::unique_ptr<QDialog>()>& load,
               const std::function<void(const std::string&)>& message, bool keepPolling) {
    try {
        link.ClosePort();
        if (!keepPolling)
            pausePolling = true;
        {
            // The inner block destroys the child before the port is opened again.
            std::unique_ptr<QDialog> child = load();
            platform::ShowModal(*child);
        }
        link.OpenPort();
    } catch (const platform::ControlError& e) {
        // Reported the way ReportLost does, through the opener's own message routine.
        link.link().PortLost();
        // Read before LossShown, so that the loss just being reported does not count as already
        // said.
        const bool first = !link.link().LossReported();
        link.link().LossShown();
        if (first && !platform::MessageOpen())
            message(std::string("Communication Error! ") + e.what());
    }
    if (!keepPolling)
        pausePolling = false;
}

void PaceTimer(QTimer& timer, bool idle, int intervalMs, int idleMs) {
    const int interval = idle ? idleMs : intervalMs;
    // Setting the interval of a running QTimer restarts its wait, so an unchanged value is left
    // alone.
    if (timer.interval() != interval)
        timer.setInterval(interval);
}

}  // namespace childWindow
