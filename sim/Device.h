// A simulated device: answers one command at a time from a table of command words. Models derive from it
// and register their commands; the transports (bus, USB) ask it through respond().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/Clock.h"
#include "sim/Fault.h"

namespace sim {

enum class Link { Serial, Usb };

// What a transport sends back for one command.
struct Response {
    bool silent = false;  // nothing goes back
    bool vanish = false;  // the port or USB device disappears instead of answering
    std::string text;     // the reply text, unframed ("#" + address in front while the prefix is on)
    bool trailingLf = false;
    int delayMs = 0;
};

class Device {
  public:
    Device(std::shared_ptr<Clock> clock, std::string address, int baud);
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& address() const { return address_; }  // RS-485 address "01" .. "99"
    int baud() const { return baud_; }
    virtual std::string productString() const = 0;  // the model's own USB product string
    // The product string the USB transports report: the one set here, else the model's own.
    std::string usbProductString() const;
    void setProductString(std::string text);  // empty: the model's own again

    // The device's own answer to one command (no faults, no prefix): "?" + the word for a word the model
    // lacks,
    // "?" + the command for one it refuses or does not know at all.
    std::string command(const std::string& text);
    // The answer as it goes out on a link: faults applied, "#" + address in front while the prefix is on.
    Response respond(const std::string& text, Link link);
    // A broadcast: carried out, never answered.
    void obey(const std::string& text);

    // The command a USB block carries: its bytes before the first zero byte. A model whose commands hold
    // bytes of any value reads the block itself.
    virtual std::string usbCommandText(const unsigned char* block, int length) const;
    // A USB or HID transport opened the device for a client.
    virtual void opened() {}

    FaultSet& faults() { return faults_; }
    bool replyPrefix() const;  // "RT": replies begin with "#" and the address
    void setReplyPrefix(bool on);
    Clock& clock() const { return *clock_; }

    // Brings the model's motion and programs up to the clock's time.
    void update();

  protected:
    // Gets the rest of the command after the word; nullopt rejects it ("?" + command).
    using Handler = std::function<std::optional<std::string>(const std::string& rest)>;
    // Registers a command word; the longest registered word that begins a command takes it.
    void on(const std::string& word, Handler handler);
    // A numeric setting: the bare word queries it, "=" + number sets it within [min, max].
    void setting(const std::string& word, long long& value, long long min, long long max);
    // The registered word answers only while `available` says so for the rest of the command (a firmware that
    // lacks the command rejects it: "?" + command).
    void require(const std::string& word, std::function<bool(const std::string& rest)> available);
    // The handler of a registered word (empty when none).
    Handler handlerOf(const std::string& word) const;
    // The command words this model has; a command that begins with any other registered word answers "?" and
    // that word, as the device answers a command it does not know. Every word named must be registered.
    void hasWords(const std::vector<std::string>& words);
    virtual void advanceTo(std::int64_t nowMs) { (void)nowMs; }
    // Lines the device sends on its own, each ended by CR, that go out on a serial link in front of the
    // next reply; taking them empties the queue.
    virtual std::string takeUnsolicited() { return {}; }

    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }
    // A command carried out where the model's time already stands (its own program's commands).
    std::string perform(const std::string& text) { return dispatch(text); }

    // A whole decimal number with an optional sign and leading blanks, within 32 bits.
    static std::optional<long long> parseNumber(const std::string& text);
    static const std::string kOk;

  private:
    // A registered word as dispatch() looks for it.
    struct Word {
        std::string text;
        const Handler* handler;
        bool known;  // one of the model's command words
    };

    std::string dispatch(const std::string& text);
    void indexWords();

    std::shared_ptr<Clock> clock_;
    std::string address_;
    int baud_;
    long long replyPrefix_ = 0;
    FaultSet faults_;
    std::map<std::string, Handler> handlers_;
    std::set<std::string> words_;  // empty: every registered word
    // The registered words by their first character, each list longest first; empty until a command
    // needs it, emptied when a word is registered.
    std::vector<std::vector<Word>> byFirst_;
    std::string productOverride_;
    mutable std::recursive_mutex mutex_;
};

}  // namespace sim
