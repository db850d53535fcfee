/*
 * Turns the bytes written to a serial port into bus exchanges and queues each reply with the bus
 * time from which readByte() may hand it out, byte by byte.
 */
#include "BusSerialBackend.h"

namespace sim {

BusSerialBackend::BusSerialBackend(Bus& bus, std::string channel, int baud, std::shared_ptr<WiredPort> port)
    : bus_(bus), channel_(std::move(channel)), baud_(baud), port_(std::move(port)) {
    if (port_) {
        port_->open = true;
        ++port_->opens;
    }
}

BusSerialBackend::~BusSerialBackend() {
    if (port_)
        port_->open = false;
}

void BusSerialBackend::checkPresent() const {
    if (vanished_ || (port_ && port_->vanished))
        throw platform::ControlError("The device " + channel_ + " has been removed");
}

void BusSerialBackend::write(const std::string& bytes) {
    checkPresent();
    for (const std::string& frame : splitter_.feed(bytes)) {
        Bus::Reply reply = bus_.exchange(frame, baud_, channel_);
        if (reply.vanish) {
            vanished_ = true;
            // Marked on the shared port too, so another backend on that port also throws.
            if (port_)
                port_->vanished = true;
        }
        if (!reply.bytes.empty())
            inbox_.push_back({bus_.clock().nowMs() + reply.delayMs, reply.bytes});
    }
}

int BusSerialBackend::readByte() {
    checkPresent();
    // Only the front reply is looked at: a delayed one holds back those behind it, which keeps the
    // replies in order.
    if (inbox_.empty() || inbox_.front().dueMs > bus_.clock().nowMs())
        return -1;
    Pending& front = inbox_.front();
    unsigned char c = static_cast<unsigned char>(front.bytes.front());
    front.bytes.erase(0, 1);
    if (front.bytes.empty())
        inbox_.pop_front();
    return c;
}

}  // namespace sim
