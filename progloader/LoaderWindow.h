// The controls and window behaviour the download and upload windows share: the phase text, the
// command being sent, the overall progress bar, Cancel, the device list and the serial control.
#pragma once

#include <QDialog>

#include "LoaderRun.h"
#include "platform/SerialControl.h"
#include "platform/WinsockControl.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class LoaderWindow : public QDialog, public progloader::RunHost {
    Q_OBJECT
  public:
    explicit LoaderWindow(QWidget* owner);

    QLabel* label;
    QLabel* ProgressLabel;
    QProgressBar* Progress;
    QPushButton* Cancel;
    QListWidget* MainDeviceList;
    platform::SerialControl MSComm1;
    platform::WinsockControl Winsock1;

    void refresh(const progloader::RunDisplay& display) override;
    void paintNow() override;
    void yieldToWindows() override;
    // False when the run's result file could not be written.
    virtual bool resultWritten() const = 0;

  protected:
    // The layout sets the window's size limits before the window is made, so the window system gets
    // them with the window instead of as a change after it.
    void setVisible(bool visible) override;
    void setBar(QProgressBar* bar, long long value, long long maximum);
    // Esc or the title bar's close box end the run as Cancel does.
    void reject() override;
    virtual bool runFinished() const = 0;
    virtual void cancelRun() = 0;

    QVBoxLayout* layout_;
};
