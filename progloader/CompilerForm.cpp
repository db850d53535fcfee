/*
 * Drives an upload from a dialog: once the link is open, a 1 ms timer gives the run its ticks
 * until unload.
 */
#include "CompilerForm.h"

#include <QLabel>
#include <QTimer>

CompilerForm::CompilerForm(const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link, QWidget* owner)
    : LoaderWindow(owner), run_(*this, job, link, MSComm1, Winsock1) {
    setWindowTitle("SA Upload");
    setObjectName("CompilerForm");
    label->setText("Uploading the program...");
    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName("StatusTimer");
    StatusTimer->setInterval(1);
    connect(StatusTimer, &QTimer::timeout, this, &CompilerForm::StatusTimer_Timer);
}

bool CompilerForm::Form_Load() {
    if (!run_.load())
        return false;
    StatusTimer->start();
    return true;
}

void CompilerForm::StatusTimer_Timer() {
    run_.tick();
}

void CompilerForm::Cancel_Click() {
    run_.cancel();
}

void CompilerForm::Form_Unload() {
    run_.unloadLink();
}

void CompilerForm::unload() {
    // Stopped first, so that no tick reaches the run after its link is unloaded.
    StatusTimer->stop();
    Form_Unload();
    // Accepted after a failed run too: the caller goes by resultWritten, not by this code.
    done(QDialog::Accepted);
}
