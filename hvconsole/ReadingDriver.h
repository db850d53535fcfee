// The progress window of a microstep driver transfer: gives the controller its two seconds,
// closes itself when they are up, and lets the user cancel.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class ReadingDriver : public QDialog {
    Q_OBJECT

  public:
    explicit ReadingDriver(QWidget* parent = nullptr);

    QTimer* Timer1;
    QProgressBar* Progress;
    QLabel* ProgressLabel;
    QPushButton* Cancel;

    // Set when the user cancelled; read by the window that showed this one.
    bool canceled = false;

    void Timer1_Timer();
    void Cancel_Click();

    // The title-bar close box cancels like the Cancel button.
    void reject() override;
};
