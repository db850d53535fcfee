// The run every console's windows go through on each of their links: the user clicks Close in one
// state of the link (idle, while a query is silent, during the first USB wait after a query went
// silent, while a sweep of the poll is under way), and the window hides within 0.1 s of the test
// clock, with nothing sent to the device after the click (the windows' own shutdowns send nothing)
// and no message from the poll after it. The click is posted as the user's is, so it is handled only
// where the program handles events while it polls.
#pragma once

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/FrameLog.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

namespace testsupport {

enum class CloseState {
    Idle,          // between ticks, every query answered
    QuerySilent,   // a query has been silent for seconds (the poll's short waits over USB)
    FirstUsbWait,  // during the first, usual wait after the query went silent
    Sweep,         // the click comes as a tick's sweep of queries begins
};

struct CloseCase {
    const char* name;
    CloseState state;
};

inline void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

// The states a window on a link has: the first USB wait only on USB.
inline std::vector<CloseCase> CloseCases(bool usb) {
    std::vector<CloseCase> cases = {{.name = "Idle", .state = CloseState::Idle},
                                    {.name = "QuerySilent", .state = CloseState::QuerySilent},
                                    {.name = "Sweep", .state = CloseState::Sweep}};
    if (usb)
        cases.push_back({.name = "FirstUsbWait", .state = CloseState::FirstUsbWait});
    return cases;
}

// What the run needs of a window on its device.
struct ClosingWindow {
    QWidget* window;
    QAbstractButton* close;
    QTimer* timer;               // the window's poll timer, stopped by the close (nullptr: not looked at)
    std::function<void()> tick;  // one tick of it
    std::string silent;          // the query made silent, as it is sent
};

// What it needs of the rig.
struct CloseRig {
    std::function<std::int64_t()> nowMs;                                   // the test clock
    std::function<void(std::int64_t ms, std::function<void()>)> atClock;  // ConsoleRig::atClock
    std::function<std::vector<sim::LoggedFrame>()> frames;                // every frame and reply so far
    std::function<void(const std::string& command)> silence;              // the query goes silent for good
};

// The user's click on `button`, in the window system's queue.
inline void PostClick(QAbstractButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    }
}

// Notes the test clock when the window hides.
class HideWatch : public QObject {
  public:
    HideWatch(QWidget* window, std::function<std::int64_t()> now) : now_(std::move(now)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !hiddenAt)
            hiddenAt = now_();
        return false;
    }
    std::optional<std::int64_t> hiddenAt;

  private:
    std::function<std::int64_t()> now_;
};

inline std::vector<std::string> FramesInSince(const std::vector<sim::LoggedFrame>& all, std::size_t from) {
    std::vector<std::string> in;
    for (std::size_t k = from; k < all.size(); ++k) {
        if (all[k].direction == sim::LoggedFrame::Direction::In)
            in.push_back(all[k].bytes);
    }
    return in;
}

inline void RunCloseAtOnce(ScriptedUi& ui, CloseState state, const ClosingWindow& w, const CloseRig& rig) {
    ui.allowAnyMessages();
    // A window that is deleted as it closes (the event loop deletes it) counts as hidden, and its
    // timer as stopped.
    const QPointer<QWidget> window(w.window);
    const QPointer<QTimer> timer(w.timer);
    const auto tick = [&] {
        if (window)
            w.tick();
    };
    window->show();
    TickFor(tick, 200);  // the poll runs
    ASSERT_TRUE(window->isVisible());
    // The ticks, with the event loop between them.
    const auto tickUntilHidden = [&](long long ms) {
        TickFor(tick, ms, [&] { return !window || !window->isVisible(); },
                [] { QCoreApplication::sendPostedEvents(); });
    };

    HideWatch watch(w.window, rig.nowMs);
    std::int64_t clickedAt = -1;
    std::size_t framesAtClick = 0;
    std::size_t messagesAtClick = 0;
    const auto click = [&] {
        clickedAt = rig.nowMs();
        framesAtClick = rig.frames().size();
        messagesAtClick = ui.messages().size();
        PostClick(w.close);
    };
    switch (state) {
        case CloseState::Idle:
            click();
            QCoreApplication::sendPostedEvents();  // the event loop between ticks
            break;
        case CloseState::QuerySilent:
            rig.silence(w.silent);
            TickFor(tick, 3000);  // the loss said, the query asked again once a second
            ASSERT_TRUE(window->isVisible());
            rig.atClock(rig.nowMs() + 1100, click);  // in the query's next wait, or as the next tick begins
            tickUntilHidden(10000);
            break;
        case CloseState::FirstUsbWait:
            rig.silence(w.silent);
            rig.atClock(rig.nowMs() + 1000, click);  // a second into the usual wait
            tickUntilHidden(10000);
            break;
        case CloseState::Sweep:
            click();
            tick();
            break;
    }
    ASSERT_GE(clickedAt, 0) << "the click came";
    ASSERT_TRUE(watch.hiddenAt) << "the window hid";
    EXPECT_LE(*watch.hiddenAt - clickedAt, 100) << "hidden within 0.1 s of the click";
    EXPECT_THAT(FramesInSince(rig.frames(), framesAtClick), ::testing::IsEmpty()) << "nothing sent after it";
    EXPECT_EQ(ui.messages().size(), messagesAtClick) << "no message after it";
    if (timer) {
        EXPECT_FALSE(timer->isActive()) << "no tick after it";
    }
}

}  // namespace testsupport
