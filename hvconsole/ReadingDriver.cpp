/*
 * Runs a progress bar on a repeating timer and ends the dialog by itself when the bar is full. A
 * full bar accepts the dialog, while the button, the Escape key and the close box all end in
 * reject(), which sets the canceled flag for the caller.
 */
#include "ReadingDriver.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/controls/Controls.h"
#include "common/windows/WindowKeys.h"

namespace {
constexpr int kTransferMs = 2000;
// Must divide kTransferMs evenly, because the end is tested by equality: 2000 / 100 gives 20
// ticks.
constexpr int kTickMs = 100;
}  // namespace

ReadingDriver::ReadingDriver(QWidget* parent)
    : QDialog(parent),
      Timer1(new QTimer(this)),
      Progress(new QProgressBar(this)),
      ProgressLabel(controls::Label(this, "ProgressLabel", "Progress")),
      Cancel(controls::Button(this, "Cancel", "Cancel")) {
    setObjectName("ReadingDriver");
    setWindowTitle("Communicating with motor...");
    windowKeys::EscapeRuns(*this, [this] { Cancel_Click(); });
    Timer1->setObjectName("Timer1");
    Progress->setObjectName("Progress");
    Progress->setRange(0, kTransferMs);
    Progress->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressLabel);
    layout->addWidget(Progress);
    layout->addWidget(Cancel);

    connect(Timer1, &QTimer::timeout, this, &ReadingDriver::Timer1_Timer);
    connect(Cancel, &QPushButton::clicked, this, &ReadingDriver::Cancel_Click);
    Timer1->setTimerType(Qt::PreciseTimer);  // a coarse timer may end the 2000 ms early
    Timer1->start(kTickMs);
}

void ReadingDriver::Timer1_Timer() {
    if (Progress->value() < kTransferMs)
        Progress->setValue(Progress->value() + kTickMs);
    if (Progress->value() == kTransferMs) {
        Timer1->stop();
        accept();
    }
}

// What the transfer switched off is put back by the window that showed this one, before it
// releases the port.
void ReadingDriver::Cancel_Click() {
    reject();
}

// The timer stops first, so no later tick can accept a cancelled dialog. The flag is set before
// the base call ends the dialog, so the caller finds it when the dialog returns.
void ReadingDriver::reject() {
    Timer1->stop();
    canceled = true;
    QDialog::reject();
}
