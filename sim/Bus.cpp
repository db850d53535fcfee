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
    LoggedFrame in = stamped(heard, LoggedFrame::Direction::In, frame);
    Reply reply = answer(frame, baud);
    if (reply.bytes.empty()) {
        log_->add(std::move(in));
        return reply;
    }
    const std::int64_t done =
        replyDone ? replyDone(reply.bytes.size(), reply.delayMs) : heard + std::int64_t{reply.delayMs} * 1000;
    log_->add({std::move(in), stamped(done, LoggedFrame::Direction::Out, reply.bytes)});
    return reply;
}

Bus::Reply Bus::answer(const std::string& frame, int baud) {
    Reply reply;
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
        reply.bytes += r.text + "\r" + (r.trailingLf ? "\n" : "");
        reply.delayMs = std::max(reply.delayMs, r.delayMs);
    }
    return reply;
}

std::vector<std::string> FrameSplitter::feed(const std::string& bytes) {
    std::vector<std::string> frames;
    for (char c : bytes) {
        if (c == '\r') {
            if (!overflow_)
                frames.push_back(pending_ + c);
            pending_.clear();
            overflow_ = false;
        } else if (!overflow_) {
            pending_ += c;
            if (pending_.size() >= kMaxFrame) {
                pending_.clear();
                overflow_ = true;
            }
        }
    }
    return frames;
}

}  // namespace sim
