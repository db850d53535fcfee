// The download and erase window "SA Download".
#pragma once

#include "DownloadRun.h"
#include "LoaderWindow.h"

class QTimer;

class DownloadForm : public LoaderWindow {
    Q_OBJECT
  public:
    DownloadForm(const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link,
                 QWidget* owner = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* CurrentTask;
    QTimer* Timer1;

    // Opens the link; false when it could not be opened (the result file is written).
    bool Form_Load();
    void Timer1_Timer();
    void Cancel_Click();
    void Form_Unload();

    progloader::DownloadRun& run() { return run_; }
    bool resultWritten() const override { return run_.resultWritten(); }

    void refresh(const progloader::RunDisplay& display) override;
    void unload() override;

  protected:
    bool runFinished() const override { return run_.finished(); }
    void cancelRun() override { Cancel_Click(); }

  private:
    progloader::DownloadRun run_;
};
