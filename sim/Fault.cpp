/*
 * Parses fault descriptions and hands out the faults due for a command or a USB open. parseFault()
 * builds one from text, add() queues it, and take() or takeOpenFailure() uses it up by its count.
 * The set has its own mutex, so faults can be added while a device is answering.
 */
#include "Fault.h"

#include <stdexcept>
#include <utility>

namespace sim {

bool Fault::matches(const std::string& cmd) const {
    if (command == "*")
        return true;
    // A trailing star means prefix match: "HSPD*" fits "HSPD" and "HSPD=100", but not "HSP", which
    // is too short to compare equal.
    if (!command.empty() && command.back() == '*') {
        return cmd.compare(0, command.size() - 1, command, 0, command.size() - 1) == 0;
    }
    return cmd == command;
}

namespace {
int parseCount(const std::string& text, const std::string& whole) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops quietly at the first non-digit, so "12x" reads as 12 with 2 of 3 characters used
    // and is refused here. Its own exceptions end here as well, so the error always quotes the
    // whole fault text.
    if (text.empty() || used != text.size() || value < 0)
        throw std::invalid_argument("bad number in fault: " + whole);
    return value;
}
}  // namespace

// Fields are kind, command and times, split at colons: "delay=50:PX:2" delays two PX commands by
// 50 ms. An empty or absent field keeps the Fault default, so "silence::1" sets only the count.
Fault parseFault(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() > 3)
        throw std::invalid_argument("too many fields in fault: " + text);
    Fault fault;
    std::string kind = fields[0];
    static const std::pair<const char*, FaultKind> kinds[] = {
        {"silence", FaultKind::Silence},
        {"empty", FaultKind::EmptyReply},
        {"error", FaultKind::ErrorReply},
        {"garbage", FaultKind::Garbage},
        {"auto-line", FaultKind::AutoLine},
        {"lf", FaultKind::TrailingLf},
        {"vanish", FaultKind::Vanish},
        {"usb-open-fail", FaultKind::UsbOpenFail},
        {"usb-empty", FaultKind::UsbEmptyReply},
    };
    bool known = false;
    if (kind.rfind("delay=", 0) == 0) {
        fault.kind = FaultKind::Delay;
        fault.delayMs = parseCount(kind.substr(6), text);
        known = true;
    }
    for (const auto& [name, k] : kinds) {
        if (kind == name) {
            fault.kind = k;
            known = true;
        }
    }
    if (!known)
        throw std::invalid_argument("unknown fault kind: " + text);
    if (fields.size() > 1 && !fields[1].empty())
        fault.command = fields[1];
    if (fields.size() > 2 && !fields[2].empty())
        fault.times = parseCount(fields[2], text);
    return fault;
}

void FaultSet::add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultSet::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

bool FaultSet::empty() const {
    std::lock_guard lock(mutex_);
    return faults_.empty();
}

std::vector<Fault> FaultSet::take(const std::string& command, bool usb) {
    std::lock_guard lock(mutex_);
    std::vector<Fault> hit;
    for (auto it = faults_.begin(); it != faults_.end();) {
        // A USB-only empty reply is passed over on a serial link without using up its count; open
        // failures are left to takeOpenFailure().
        bool applies = it->kind != FaultKind::UsbOpenFail && (usb || it->kind != FaultKind::UsbEmptyReply) &&
                       it->matches(command);
        if (!applies) {
            ++it;
            continue;
        }
        hit.push_back(*it);
        // A count of 2 hits twice and is then erased. A count of 0 is never reduced, so that fault
        // stays until clear().
        if (it->times > 0 && --it->times == 0) {
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    return hit;
}

bool FaultSet::takeOpenFailure() {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind != FaultKind::UsbOpenFail)
            continue;
        // One open uses up one failure at most. Returning right after the erase matters, as the
        // iterator is no longer valid.
        if (it->times > 0 && --it->times == 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

}  // namespace sim
