/*
 * Fixes the settings of the shared thread window in one place, Settings(), and passes them with
 * the link to the base class, adding no behaviour itself.
 */
#include "MultiThread.h"

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.reading = consoleWindows::CountersThenStates{.clearUnknownState = true};
    s.abort = consoleWindows::ThreadAbort::Never;
    s.intervalMs = 1;
    s.failureMessage = "";  // the link's own message says it
    s.firstIndex = "";
    s.closeDelayMs = 100;
    return s;
}
}  // namespace

MultiThread::MultiThread(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::MultiThread(std::move(link), Settings(), parent) {}
