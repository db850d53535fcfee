/*
 * Puts the shared terminal window on a serial port of its own. The constructor hands the base a
 * link over port_ and fixed settings, and Form_Load joins that link to MSComm1 before it runs the
 * base's load.
 */
#include "tcsconsole/TerminalForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

namespace {
consoleWindows::TerminalSettings Settings() {
    consoleWindows::TerminalSettings s;
    s.address = consoleWindows::SixteenBitAddress{};
    linkFrame::SerialRules rules;
    rules.waits = linkFrame::StandardWaits(1000);
    rules.stripPrefix = false;
    s.exchange = consoleWindows::OwnSerialFrames{rules};
    // The port members are constructed after the base, so the load has to wait for Form_Load.
    s.loadAtCreation = false;
    return s;
}
}  // namespace

TerminalForm::TerminalForm(QWidget* parent)
    : consoleWindows::TerminalForm(tcsChild::OwnPortLink(port_, this), Settings(), parent) {
    setObjectName("TerminalForm");
    Pad->setReadOnly(true);
    Pad->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Pad->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(480, 420);
}

void TerminalForm::Form_Load() {
    tcsChild::LinkAtLoad(port_, MSComm1, *this);
    consoleWindows::TerminalForm::Form_Load();
}
