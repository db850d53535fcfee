/*
 * Parses one read or write, answers reads from the store alone, and holds paged writes in a buffer
 * until the page's last line moves them over.
 */
#include "ProgramStore.h"

namespace sim {

namespace {
const std::string kBlank(6, ' ');
}

ProgramStore::ProgramStore(long long capacity, int pageSize, bool pagedWrites, bool records)
    : capacity_(capacity), pageSize_(pageSize), pagedWrites_(pagedWrites), records_(records) {}

std::optional<std::string> ProgramStore::command(const std::string& rest) {
    const std::size_t eq = rest.find('=');
    const std::string number = rest.substr(0, eq);
    // At most eight digits, so stoll cannot overflow; a sign is refused.
    if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long n = std::stoll(number);
    // A read may name the line just past the end, a write may not.
    if (n > capacity_ || (eq != std::string::npos && n == capacity_))
        return std::nullopt;
    if (eq == std::string::npos) {
        auto it = store_.find(n);
        if (it != store_.end())
            return it->second;
        return records_ ? kBlank : std::string();
    }
    std::string line = rest.substr(eq + 1);
    if (records_) {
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
            // Blank lines are erased, not stored, so used() does not count them.
            if (it->second.empty() || it->second == kBlank)
                store_.erase(it->first);
            else
                store_[it->first] = it->second;
            it = pageBuffer_.erase(it);
        }
    }
    return "OK";
}

}  // namespace sim
