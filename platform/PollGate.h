// A window polls its device on the window thread, one exchange after the other. While a poll waits for
// a reply, and between its exchanges, the events that close a window are handled at once: a click on a
// "Close" button, Escape, the title bar's close. The user's other input is held and handed back to the
// event loop when the poll is over, and so is one tick of each timer that came, so no tick starts
// meanwhile.
// A window that closes while its own poll is under way cuts that poll short: the wait under way ends
// and so does every later one, each by throwing WaitCut, which the poll catches (PollScope). What the
// cut exchange would have done with its reply (a loss, a message) is not done.
#pragma once

#include <poll.h>

namespace platform {

// Thrown by a wait of a cut poll. No std::exception: no exchange takes it for a failed one.
struct WaitCut {};

// The longest a poll's wait goes without handling the window's events.
constexpr int kWaitSliceMs = 10;

// A poll is under way while one lives; they nest. The outermost hands the held input back as it ends.
class PollScope {
  public:
    PollScope();
    ~PollScope();
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;
    // The poll caught WaitCut (or ended): its cut is over.
    void CutCaught();

  private:
    bool cutBefore_;
};

// A poll is under way, and no window's close is being handled.
bool PollUnderWay();

// A point of a poll's wait or between its exchanges: the closes that came are handled. Throws WaitCut
// when the poll is cut. Outside a poll, and while a close is being handled (its own exchanges), nothing.
void WaitSlice();

// Throws WaitCut when the poll under way is cut (a wait about to begin), without handling events.
void CheckCut();

// A poll's quick exchanges and short pauses handle the window's events at most this often: each
// handling lays out and paints what the poll has shown so far, so a busy line pays for it in
// exchanges, while a Close still acts well within 0.1 s.
constexpr int kPumpEveryMs = 40;

// A point between a poll's exchanges: as WaitSlice at the poll's first and then at most every
// kPumpEveryMs (a sweep of quick exchanges handles a close as its waits do).
void BetweenExchanges();

// The poll under way is cut short: its window closes.
void CutWaits();
bool WaitsCut();

// poll(2) on one descriptor for up to `timeoutMs`; inside a poll in slices, handling closes between
// them (WaitSlice). The result of poll(2): 0 when the time ran out.
int PollDescriptor(pollfd& descriptor, int timeoutMs);

}  // namespace platform
