// Marks a window busy for one exchange (and any message it shows), so that a timer tick arriving
// meanwhile returns at once instead of starting a second exchange.
#pragma once

class ReentryScope {
  public:
    explicit ReentryScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~ReentryScope() { busy_ = false; }
    ReentryScope(const ReentryScope&) = delete;
    ReentryScope& operator=(const ReentryScope&) = delete;

  private:
    bool& busy_;
};
