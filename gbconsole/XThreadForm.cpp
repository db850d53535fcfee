#include "XThreadForm.h"

#include <QLineEdit>

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.reading = consoleWindows::CountersThenStates{};
    s.abort = consoleWindows::ThreadAbort::AfterPause;  // "Pause" is followed by "ABORT", "Stop" is not
    s.intervalMs = 1;
    s.failureMessage = "";
    s.emptyReplyMessage = "Communication Error!";  // one message per loss, as the main window's
    return s;
}
}  // namespace

XThreadForm::XThreadForm(commLink::ConsoleLink link, QWidget* parent)
    : consoleWindows::MultiThread(std::move(link), Settings(), parent) {
    setObjectName("XThreadForm");
    for (int i = 0; i < 2; ++i) {
        ProgIndex[i]->setObjectName(QString("ProgIndex%1").arg(i));
        ProgStatus[i]->setObjectName(QString("ProgStatus%1").arg(i));
    }
    Form_Load();
}
