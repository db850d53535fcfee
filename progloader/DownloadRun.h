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

  protected:
    void start() override;
    void step() override;
    bool writeResult() override;

  private:
    // The file's bytes into DownloadLines: records of 8 bytes, or text lines ended by CR LF, CR or LF
    // (a last line without its line end counts too). A text line whose command the link cannot carry
    // refuses the file; the first blank line is kept in firstBlank_. 0, or -1 with LastErrorText set naming
    // the line of `named`, the file as a failure names it.
    std::int16_t splitDownloadFile(const std::string& bytes, const std::string& named);
    void eraseStep();
    void downloadStep1();
    void downloadStep2();
    void waitForQueue();
    // Writes the lines first to first + count - 1 ("SA" + n + "=" + codeOf(n)), moving flash_index on:
    // on serial or USB at once, on Ethernet through the queue, which it starts. False when the run
    // ended on the way (a failed exchange or Cancel).
    bool writeLines(long long first, long long count, const std::function<std::string(long long)>& codeOf);
    // One sending step while the queue runs: shows the command, yields when the progress value
    // `yieldOn` is a multiple of 100 and moves CurrentTask on.
    void sendQueuedLine(long long yieldOn);
    void setCurrentTask(long long value);
    // The serial frame carries the first count records: none holds a CR. Otherwise LastErrorText says
    // which does.
    bool serialCarriesRecords(long long count);

    long long flash_index = 0;
    int downloadStep = 1;
    int EraseStep = 1;
    long long totalLine = 0;
    long long PageEnd_ = 0;
    long long LineCount = 0;
    long long firstBlank_ = -1;  // the index of the first blank text line (empty or spaces only), -1: none
    std::vector<std::string> DownloadLines_;
};

}  // namespace progloader
