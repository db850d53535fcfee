#include "PollGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Sleep.h"

namespace platform {

namespace {

struct Gate {
    int polls = 0;          // PollScopes alive
    int pumping = 0;        // WaitSlice is handling events
    int closing = 0;        // a close is being handled
    bool cut = false;       // the poll under way is cut short
    bool pumped = false;    // events were handled since the outermost poll began
    long long pumpedAtMs = 0;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;  // input for after the poll
};

Gate& gate() {
    static Gate g;
    return g;
}

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// What closes a window: its title bar's close, Escape, and a press or release on a "Close" button.
bool Closes(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Shortcut:
            return receiver->isWidgetType() && receiver->inherits("QAbstractButton") &&
                   receiver->property("text").toString() == QStringLiteral("Close");
        default:
            return false;
    }
}

// Sits on the application while a poll handles events.
class Filter : public QObject {
  public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        Gate& g = gate();
        if (g.pumping == 0 || g.closing > 0)
            return false;
        if (Closes(receiver, event) && receiver->isWidgetType()) {
            // Handled now, its own exchanges and questions as at any other time.
            ++g.closing;
            QCoreApplication::sendEvent(receiver, event);
            --g.closing;
            return true;
        }
        if (event->type() == QEvent::Timer) {
            // One tick of each timer waits for the poll's end.
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            const bool known = std::any_of(g.held.begin(), g.held.end(), [&](const auto& h) {
                return h.first == receiver && h.second->type() == QEvent::Timer &&
                       static_cast<QTimerEvent*>(h.second.get())->timerId() == id;
            });
            if (!known)
                g.held.emplace_back(receiver, std::make_unique<QTimerEvent>(id));
            return true;
        }
        if (receiver->isWidgetType() && IsInput(event->type())) {
            g.held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
        return false;
    }
};

Filter* installedFilter() {
    static QPointer<Filter> filter;
    if (filter.isNull() && QCoreApplication::instance() != nullptr) {
        filter = new Filter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter.data();
}

void HandBackHeld() {
    auto held = std::move(gate().held);
    gate().held.clear();
    for (auto& [receiver, event] : held) {
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
}

}  // namespace

PollScope::PollScope() : cutBefore_(gate().cut) {
    if (gate().polls++ == 0)
        gate().pumped = false;
    gate().cut = false;
}

PollScope::~PollScope() {
    Gate& g = gate();
    g.cut = cutBefore_;
    if (--g.polls == 0)
        HandBackHeld();
}

void PollScope::CutCaught() {
    gate().cut = false;
}

bool PollUnderWay() {
    const Gate& g = gate();
    return g.polls > 0 && g.pumping == 0 && g.closing == 0;
}

void WaitSlice() {
    Gate& g = gate();
    if (!PollUnderWay())
        return;
    if (!g.cut && installedFilter() != nullptr) {
        ++g.pumping;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        --g.pumping;
        g.pumped = true;
        g.pumpedAtMs = MonotonicMs();
    }
    if (g.cut)
        throw WaitCut{};
}

void BetweenExchanges() {
    const Gate& g = gate();
    if (!g.pumped || MonotonicMs() - g.pumpedAtMs >= kPumpEveryMs)
        WaitSlice();
    else
        CheckCut();
}

void CheckCut() {
    if (gate().cut && PollUnderWay())
        throw WaitCut{};
}

void CutWaits() {
    if (gate().polls > 0)
        gate().cut = true;
}

bool WaitsCut() {
    return gate().cut;
}

int PollDescriptor(pollfd& descriptor, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    timeoutMs = std::max(timeoutMs, 0);
    if (!PollUnderWay())
        return ::poll(&descriptor, 1, timeoutMs);
    CheckCut();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Rounded up: a wait is never cut shorter than it was asked for (a 1 ms wait is no 0 ms poll).
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = ::poll(&descriptor, 1, static_cast<int>(std::clamp<long long>(left, 0, kWaitSliceMs)));
        if (ready != 0)
            return ready;
        WaitSlice();  // what came during the slice
        if (left <= kWaitSliceMs)
            return 0;
    }
}

}  // namespace platform
