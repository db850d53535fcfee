#include "XThreadForm.h"

#include <QLineEdit>

namespace {
consoleWindows::ThreadSettings Settings() {
    consoleWindows::ThreadSettings s;
    s.blankBeforeThread = false;
    s.intervalMs = 1;
    s.failureMessage = "";
    s.countersFirst = true;
    s.stopAtEmptyReply = true;
    s.pauseAborts = true;  // "Pause" is followed by "ABORT", "Stop" is not
    s.stopAborts = false;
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
