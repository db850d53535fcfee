/*
 * Runs a download or erase behind a dialog with two bars: a timer started once the link is open
 * ticks the run, refresh shows its figures, and unload stops the ticks before the dialog closes.
 */
#include "DownloadForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

DownloadForm::DownloadForm(const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link, QWidget* owner)
    : LoaderWindow(owner), run_(*this, job, link, MSComm1, Winsock1) {
    setWindowTitle("SA Download");
    setObjectName("DownloadForm");
    Label1 = new QLabel("Overall:", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("Current Task:", this);
    Label2->setObjectName("Label2");
    CurrentTask = new QProgressBar(this);
    CurrentTask->setObjectName("CurrentTask");
    Progress->setRange(0, 1000);
    // Each insert shifts what follows: Label1 at 1 moves the widget there to 2, so Label2 and
    // CurrentTask go below it at 3 and 4.
    layout_->insertWidget(1, Label1);
    layout_->insertWidget(3, Label2);
    layout_->insertWidget(4, CurrentTask);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &DownloadForm::Timer1_Timer);
}

bool DownloadForm::Form_Load() {
    if (!run_.load())
        return false;
    Timer1->start();
    return true;
}

void DownloadForm::Timer1_Timer() {
    run_.tick();
}

void DownloadForm::Cancel_Click() {
    run_.cancel();
}

void DownloadForm::Form_Unload() {
    run_.unloadLink();
}

void DownloadForm::refresh(const progloader::RunDisplay& display) {
    LoaderWindow::refresh(display);
    // The maximum changes with the phase: bytes while the file loads, lines while they are sent.
    setBar(CurrentTask, display.currentTask, display.currentTaskMax);
}

void DownloadForm::unload() {
    Timer1->stop();
    Form_Unload();
    done(QDialog::Accepted);
}
