/*
 * Builds the dialog and copies the run's display state into its controls. The run calls refresh to
 * set them, paintNow when the last state must be seen before the window goes, and yieldToWindows
 * to let events in during a long loop. Control goes back the other way through cancelRun, which
 * the Cancel button and an early close both reach.
 */
#include "LoaderWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/WidgetText.h"

LoaderWindow::LoaderWindow(QWidget* owner) : QDialog(owner) {
    label = new QLabel(this);
    label->setObjectName("label");
    ProgressLabel = new QLabel("Progress", this);
    ProgressLabel->setObjectName("ProgressLabel");
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Cancel = new QPushButton("Cancel", this);
    Cancel->setObjectName("Cancel");
    MainDeviceList = new QListWidget(this);
    MainDeviceList->setObjectName("MainDeviceList");
    MainDeviceList->setVisible(false);
    layout_ = new QVBoxLayout(this);
    layout_->addWidget(label);
    layout_->addWidget(Progress);
    layout_->addWidget(ProgressLabel);
    layout_->addWidget(MainDeviceList);
    layout_->addWidget(Cancel, 0, Qt::AlignRight);
    setMinimumWidth(420);  // room for the phase text and the command being sent
    connect(Cancel, &QPushButton::clicked, this, [this] { cancelRun(); });
}

// Clamps to what the int-based bar can hold: 1200 of 1000 shows as 1000. The range is set first
// because the bar ignores a value outside its current range.
void LoaderWindow::setBar(QProgressBar* bar, long long value, long long maximum) {
    const int max = static_cast<int>(std::clamp<long long>(maximum, 0, INT_MAX));
    bar->setRange(0, max);
    bar->setValue(static_cast<int>(std::clamp<long long>(value, 0, max)));
}

void LoaderWindow::refresh(const progloader::RunDisplay& display) {
    label->setText(platform::toQString(display.label));
    const QString command = platform::toQString(display.progressLabel);
    if (ProgressLabel->text() != command)
        ProgressLabel->setText(command);
    setBar(Progress, display.progress, display.progressMax);
    // The list is refilled only when the number of entries changes, so frequent refreshes leave it
    // alone.
    if (MainDeviceList->count() != static_cast<int>(display.deviceList.size())) {
        MainDeviceList->clear();
        for (const auto& entry : display.deviceList)
            MainDeviceList->addItem(platform::toQString(entry));
    }
}

void LoaderWindow::setVisible(bool visible) {
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        // Polishing comes before the layout is activated, so sizes are computed with the final
        // style and font.
        ensurePolished();
        layout_->activate();
    }
    QDialog::setVisible(visible);
}

void LoaderWindow::paintNow() {
    if (isVisible())
        repaint();
}

void LoaderWindow::yieldToWindows() {
    // A Cancel click can be handled in here, so the run may have ended on return.
    QCoreApplication::processEvents();
}

void LoaderWindow::reject() {
    // While the run is going the dialog is not closed here; the cancelled run ends first.
    if (runFinished()) {
        QDialog::reject();
    } else {
        cancelRun();
    }
}
