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
    // What the upload does after a reply.
    enum class Next { Query, End, Failed };
    // Takes the reply to the query of index query_: writes what it holds and moves query_ on; an
    // empty reply is asked again, and then the next index, before it is taken for the end.
    Next takeReply(const std::string& reply);
    // The next index after the reply to index i, or -1 when the upload ends there.
    long long nextIndex(long long i, const std::string& reply) const;
    void writeLine(const std::string& reply);
    // The last index asked: the capacity itself, on Ethernet the one before it.
    long long lastIndex() const;
    void endWithSuccess();
    void queueQueries();
    void sendQueuedQuery();

    int UploadState = 1;
    long long query_ = 0;  // the index asked next
    // 0: reading; 1: an empty reply is asked again; 2: the index after it is asked.
    int confirming_ = 0;
    long long emptyAt_ = 0;  // the index that answered empty
    bool failed_ = false;    // a reply ended the Ethernet queue as a failure
    std::string uploadFile_;  // the lines of UploadOut.txt, written whole at the end
};

}  // namespace progloader
