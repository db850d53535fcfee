// Marks a window or a link busy for one exchange or modal view (and any message it shows), so that a timer tick
// arriving meanwhile returns at once instead of starting a second exchange. Scopes nest: the flag
// goes back to what it was when the scope began.
#pragma once

class ReentryScope {
  public:
    explicit ReentryScope(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
    ~ReentryScope() { busy_ = was_; }
    ReentryScope(const ReentryScope&) = delete;
    ReentryScope& operator=(const ReentryScope&) = delete;

  private:
    bool& busy_;
    bool was_;
};
