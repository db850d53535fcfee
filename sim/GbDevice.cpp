#include "GbDevice.h"

#include "sim/CommandWords.h"

namespace sim {

namespace {
// The switches of the ZRN-GB's axis; it has no encoder, so no index pulse.
HvGeometry gbGeometry() {
    HvGeometry g;
    g.indexPitch = 0;
    return g;
}
}  // namespace

GbDevice::GbDevice(std::shared_ptr<Clock> clock, std::string address, int baud)
    : HvDevice(std::move(clock), std::move(address), baud, gbGeometry()) {
    tag_ = "GBQ";
    name_ = tag_ + this->address();
    id_ = kId;
    firmware_ = 316;
    words_ = &programCode::GbWords();
    storeLines_ = kStoreLines;
    di_ = 0;
    // "V0" to "V49"; no blank before the number.
    useVariables({kVariables, 0, 2, false});
    registerGbCommands();
    registerGates();
    hasWords(commandWords::gb());
}

std::string GbDevice::productString() const {
    auto guard = lock();
    return "ZRN-GB " + name_;
}

void GbDevice::registerGbCommands() {
    // "DO" the word, "DO1" and "DO2" one output, "DO1=0" or "=1" sets it.
    on("DO", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return std::to_string(do_);
        if (rest[0] != '1' && rest[0] != '2')
            return std::nullopt;
        long long bit = rest[0] == '1' ? 1 : 2;
        if (rest.size() == 1)
            return std::to_string((do_ & bit) != 0 ? 1 : 0);
        if (rest.size() != 3 || rest[1] != '=' || (rest[2] != '0' && rest[2] != '1'))
            return std::nullopt;
        do_ = rest[2] == '1' ? (do_ | bit) : (do_ & ~bit);
        return kOk;
    });
    setting("CUR", cur_, 100, 2000);
    setting("ACR", acr_, 100, 2000);
    setting("ICN", icn_, 1, 100);
    setting("DL", dl_, 0, 1);
    setting("POL", pol_, 0, 127);
    setting("DOBOOT", doBoot_, 0, 3);
    // The current the driver gives the motor now: the run current while it moves, the idle current
    // once it has stood for the idle time (in 10 ms units).
    on("CCR", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        std::int64_t now = clock().nowMs();
        if (motion_ != Motion::Idle)
            ccrIdle_ = now;
        return std::to_string(now - ccrIdle_ < icn_ * 10 ? cur_ : acr_);
    });
    on("STORE", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        stored_ = true;
        return kOk;
    });
}

void GbDevice::registerGates() {
    auto from = [this](long long version) {
        return [this, version](const std::string&) { return firmware_ >= version; };
    };
    require("DOBOOT", from(109));
    require("EOBOOT", from(110));
    for (const char* word : {"HL", "L", "LCA"})
        require(word, from(112));
    require("HCA", from(113));
    require("PS", from(300));
    // Per-thread commands ("SR0=", "SASTAT1", "SPC0", ...) come with multi-threading at 112; the bare
    // forms act on the main program.
    for (const char* word : {"SR", "SASTAT", "SPC"}) {
        require(word, [this](const std::string& rest) {
            return firmware_ >= 112 || rest.empty() || rest[0] == '=';
        });
    }
}

long long GbDevice::variable(int n) const {
    auto guard = lock();
    const auto i = variableIndex(n);
    return i ? vars_[*i] : 0;
}

void GbDevice::setVariable(int n, long long value) {
    auto guard = lock();
    if (const auto i = variableIndex(n))
        vars_[*i] = value;
}

long long GbDevice::runCurrent() const {
    auto guard = lock();
    return cur_;
}

long long GbDevice::polarity() const {
    auto guard = lock();
    return pol_;
}

long long GbDevice::autoRun() const {
    auto guard = lock();
    return sload_;
}

bool GbDevice::stored() const {
    auto guard = lock();
    return stored_;
}

}  // namespace sim
