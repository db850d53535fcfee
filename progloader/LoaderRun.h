// What the download and upload runs share: opening the link, the idle ticks, sending one command,
// yielding to the window system and ending the run once.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Ethernet.h"
#include "modVeltrunic.h"

namespace platform {
class SerialControl;
class WinsockControl;
}  // namespace platform

namespace progloader {

// What a run shows in its window.
struct RunDisplay {
    std::string label;
    std::string progressLabel = "Progress";
    long long progress = 0;
    long long progressMax = 0;
    long long currentTask = 0;
    long long currentTaskMax = 0;
    std::vector<std::string> deviceList;
};

// The window a run works in.
class RunHost {
  public:
    virtual ~RunHost() = default;
    virtual void refresh(const RunDisplay& display) = 0;  // sets the controls; painted with the next events
    virtual void paintNow() {}                            // paints what refresh set, before the window goes
    virtual void yieldToWindows() = 0;                    // lets the window system deliver events
    virtual void unload() = 0;                            // the run has ended: the window goes
};

// Writes a result file of the program folder whole: false (and said on standard error) when it
// cannot be written.
bool WriteResultFile(const std::string& name, const std::vector<std::string>& lines);
bool WriteResultBytes(const std::string& name, const std::string& bytes);

class LoaderRun {
  public:
    // The run of `job` on `link`; `serial` and `socket` are the window's controls.
    LoaderRun(RunHost& host, const modVeltrunic::LoaderJob& job, modVeltrunic::LoaderLink& link,
              platform::SerialControl& serial, platform::WinsockControl& socket,
              modVeltrunic::UsbWindow window);
    virtual ~LoaderRun();
    LoaderRun(const LoaderRun&) = delete;
    LoaderRun& operator=(const LoaderRun&) = delete;

    // Opens the link. False when it could not be opened: the result file is written and the
    // process is to end.
    bool load();
    void tick();         // one timer tick
    // The Cancel button: the run ends as a failure, its reason the Cancel and the command it stopped at
    // (unless a failure came first).
    void cancel();
    void unloadLink();   // the window's unload: the serial port or the socket is handed back
    void dataArrival();  // the TCP control's data-arrival event

    bool finished() const { return finished_; }
    bool succeeded() const { return succeeded_; }
    // False when the result file could not be written: the process ends with status 1.
    bool resultWritten() const { return resultWritten_; }
    const RunDisplay& display() const { return display_; }

  protected:
    virtual void start() = 0;  // the window's start values after the link is open
    virtual void step() = 0;   // one tick of the run after the idle ticks
    // Writes the result file: false when it could not be written.
    virtual bool writeResult() = 0;

    // Shows the display: a new phase text at once, otherwise at most twice a second: a progress bar is
    // read a few times a second, and each paint of the window's anti-aliased bars costs more processor
    // time than several exchanges at 9,600 baud. `now` shows it whatever the time and paints it at once.
    void show(bool now = false);
    // Yields to the window system; false when the run ended meanwhile (Cancel).
    bool yieldNow();
    // Sends one command on the serial or USB link and shows it, with the progress so far, while it is
    // on the line; false when the run has ended.
    bool sendCommand(const std::string& command, std::string& reply);
    void finish(bool success);
    bool onEthernet() const { return job_.LinkType == modVeltrunic::kLinkEthernet; }
    // One sending step of the command queue: true when a command went out (queue_.SentCommand());
    // a control that cannot send ends the run.
    bool sendQueued();
    // Why the run failed, as the result file says.
    std::string& LastErrorText() { return link_.LastErrorText; }
    // The failure of a socket that is not (or no longer) connected.
    std::string socketFailure() const;

    const modVeltrunic::LoaderJob& job_;
    modVeltrunic::LoaderLink& link_;
    Ethernet::NetQueue queue_;
    RunDisplay display_;

  private:
    RunHost& host_;
    platform::SerialControl& serial_;
    platform::WinsockControl& socket_;
    modVeltrunic::UsbWindow window_;
    std::chrono::steady_clock::time_point shownAt_{};
    std::string shownLabel_;
    std::string lastCommand_;  // the command last sent or queued: a Cancel names it
    int IdleTicks = 0;
    bool busy_ = false;
    bool connected_ = false;  // the socket was seen connected
    bool finished_ = false;
    bool succeeded_ = false;
    bool resultWritten_ = true;
};

}  // namespace progloader
