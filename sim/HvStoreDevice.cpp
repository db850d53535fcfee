/*
 * Backs the base controller's program threads with a separate store, programs_. "SA" commands and
 * putLine() reach it, and the threads read it through the overrides programLines(), storedLine()
 * and findLine(). Those three take no lock, while storedLines() and putLine() lock for themselves.
 */
#include "HvStoreDevice.h"

#include <utility>

namespace sim {

HvStoreDevice::HvStoreDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry,
                             StoreLayout layout)
    : HvDevice(std::move(clock), std::move(address), baud, geometry),
      programs_(layout.storeLines, layout.pageLines, true, false) {
    // Base members cannot be set in the initialiser list, so the model's variables and word table
    // replace the ZRN-HV's here.
    useVariables(layout.variables);
    words_ = layout.words;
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

std::optional<std::string> HvStoreDevice::storedLine(long long index) const {
    const auto it = programs_.lines().find(index);
    // An index without a line gives nothing, which differs from a stored empty line.
    if (it == programs_.lines().end())
        return std::nullopt;
    return it->second;
}

std::optional<long long> HvStoreDevice::findLine(const std::string& text) const {
    // Runs in ascending index order: with equal lines at 3 and 9, the answer is 3.
    for (const auto& [index, line] : programs_.lines()) {
        if (line == text)
            return index;
    }
    return std::nullopt;
}

}  // namespace sim
