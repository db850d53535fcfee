// The upload run of the upload window: one "SA" query per line index, the stop rules per model and
// UploadOut.txt.
#pragma once

#include "LoaderRun.h"

namespace progloader {

class UploadRun : public LoaderRun {
  public:
    UploadRun(RunHost& host, const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link,
              platform::SerialControl& serial, platform::WinsockControl& socket);

    bool decompileDone() const { return succeeded(); }

  protected:
    void start() override;
    void step() override;
    bool writeResult() override;

  private:
    // The next index after the reply to index i, or -1 when the upload ends there.
    long long nextIndex(long long i, const std::string& reply) const;
    void endWithSuccess();
    void queueQueries();
    void sendQueuedQuery();

    int UploadState = 1;
    std::string uploadFile_;  // the lines of UploadOut.txt, written whole at the end
};

}  // namespace progloader
