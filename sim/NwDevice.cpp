/*
 * Adds this model's own commands to the store-backed controller: an IP address, limit error
 * clearing, driver settings and timed transfers between the controller's copy and the driver. A
 * start command only notes the direction, the time and whether the driver can be reached. The
 * status command later works out the result from that note and the clock, and moves the settings
 * when it first reports success.
 */
#include "NwDevice.h"

#include "sim/CommandWords.h"

#include <arpa/inet.h>

namespace sim {

namespace {
// Only a full dotted address passes, since inet_pton takes no shortened forms and no host names.
bool isIpv4(const std::string& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}
}  // namespace

NwDevice::NwDevice(std::shared_ptr<Clock> clock, std::string address, HvGeometry geometry)
    : HvStoreDevice(std::move(clock), std::move(address), 9600, geometry,
                    {kStoreLines, kPageLines, kHvVariables, &programCode::NoWords()}) {
    id_ = "ZRN-NW";
    di_ = 0;  // inputs read 1 when active
    firmware_ = kFirmware;
    registerNwCommands();
    hasWords(commandWords::nw());
}

std::string NwDevice::productString() const {
    return "ZRN-NW";
}

// Hands out a copy made under the lock, so the caller's values do not change with a later
// transfer.
NwDevice::Driver NwDevice::driver() const {
    auto guard = lock();
    return driverOwn_;
}

void NwDevice::setDriver(const Driver& driver) {
    auto guard = lock();
    driverOwn_ = driver;
}

void NwDevice::setDriverMode(DriverMode mode) {
    auto guard = lock();
    driverMode_ = mode;
}

void NwDevice::registerNwCommands() {
    on("IP", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return ip_;
        if (rest[0] != '=' || !isIpv4(rest.substr(1)))
            return std::nullopt;
        ip_ = rest.substr(1);
        return kOk;
    });
    on("CLRS", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        negLimitError_ = posLimitError_ = false;
        return kOk;
    });
    setting("EDEC", edec_, 0, 2);
    setting("DRVMS", ms_, 2, 500);
    setting("DRVRC", rc_, 100, 3000);
    setting("DRVIC", ic_, 100, 3000);
    setting("DRVIT", it_, 1, 100);
    setting("DRVDP", dp_, 0, 1);
    setting("DRVFD", fd_, 0, 1);
    setting("DRVCK", ck_, 0, 0);
    on("DRVTP", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        return std::to_string(tp_);
    });
    for (auto [word, write] : {std::pair{"RR", false}, std::pair{"RW", true}}) {
        // The flag is copied into the handler, which is called long after this loop has ended.
        on(word, [this, write = write](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            // Replaces any earlier transfer, finished or not. Whether sl_ is 0 is settled here, so
            // changing it during the wait does not alter the outcome.
            driverTransfer_ = DriverTransfer{write, sl_ == 0, clock().nowMs(), false};
            return kOk;
        });
    }
    for (auto [word, write] : {std::pair{"R2", false}, std::pair{"R4", true}}) {
        on(word, [this, write = write](const std::string& rest) -> std::optional<std::string> {
            if (!rest.empty())
                return std::nullopt;
            return driverStatus(write);
        });
    }
}

// Answers "0" also when no transfer was started or the last one went the other way. After "RR" at
// 1000 ms, "R2" gives "0" up to 2499 ms and a result from 2500 ms on, while "R4" stays at "0".
// Being stuck is tested first, so it hides a failure.
std::string NwDevice::driverStatus(bool write) {
    if (!driverTransfer_ || driverTransfer_->write != write || driverMode_ == DriverMode::Stuck ||
        clock().nowMs() - driverTransfer_->startMs < kDriverTransferMs)
        return "0";
    if (!driverTransfer_->reachable || driverMode_ == DriverMode::Failing)
        return "2";
    // The settings move once, at the first successful status query. Later queries still answer "1"
    // but do not overwrite values changed since.
    if (!driverTransfer_->done) {
        if (write) {
            driverOwn_ = {ms_, rc_, ic_, it_, dp_};
        } else {
            ms_ = driverOwn_.microstep;
            rc_ = driverOwn_.runCurrent;
            ic_ = driverOwn_.idleCurrent;
            it_ = driverOwn_.idleTime;
            dp_ = driverOwn_.direction;
        }
        driverTransfer_->done = true;
    }
    return "1";
}

}  // namespace sim
