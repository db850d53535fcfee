#include "LoaderRun.h"

#include <cstdio>
#include <new>

#include "common/core/JobFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialControl.h"
#include "platform/TextFile.h"
#include "platform/WinsockControl.h"

namespace progloader {

using namespace modVeltrunic;

namespace {
const char* const kCancelled = "Cancelled by the user";
const char* const kEndedUnexplained = "The run ended before it was over.";
}  // namespace

bool WriteResultBytes(const std::string& name, const std::string& bytes) {
    const std::string path = platform::ProgramFolder() + "/" + name;
    std::string error;
    if (platform::writeFileAtomic(path, bytes, &error))
        return true;
    std::fprintf(stderr, "progloader: Could not write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool WriteResultFile(const std::string& name, const std::vector<std::string>& lines) {
    return WriteResultBytes(name, platform::joinLinesCRLF(lines));
}

LoaderRun::LoaderRun(RunHost& host, const LoaderJob& job, LoaderLink& link, platform::SerialControl& serial,
                     platform::WinsockControl& socket, UsbWindow window)
    : job_(job),
      link_(link),
      queue_(job, socket),
      host_(host),
      serial_(serial),
      socket_(socket),
      window_(window) {
    socket_.DataArrival = [this](long) { dataArrival(); };
}

LoaderRun::~LoaderRun() {
    socket_.DataArrival = nullptr;
    // The window's serial control goes with the window.
    if (link_.state.SerialPort == &serial_)
        link_.state.SerialPort = nullptr;
}

bool LoaderRun::load() {
    std::string failure;
    switch (job_.LinkType) {
        case kLinkUsb:
            if (link_.OpenUSB(window_, display_.deviceList) != 1)
                failure = compileDecompile::kNoUsbDevice;
            break;
        case kLinkSerial:
            link_.state.SerialPort = &serial_;
            if (link_.OpenSerialPort() != 1)
                failure = compileDecompile::kNoSerialPort;
            break;
        case kLinkEthernet:
            queue_.ResetQueue();
            // The download judges the connection by the watchdog only.
            if (queue_.OpenEthernet(false) != 1 && window_ == UsbWindow::Upload)
                failure = compileDecompile::kNoSocket;
            break;
        default:
            failure = "Unknown communication method!";
    }
    if (!failure.empty()) {
        LastErrorText() = failure;
        finished_ = true;
        resultWritten_ = writeResult();
        return false;
    }
    IdleTicks = 0;
    start();
    show();
    return true;
}

void LoaderRun::tick() {
    // A tick that comes while a loop yields returns at once.
    if (busy_ || finished_)
        return;
    if (IdleTicks < 10) {
        ++IdleTicks;
        return;
    }
    if (onEthernet()) {
        if (socket_.State() != platform::WinsockControl::sckConnected) {
            LastErrorText() = socketFailure();
            finish(false);
            return;
        }
        connected_ = true;
        if (!queue_.RefusedText().empty()) {
            finish(false);
            return;
        }
        if (queue_.ReplyOverdue()) {
            LastErrorText() = compileDecompile::kNoReply + Quoted(queue_.SentCommand());
            finish(false);
            return;
        }
    }
    busy_ = true;
    try {
        step();
    } catch (const std::bad_alloc&) {
        // The run ends as a failed one: its result needs little memory.
        LastErrorText() = "Out of memory! The run was ended.";
        finish(false);
    }
    busy_ = false;
}

void LoaderRun::dataArrival() {
    try {
        queue_.DataArrival();
    } catch (const std::exception&) {
    }
}

bool LoaderRun::sendQueued() {
    try {
        if (!queue_.SendingStep())
            return false;
    } catch (const std::exception&) {
        LastErrorText() = socketFailure();
        finish(false);
        return false;
    }
    lastCommand_ = queue_.SentCommand();
    display_.progressLabel = Quoted(lastCommand_);  // its start, whatever its length
    show();
    return true;
}

std::string LoaderRun::socketFailure() const {
    if (!connected_)
        return compileDecompile::kNoSocket;
    // The device went away in the middle of the run.
    const std::string& last = queue_.SentCommand();
    const std::string lost = compileDecompile::kSocketLost;
    return last.empty() ? lost + "!" : lost + ", at Command: " + Quoted(last);
}

void LoaderRun::cancel() {
    // A failure that came first is the reason; else the Cancel, with the command it stopped at.
    if (!finished_ && LastErrorText().empty())
        LastErrorText() = lastCommand_.empty()
                              ? std::string(kCancelled) + "!"
                              : std::string(kCancelled) + ", at Command: " + Quoted(lastCommand_);
    finish(false);
}

void LoaderRun::unloadLink() {
    if (onEthernet())
        socket_.Close();
    if (link_.state.Open() && job_.LinkType == kLinkSerial && link_.state.SerialPort != nullptr) {
        try {
            link_.state.SerialPort->setPortOpen(false);
        } catch (const std::exception&) {
        }
    }
}

void LoaderRun::show(bool now) {
    constexpr auto kRefreshPeriod = std::chrono::milliseconds(500);
    const auto t = std::chrono::steady_clock::now();
    if (!now && display_.label == shownLabel_ && t - shownAt_ < kRefreshPeriod)
        return;
    shownAt_ = t;
    shownLabel_ = display_.label;
    host_.refresh(display_);
    if (now)
        host_.paintNow();
}

bool LoaderRun::yieldNow() {
    host_.yieldToWindows();
    return !finished_;
}

bool LoaderRun::sendCommand(const std::string& command, std::string& reply) {
    // Shown by its start, as a failure line quotes it, whatever its length; painted while the frame is on
    // the line: the exchange waits for no painting.
    lastCommand_ = command;
    display_.progressLabel = Quoted(command);
    if (link_.LinkSendReceive(command, reply, [this] { show(); }) < 0) {
        link_.state.ExchangeFailed();
        finish(false);
        return false;
    }
    if (IsErrorReply(command, reply)) {
        LastErrorText() = ErrorReplyText(command, reply);
        finish(false);
        return false;
    }
    return true;
}

void LoaderRun::finish(bool success) {
    // The result is written once, whichever of Cancel, a failure or the end comes first.
    if (finished_)
        return;
    // A line the device refused on Ethernet fails the run, however far its queue got.
    if (!queue_.RefusedText().empty()) {
        success = false;
        LastErrorText() = queue_.RefusedText();
    }
    // A failed result always names its reason.
    if (!success && LastErrorText().empty())
        LastErrorText() = kEndedUnexplained;
    finished_ = true;
    succeeded_ = success;
    show(true);  // the last state of the run, not the last one shown
    resultWritten_ = writeResult();
    host_.unload();
}

}  // namespace progloader
