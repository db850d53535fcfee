/*
 * Collects the adapter options of the command line and makes the adapters from them. take()
 * records each wanted adapter and the faults; build() then creates the adapters and gives the same
 * faults to each, so it has to run after the last option, whose order therefore does not matter.
 * hidDevices() and usbDevices() hand out the built adapters by link.
 */
#include "CfgDevices.h"

#include <stdexcept>

namespace sim {

const char* const CfgDevices::kUsage =
    "  --cfg-hid PROFILE[:VER] a CFG9 configuration adapter on HID (DIR/hid, named by ZRN_HID_DIR) with\n"
    "                          the driver of PROFILE behind it: tdhconfig (ZRN-TD-H, version 14 unless\n"
    "                          VER) or tdconfig (ZRN TD, version 33 unless VER)\n"
    "  --cfg-usb PROFILE[:VER] the same adapter on USB\n"
    "  --cfg-fault KIND        on every adapter: no-driver, stuck=N (the driver never answers condition\n"
    "                          N: 1 to 4, 4-1, 4-2), f-latency=N (F follows after N queries), unplug=M\n"
    "                          (unplugged after M data bytes), hid-fail[=N] (exchanges fail from the\n"
    "                          N-th on, default the first)\n";

namespace {

// stoi stops at the first character that is no digit, so "12x" uses 2 of 3 characters and is
// refused. When stoi throws, on no number or on overflow, `used` stays 0 and the text is refused
// with the same message.
int whole(const std::string& text, const std::string& what, int min) {
    std::size_t used = 0;
    int v = -1;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
    }
    if (text.empty() || used != text.size() || v < min)
        throw std::invalid_argument("bad " + what + ": " + text);
    return v;
}

}  // namespace

bool CfgDevices::take(const std::string& option, const std::string& value) {
    if (option == "--cfg-hid" || option == "--cfg-usb") {
        Wanted w;
        w.hid = option == "--cfg-hid";
        // "tdconfig:20" gives profile tdconfig and version 20. Without a colon, substr up to npos
        // takes the whole value.
        std::size_t colon = value.find(':');
        std::string profile = value.substr(0, colon);
        if (profile != "tdhconfig" && profile != "tdconfig")
            throw std::invalid_argument("bad " + option + " " + value);
        w.profile = profile == "tdhconfig" ? CfgDriver::Profile::Tdh : CfgDriver::Profile::Td;
        w.version = colon == std::string::npos ? (profile == "tdhconfig" ? 14 : 33)
                                               : whole(value.substr(colon + 1), "version", 0);
        // The driver sends its version as one byte of its record, so a larger one would be cut.
        if (w.version > 255)
            throw std::invalid_argument("bad version: " + value.substr(colon + 1));
        wanted_.push_back(w);
        return true;
    }
    if (option != "--cfg-fault")
        return false;
    std::size_t eq = value.find('=');
    std::string kind = value.substr(0, eq);
    std::string arg = eq == std::string::npos ? "" : value.substr(eq + 1);
    if (kind == "no-driver" && arg.empty()) {
        absent_ = true;
    } else if (kind == "stuck") {
        // The order matters: the index plus 1 is the number the driver compares, so "4-1" gives 5
        // and "4-2" gives 6. 0 is left for a driver that is never stuck.
        const char* names[] = {"1", "2", "3", "4", "4-1", "4-2"};
        for (int i = 0; i < 6; ++i) {
            if (arg == names[i])
                stuckAt_ = i + 1;
        }
        if (stuckAt_ == 0)
            throw std::invalid_argument("bad condition: " + arg);
    } else if (kind == "f-latency") {
        latency_ = whole(arg, "latency", 0);
    } else if (kind == "unplug") {
        unplugAt_ = whole(arg, "byte count", 1);
    } else if (kind == "hid-fail") {
        failAfter_ = arg.empty() ? 1 : whole(arg, "exchange count", 1);
    } else {
        throw std::invalid_argument("bad --cfg-fault " + value);
    }
    return true;
}

void CfgDevices::build(std::shared_ptr<Clock> clock) {
    for (Wanted& w : wanted_) {
        w.adapter = std::make_shared<CfgAdapter>(clock, w.profile, w.version);
        // The driver's reset() at each opening leaves these two settings alone, so setting them
        // once is enough.
        w.adapter->driver().setAbsent(absent_);
        w.adapter->driver().setStuckAt(stuckAt_);
        w.adapter->setFLatency(latency_);
        w.adapter->setUnplugAtByte(unplugAt_);
        w.adapter->setFailAfter(failAfter_);
    }
}

// Before build() the adapters are null and are left out, so the list is empty.
std::vector<std::shared_ptr<Device>> CfgDevices::hidDevices() const {
    std::vector<std::shared_ptr<Device>> list;
    for (const Wanted& w : wanted_) {
        if (w.hid && w.adapter)
            list.push_back(w.adapter);
    }
    return list;
}

std::vector<std::shared_ptr<Device>> CfgDevices::usbDevices() const {
    std::vector<std::shared_ptr<Device>> list;
    for (const Wanted& w : wanted_) {
        if (!w.hid && w.adapter)
            list.push_back(w.adapter);
    }
    return list;
}

}  // namespace sim
