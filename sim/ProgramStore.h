// A program store behind "SA" commands, written in pages: a line written goes into its page's buffer
// and the page reaches the store when its last line is written, so a writer must fill a page to its end.
// Text stores keep compiled text lines and answer "" for a line that holds nothing; record stores keep
// six bytes of any value per line and answer six blanks for a line never written.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace sim {

class ProgramStore {
  public:
    ProgramStore(long long capacity, int pageSize, bool pagedWrites, bool records);

    // The rest of an "SA" command after the word: n reads line n, n=line writes it; nullopt rejects it.
    std::optional<std::string> command(const std::string& rest);

    long long capacity() const { return capacity_; }
    int pageSize() const { return pageSize_; }
    bool records() const { return records_; }
    const std::map<long long, std::string>& lines() const { return store_; }
    void putLine(long long index, const std::string& line) { store_[index] = line; }
    // One past the last line that holds something; 0 for an empty store.
    long long used() const { return store_.empty() ? 0 : store_.rbegin()->first + 1; }

  private:
    long long capacity_;
    int pageSize_;
    bool pagedWrites_;
    bool records_;
    std::map<long long, std::string> store_;
    std::map<long long, std::string> pageBuffer_;  // written lines of pages not yet complete
};

}  // namespace sim
