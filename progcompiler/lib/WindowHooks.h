// What the stages see of the window: its label, its two progress bars, its message box and its events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace compiler {

// Every hook may be empty (tests, no window).
struct WindowHooks {
    std::function<void(const std::string&)> label;       // the text of `label`
    std::function<void(std::int32_t)> progress;          // value of `Progress` (maximum 1000)
    std::function<void(std::int32_t)> taskMax;           // maximum of `CurrentTask`
    std::function<void(std::int32_t)> taskValue;         // value of `CurrentTask`
    std::function<void()> yield;                         // let the window system process its events
    std::function<void(const std::string&)> messageBox;  // a message with an OK button

    void setTaskMax(std::int32_t max) const {
        taskCalls_ = 0;
        if (taskMax)
            taskMax(max);
    }
    // Shows value in `CurrentTask` for the first call after setTaskMax and then every kTaskShowEvery
    // calls: the window redraws at most every 50 ms, and a call per line would cost more than the line.
    void showTask(std::int32_t value) const {
        if (taskCalls_++ % kTaskShowEvery == 0 && taskValue)
            taskValue(value);
    }
    // Shows item in `CurrentTask` and yields when item is a multiple of 10,000 (0 included).
    void taskItem(std::int32_t item) const {
        showTask(item);
        if (item % 10000 == 0)
            letEventsRun();
    }
    static constexpr std::uint32_t kTaskShowEvery = 1000;

    void letEventsRun() const {
        if (yield)
            yield();
    }
    void showLabel(const std::string& text) const {
        if (label)
            label(text);
    }
    void showProgress(std::int32_t value) const {
        if (progress)
            progress(value);
    }
    void showMessage(const std::string& text) const {
        if (messageBox)
            messageBox(text);
    }

  private:
    mutable std::uint32_t taskCalls_ = 0;
};

}  // namespace compiler
