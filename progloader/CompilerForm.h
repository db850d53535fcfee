// The upload window "SA Upload".
#pragma once

#include "LoaderWindow.h"
#include "UploadRun.h"

class QTimer;

class CompilerForm : public LoaderWindow {
    Q_OBJECT
  public:
    CompilerForm(const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link,
                 QWidget* owner = nullptr);

    QTimer* StatusTimer;

    // Opens the link; false when it could not be opened (the result file is written).
    bool Form_Load();
    void StatusTimer_Timer();
    void Cancel_Click();
    void Form_Unload();

    progloader::UploadRun& run() { return run_; }
    bool resultWritten() const override { return run_.resultWritten(); }

    void unload() override;

  protected:
    bool runFinished() const override { return run_.finished(); }
    void cancelRun() override { Cancel_Click(); }

  private:
    progloader::UploadRun run_;
};
