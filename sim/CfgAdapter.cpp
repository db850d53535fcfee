/*
 * Passes line commands on to a configuration driver and reports the level the driver puts on F. An
 * "E=", "D=" or "P=" command sets a line, which may step the driver's handshake or clock a data
 * bit; "F" then reads the answer. Both kinds end in countExchange(), which adds the failure and
 * unplug faults when their counts are reached.
 */
#include "CfgAdapter.h"

#include "sim/UsbEndpoint.h"

namespace sim {

CfgAdapter::CfgAdapter(std::shared_ptr<Clock> clock, CfgDriver::Profile profile, int version)
    : Device(std::move(clock), "90", 9600), driver_(profile, version) {
    registerCommands();
}

std::string CfgAdapter::usbCommandText(const unsigned char* block, int length) const {
    std::string text = usbBlockText(block, length);
    // For a text of spaces only, npos + 1 wraps to 0 and the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// exchanges_ is not reset, so the count for setFailAfter() runs on across openings.
void CfgAdapter::opened() {
    auto guard = lock();
    driver_.reset();
    shownF_ = driver_.f();
    pendingQueries_ = 0;
}

int CfgAdapter::line(char name) const {
    auto guard = lock();
    return name == 'E' ? e_ : name == 'D' ? d_ : p_;
}

void CfgAdapter::setFailAfter(int exchanges) {
    auto guard = lock();
    failAfter_ = exchanges;
    // With n = 3 the fault is added once two exchanges are counted. For n = 1 countExchange()
    // would come too late, so it is added here at once.
    if (failAfter_ > 0 && exchanges_ >= failAfter_ - 1)
        faults().add({FaultKind::Silence, "*", 0, 0, {}});
}

// The clock edge that completes a byte is not yet the byte's end: a read byte still has its F query, a
// written one its falling clock.
void CfgAdapter::countExchange(bool endsAByte) {
    ++exchanges_;
    if (failAfter_ > 0 && exchanges_ == failAfter_ - 1)
        faults().add({FaultKind::Silence, "*", 0, 0, {}});
    if (unplugAt_ > 0 && !unplugged_ && endsAByte && driver_.bytesMoved() >= unplugAt_) {
        unplugged_ = true;
        faults().add({FaultKind::Vanish, "*", 0, 0, {}});
    }
}

void CfgAdapter::registerCommands() {
    for (char name : {'E', 'D', 'P'}) {
        int& level = name == 'E' ? e_ : name == 'D' ? d_ : p_;
        on(std::string(1, name) + "=",
           [this, name, &level](const std::string& rest) -> std::optional<std::string> {
               if (rest != "0" && rest != "1")
                   return std::nullopt;
               level = rest == "1" ? 1 : 0;
               driver_.setLine(name, level);
               countExchange(!(name == 'D' && level == 1));
               return kOk;
           });
    }
    on("F", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        // With a latency of 2 two queries still show the old level and the third the new one. If F
        // returns to the shown level meanwhile, the count starts again.
        if (driver_.f() == shownF_) {
            pendingQueries_ = 0;
        } else if (++pendingQueries_ > latency_) {
            shownF_ = driver_.f();
            pendingQueries_ = 0;
        }
        countExchange(true);
        return std::to_string(shownF_);
    });
}

}  // namespace sim
