#include "StoreDevice.h"

namespace sim {

namespace {

struct ModelRow {
    const char* model;
    const char* tag;
};
const ModelRow kModels[] = {
    {"KVX-21", "QMC"},  {"KVX-22", "QMD"}, {"KVX-41", "QMB"},  {"KVX-42", "QMA"},
    {"KVX-43", "QMA"},  {"KVX-44", "QMA"}, {"KVX-44F", "QMA"}, {"KVX-44S", "QMA"},
    {"KVX-44T", "QMA"}, {"XRL-X1", "QLA"}, {"XRL-X2", "QLB"},  {"XRL-E1", "QLC"},
};

const std::string kBlank(6, ' ');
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

StoreDevice::StoreDevice(std::shared_ptr<Clock> clock, std::string model, std::string address, int baud,
                         long long capacity)
    : Device(std::move(clock), std::move(address), baud),
      model_(std::move(model)),
      pageSize_(model_ == "KVX-42" ? 170 : 85),
      // The KVX-44 takes each record as it comes: the loader sends it no page fill.
      pagedWrites_(model_ != "KVX-44"),
      recordModel_(model_.rfind("KVX-44", 0) == 0),
      capacity_(capacity > 0          ? capacity
                : model_ == "KVX-44T" ? 4 * kBlockLines
                : pageSize_ == 170    ? 1700
                                      : 1785) {
    on("SA", [this](const std::string& rest) { return sa(rest); });
}

std::string StoreDevice::productString() const {
    return model_ + " " + tagOf(model_) + address();
}

std::string StoreDevice::usbCommandText(const unsigned char* block, int length) const {
    std::string text = Device::usbCommandText(block, length);
    const std::string bytes(reinterpret_cast<const char*>(block), static_cast<std::size_t>(length));
    const std::size_t eq = text.find('=');
    if (!recordModel_ || text.rfind("SA", 0) != 0 || eq == std::string::npos || eq + 7 > bytes.size())
        return text;
    // "SA" + n + "=" and six bytes.
    return bytes.substr(0, eq + 7);
}

std::optional<std::string> StoreDevice::sa(const std::string& rest) {
    const std::size_t eq = rest.find('=');
    const std::string number = rest.substr(0, eq);
    if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long n = std::stoll(number);
    if (n > capacity_ || (eq != std::string::npos && n == capacity_))
        return std::nullopt;
    if (eq == std::string::npos) {
        auto it = store_.find(n);
        if (it != store_.end())
            return it->second;
        return recordModel_ ? kBlank : std::string();
    }
    std::string line = rest.substr(eq + 1);
    if (recordModel_) {
        if (!line.empty() && line.size() != 6)
            return std::nullopt;
        if (line.empty())
            line = kBlank;
    } else if (line.find_first_not_of(' ') == std::string::npos) {
        line.clear();
    }
    pageBuffer_[n] = line;
    // The last line of a page brings the page into the store.
    if (!pagedWrites_ || n % pageSize_ == pageSize_ - 1) {
        const long long first = pagedWrites_ ? n - (pageSize_ - 1) : n;
        for (auto it = pageBuffer_.lower_bound(first); it != pageBuffer_.end() && it->first <= n;) {
            if (it->second.empty() || it->second == kBlank)
                store_.erase(it->first);
            else
                store_[it->first] = it->second;
            it = pageBuffer_.erase(it);
        }
    }
    return kOk;
}

std::map<long long, std::string> StoreDevice::storedLines() const {
    auto guard = lock();
    return store_;
}

void StoreDevice::putLine(long long index, const std::string& line) {
    auto guard = lock();
    store_[index] = line;
}

}  // namespace sim
