// Marks a window busy for one exchange (and any message it shows), so that a timer tick arriving
// meanwhile returns at once instead of starting a second exchange.
#pragma once

class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};
