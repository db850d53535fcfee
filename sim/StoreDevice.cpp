/*
 * Turns a model name into a program store and puts it behind the "SA" command. The constructor
 * picks the store's size, page length and line format from the name, and the model table supplies
 * the tag for the product string. Blocks from USB pass through usbCommandText() so that record
 * bytes stay whole, and the test hooks reach the store under the device's lock.
 */
#include "StoreDevice.h"

namespace sim {

namespace {

// A row with an empty tag would make knows() reject its model.
struct ModelRow {
    const char* model;
    const char* tag;
};
const ModelRow kModels[] = {
    {"KVX-21", "QMC"},  {"KVX-22", "QMD"}, {"KVX-41", "QMB"},  {"KVX-42", "QMA"},
    {"KVX-43", "QMA"},  {"KVX-44", "QMA"}, {"KVX-44F", "QMA"}, {"KVX-44S", "QMA"},
    {"KVX-44T", "QMA"}, {"XRL-X1", "QLA"}, {"XRL-X2", "QLB"},  {"XRL-E1", "QLC"},
};

constexpr long long kBlockLines = 2097152;

}  // namespace

bool StoreDevice::knows(const std::string& model) {
    return !tagOf(model).empty();
}

std::string StoreDevice::tagOf(const std::string& model) {
    for (const ModelRow& row : kModels) {
        if (model == row.model)
            return row.tag;
    }
    return {};
}

// store_ is sized from model_, since the parameter has been moved from by then, so model_ must
// stay declared before store_. The last flag goes by prefix and takes in KVX-44F, while the
// page-fill flag excepts KVX-44 alone.
StoreDevice::StoreDevice(std::shared_ptr<Clock> clock, std::string model, std::string address, int baud,
                         long long capacity)
    : Device(std::move(clock), std::move(address), baud),
      model_(std::move(model)),
      store_(capacity > 0          ? capacity
             : model_ == "KVX-44T" ? 4 * kBlockLines
             : model_ == "KVX-42"  ? 1700
                                   : 1785,
             model_ == "KVX-42" ? 170 : 85,
             // The KVX-44 takes each record as it comes: the loader sends it no page fill.
             model_ != "KVX-44", model_.rfind("KVX-44", 0) == 0) {
    on("SA", [this](const std::string& rest) { return store_.command(rest); });
}

std::string StoreDevice::productString() const {
    return model_ + " " + tagOf(model_) + address();
}

std::string StoreDevice::usbCommandText(const unsigned char* block, int length) const {
    std::string text = Device::usbCommandText(block, length);
    const std::string bytes(reinterpret_cast<const char*>(block), static_cast<std::size_t>(length));
    // In "SA5=" the sign is at 3, so 10 bytes are kept; a shorter block gives the base class's
    // text.
    const std::size_t eq = text.find('=');
    if (!store_.records() || text.rfind("SA", 0) != 0 || eq == std::string::npos || eq + 7 > bytes.size())
        return text;
    // "SA" + n + "=" and six bytes.
    return bytes.substr(0, eq + 7);
}

std::map<long long, std::string> StoreDevice::storedLines() const {
    auto guard = lock();
    return store_.lines();
}

void StoreDevice::putLine(long long index, const std::string& line) {
    auto guard = lock();
    store_.putLine(index, line);
}

}  // namespace sim
