#include "HvStoreDevice.h"

#include <utility>

namespace sim {

HvStoreDevice::HvStoreDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry,
                             StoreLayout layout)
    : HvDevice(std::move(clock), std::move(address), baud, geometry),
      programs_(layout.storeLines, layout.pageLines, true, false),
      storeVars_(static_cast<std::size_t>(layout.variables)) {
    on("V", [this](const std::string& rest) -> std::optional<std::string> {
        const std::string text = !rest.empty() && rest[0] == ' ' ? rest.substr(1) : rest;
        const std::size_t eq = text.find('=');
        const std::string number = text.substr(0, eq);
        if (number.empty() || number.size() > 2 ||
            number.find_first_not_of("0123456789") != std::string::npos ||
            static_cast<std::size_t>(std::stoi(number)) >= storeVars_.size())
            return std::nullopt;
        long long& v = storeVars_[static_cast<std::size_t>(std::stoi(number))];
        if (eq == std::string::npos)
            return std::to_string(v);
        auto value = parseNumber(text.substr(eq + 1));
        if (!value)
            return std::nullopt;
        v = *value;
        return kOk;
    });
    on("SA", [this](const std::string& rest) { return programs_.command(rest); });
}

std::map<long long, std::string> HvStoreDevice::storedLines() const {
    auto guard = lock();
    return programs_.lines();
}

long long HvStoreDevice::variable(int n) const {
    auto guard = lock();
    return storeVars_.at(static_cast<std::size_t>(n));
}

long long HvStoreDevice::programLines() const {
    return programs_.used();
}

}  // namespace sim
