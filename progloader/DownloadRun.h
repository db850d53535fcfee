// The download and erase run of the download window: its step machines, the compiled-file reader
// and DownloadOut.txt.
#pragma once

#include <functional>
#include <string>

#include "LoaderRun.h"

namespace progloader {

class DownloadRun : public LoaderRun {
  public:
    DownloadRun(RunHost& host, const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link,
                platform::SerialControl& serial, platform::WinsockControl& socket);

    bool downloadDone() const { return succeeded(); }

    // Reads the compiled file into DownloadLines: 0, or -1 with LastErrorText set.
    std::int16_t LoadDownloadFile();
    void AddItemToDownload(const std::string& line);

    // The last line index the download overwrites for a program of `count` lines to write.
    static long long ComputePageEnd(long long count, std::int32_t capacity, int pageSize);

    const std::vector<std::string>& DownloadLines() const { return DownloadLines_; }
    long long PageEnd() const { return PageEnd_; }

  protected:
    void start() override;
    void step() override;
    bool writeResult() override;

  private:
    void eraseStep();
    void downloadStep1();
    void downloadStep2();
    void waitForQueue();
    // Sends one line on the serial or USB link, or queues it at `position` on Ethernet; false when
    // the run has ended.
    bool sendLine(const std::string& command, long long position);
    // Writes lines 0 to count - 1 ("SA" + n + "=" + codeOf(n)) from flash_index on; false when the run
    // ended on the way (a failed exchange or Cancel).
    bool writeLines(long long count, const std::function<std::string(long long)>& codeOf);
    // One sending step while the queue runs: shows the command, yields when the progress value
    // `yieldOn` is a multiple of 100 and moves CurrentTask on.
    void sendQueuedLine(long long yieldOn);
    void setCurrentTask(long long value);

    long long flash_index = 0;
    int downloadStep = 1;
    int EraseStep = 1;
    long long totalLine = 0;
    long long PageEnd_ = 0;
    long long LineCount = 0;
    std::vector<std::string> DownloadLines_;
};

}  // namespace progloader
