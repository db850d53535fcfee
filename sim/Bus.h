// An RS-485 bus: devices at their addresses and baud rates. A frame is "@" + address + command + CR; the
// device at that address and rate answers with its reply and CR; "00" reaches every device at the rate and
// none answers; a frame at another rate reaches nobody.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Clock.h"
#include "sim/Device.h"
#include "sim/FrameLog.h"

namespace sim {

class Bus {
  public:
    explicit Bus(std::shared_ptr<Clock> clock, std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>());

    void add(std::shared_ptr<Device> device);
    std::vector<std::shared_ptr<Device>> devices() const;
    std::shared_ptr<Device> device(const std::string& address) const;  // nullptr when none

    Clock& clock() const { return *clock_; }
    std::shared_ptr<Clock> clockPtr() const { return clock_; }
    FrameLog& log() const { return *log_; }
    std::shared_ptr<FrameLog> logPtr() const { return log_; }

    struct Reply {
        std::string bytes;    // what goes back on the line, CR included; empty when nobody answers
        int delayMs = 0;      // how long after the frame the bytes go back
        bool vanish = false;  // the port disappears
    };
    // When the last byte of a reply of `bytes` bytes, sent `delayMs` after the frame, is due on the line:
    // the moment on the bus clock, in microseconds.
    using ReplyDone = std::function<std::int64_t(std::size_t bytes, int delayMs)>;
    // One whole frame (up to and including its CR) received on `channel` at `baud`; logs frame and reply
    // together, stamped to the microsecond. `atUs`: the moment on the bus clock the frame's last byte comes
    // (a paced line; -1: now); it is logged then. The reply is logged when `replyDone` says its last byte
    // goes out (none: `delayMs` after the frame).
    Reply exchange(const std::string& frame, int baud, const std::string& channel, std::int64_t atUs = -1,
                   const ReplyDone& replyDone = {});

  private:
    Reply answer(const std::string& frame, int baud);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<FrameLog> log_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Device>> devices_;
};

// Splits a byte stream into frames: bytes are fed as they come, each CR closes one frame. A frame that grows
// past kMaxFrame bytes without its CR is dropped up to and including the CR that ends it.
class FrameSplitter {
  public:
    static constexpr std::size_t kMaxFrame = 4096;

    std::vector<std::string> feed(std::string_view bytes);

  private:
    std::string pending_;
    bool overflow_ = false;
};

}  // namespace sim
