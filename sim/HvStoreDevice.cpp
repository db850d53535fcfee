#include "HvStoreDevice.h"

#include <utility>

namespace sim {

HvStoreDevice::HvStoreDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry,
                             StoreLayout layout)
    : HvDevice(std::move(clock), std::move(address), baud, geometry),
      programs_(layout.storeLines, layout.pageLines, true, false) {
    useVariables(layout.variables);
    readsProgram_ = false;  // its store holds its own model's codes
    on("SA", [this](const std::string& rest) { return programs_.command(rest); });
}

std::map<long long, std::string> HvStoreDevice::storedLines() const {
    auto guard = lock();
    return programs_.lines();
}

void HvStoreDevice::putLine(long long index, const std::string& line) {
    auto guard = lock();
    programs_.putLine(index, line);
}

long long HvStoreDevice::programLines() const {
    return programs_.used();
}

}  // namespace sim
