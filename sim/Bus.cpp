/*
 * Carries whole frames to the simulated devices and gathers what they answer. A sender first runs
 * its raw bytes through a FrameSplitter, which keeps an unfinished frame until its CR comes;
 * exchange() then lets answer() ask the devices and logs the frame with its reply. The mutex
 * guards the device list alone: the list is copied out, and the devices are called with the mutex
 * free.
 */
#include "Bus.h"

namespace sim {

Bus::Bus(std::shared_ptr<Clock> clock, std::shared_ptr<FrameLog> log)
    : clock_(std::move(clock)), log_(std::move(log)) {}

void Bus::add(std::shared_ptr<Device> device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
}

std::vector<std::shared_ptr<Device>> Bus::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

// devices() takes the mutex itself, and std::mutex cannot be locked twice by one thread, so no
// lock is taken here.
std::shared_ptr<Device> Bus::device(const std::string& address) const {
    for (const auto& d : devices()) {
        if (d->address() == address)
            return d;
    }
    return nullptr;
}

Bus::Reply Bus::exchange(const std::string& frame, int baud, const std::string& channel, std::int64_t atUs,
                         const ReplyDone& replyDone) {
    const std::int64_t heard = atUs >= 0 ? atUs : clock_->nowUs();
    auto stamped = [&](std::int64_t us, LoggedFrame::Direction direction, const std::string& bytes) {
        return LoggedFrame{us / 1000, channel, direction, bytes, baud, us};
    };
    Reply reply = answer(frame, baud);
    const bool logged = log_->wanted();
    if (reply.bytes.empty()) {
        if (logged)
            log_->add(stamped(heard, LoggedFrame::Direction::In, frame));
        return reply;
    }
    // replyDone is called for each reply that has bytes, logged or not.
    const std::int64_t done =
        replyDone ? replyDone(reply.bytes.size(), reply.delayMs) : heard + std::int64_t{reply.delayMs} * 1000;
    if (logged) {
        log_->add(stamped(heard, LoggedFrame::Direction::In, frame),
                  stamped(done, LoggedFrame::Direction::Out, reply.bytes));
    }
    return reply;
}

Bus::Reply Bus::answer(const std::string& frame, int baud) {
    Reply reply;
    // Four characters are "@", two of address and the CR, so the command may be empty. "@01VI" and
    // its CR make six, which leaves two for the command.
    if (frame.size() < 4 || frame[0] != '@' || frame.back() != '\r')
        return reply;
    std::string address = frame.substr(1, 2);
    std::string command = frame.substr(3, frame.size() - 4);
    for (const auto& d : devices()) {
        if (d->baud() != baud)
            continue;
        if (address == "00") {
            d->obey(command);
            continue;
        }
        if (d->address() != address)
            continue;
        Response r = d->respond(command, Link::Serial);
        if (r.vanish)
            reply.vanish = true;
        if (r.silent || r.vanish)
            continue;
        // Devices that share an address all answer: their replies are joined in the order they
        // were added, and the longest delay holds for the whole.
        reply.bytes += r.text;
        reply.bytes += r.trailingLf ? "\r\n" : "\r";
        reply.delayMs = std::max(reply.delayMs, r.delayMs);
    }
    return reply;
}

std::vector<std::string> FrameSplitter::feed(std::string_view bytes) {
    std::vector<std::string> frames;
    while (!bytes.empty()) {
        const std::size_t cr = bytes.find('\r');
        const std::string_view part = bytes.substr(0, cr == std::string_view::npos ? bytes.size() : cr);
        if (!overflow_) {
            // The longest text kept is 4095 bytes, which makes 4096 with its CR.
            if (pending_.size() + part.size() >= kMaxFrame) {
                // Grown past the limit without its CR: dropped up to the CR that ends it.
                pending_.clear();
                overflow_ = true;
            } else {
                pending_ += part;
            }
        }
        if (cr == std::string_view::npos)
            break;
        if (!overflow_) {
            pending_ += '\r';
            frames.push_back(std::move(pending_));
        }
        // A moved-from string has no specified content, so it is cleared before the next frame.
        pending_.clear();
        overflow_ = false;
        bytes.remove_prefix(cr + 1);
    }
    return frames;
}

}  // namespace sim
