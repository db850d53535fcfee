#include "MultiThread.h"

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.blankBeforeThread = false;
    s.intervalMs = 1;
    s.failureMessage = "";  // the link's own message says it
    s.countersFirst = true;
    s.stopAborts = false;
    s.clearUnknownState = true;
    s.firstIndex = "";
    s.closeDelayMs = 100;
    return s;
}
}  // namespace

MultiThread::MultiThread(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::MultiThread(std::move(link), Settings(), parent) {}
