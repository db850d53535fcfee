/*
 * Turns a command text into a reply through a table of handlers keyed by command word. A transport
 * calls respond(), which first collects the faults due, then runs command() unless a fault
 * prevents it, and finally adds prefix and queued lines. command() holds the lock, brings the
 * model up to the clock and lets dispatch() pick the handler. The mutex is recursive, so code
 * already under the lock can call back into the device. Models register words first and then
 * restrict them with require() and hasWords().
 */
#include "Device.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace sim {

const std::string Device::kOk = "OK";

Device::Device(std::shared_ptr<Clock> clock, std::string address, int baud)
    : clock_(std::move(clock)), address_(std::move(address)), baud_(baud) {
    setting("RT", replyPrefix_, 0, 1);
}

void Device::on(const std::string& word, Handler handler) {
    handlers_[word] = std::move(handler);
    // An emptied index makes the next dispatch() rebuild it; otherwise a new word would stay
    // unfound.
    byFirst_.clear();
}

// The handler keeps a reference to `value`, so the variable must live as long as the handler; a
// member of the device does. With RT and its range 0 to 1, "RT" returns the number, "RT=1" stores
// it and returns OK, and "RT=2" or "RTX" is refused with the old value kept.
void Device::setting(const std::string& word, long long& value, long long min, long long max) {
    on(word, [&value, min, max](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return std::to_string(value);
        if (rest[0] != '=')
            return std::nullopt;
        auto v = parseNumber(rest.substr(1));
        if (!v || *v < min || *v > max)
            return std::nullopt;
        value = *v;
        return kOk;
    });
}

// Wraps the handler registered at this moment, so it must follow on(): an unregistered word is
// silently skipped, and a later on() for the word drops the check. The index needs no rebuild,
// because the wrapper replaces the handler in the same map entry the index points to.
void Device::require(const std::string& word, std::function<bool(const std::string& rest)> available) {
    auto it = handlers_.find(word);
    if (it == handlers_.end())
        return;
    Handler inner = std::move(it->second);
    it->second = [inner = std::move(inner),
                  available = std::move(available)](const std::string& rest) -> std::optional<std::string> {
        if (!available(rest))
            return std::nullopt;
        return inner(rest);
    };
}

std::string Device::usbProductString() const {
    auto guard = lock();
    return productOverride_.empty() ? productString() : productOverride_;
}

void Device::setProductString(std::string text) {
    auto guard = lock();
    productOverride_ = std::move(text);
}

Device::Handler Device::handlerOf(const std::string& word) const {
    auto it = handlers_.find(word);
    return it == handlers_.end() ? Handler() : it->second;
}

// Checks all the words before storing any, so a throw leaves the earlier set in force. An empty
// list lifts the restriction, since an empty set means every registered word is known.
void Device::hasWords(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (handlers_.find(word) == handlers_.end())
            throw std::logic_error("no handler for the command word " + word);
    }
    words_ = std::set<std::string>(words.begin(), words.end());
    byFirst_.clear();
}

std::optional<long long> Device::parseNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    std::size_t digits = i + ((text[i] == '-' || text[i] == '+') ? 1 : 0);
    if (digits >= text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) {
        return std::nullopt;
    }
    // Ten digits at most keep strtoll from overflowing; the range check then catches cases such as
    // 2147483648. Leading zeros count as digits too.
    if (text.size() - digits > 10)
        return std::nullopt;
    long long v = std::strtoll(text.c_str() + i, nullptr, 10);
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return v;
}

void Device::update() {
    auto guard = lock();
    advanceTo(clock_->nowMs());
}

void Device::indexWords() {
    byFirst_.assign(256, {});
    for (const auto& [word, handler] : handlers_) {
        // The cast keeps bytes above 127 from becoming negative indexes. Pointers to the handlers
        // stay valid because map entries do not move when others are added.
        if (!word.empty())
            byFirst_[static_cast<unsigned char>(word[0])].push_back(
                {word, &handler, words_.empty() || words_.count(word) > 0});
    }
    for (auto& words : byFirst_) {
        std::sort(words.begin(), words.end(),
                  [](const Word& a, const Word& b) { return a.text.size() > b.text.size(); });
    }
}

// The longest registered word that begins the command takes it.
std::string Device::dispatch(const std::string& text) {
    if (byFirst_.empty())
        indexWords();
    if (!text.empty()) {
        for (const Word& word : byFirst_[static_cast<unsigned char>(text[0])]) {
            if (word.text.size() > text.size() || text.compare(0, word.text.size(), word.text) != 0)
                continue;
            if (!word.known)
                return "?" + word.text;
            if (auto reply = (*word.handler)(text.substr(word.text.size())))
                return *reply;
            // A refusal ends the search: shorter words that also match are not tried, and the
            // whole command is echoed after "?".
            break;
        }
    }
    return "?" + text;
}

std::string Device::command(const std::string& text) {
    auto guard = lock();
    advanceTo(clock_->nowMs());
    std::string reply = dispatch(text);
    // Time may have moved on while the handler ran, so whatever fell due meanwhile is applied
    // before the lock is released.
    advanceTo(clock_->nowMs());
    return reply;
}

void Device::obey(const std::string& text) {
    command(text);
}

bool Device::replyPrefix() const {
    auto guard = lock();
    return replyPrefix_ != 0;
}

void Device::setReplyPrefix(bool on) {
    auto guard = lock();
    replyPrefix_ = on ? 1 : 0;
}

Response Device::respond(const std::string& text, Link link) {
    Response r;
    std::optional<std::string> replacement;
    bool carriedOut = true;
    // All matching faults combine: delays add up (50 and 20 give 70 ms), while the first
    // replacement text wins. Silence, vanish and error keep the command from running; empty,
    // garbage and auto-line replies let it run and hide its real answer.
    for (const Fault& f : faults_.take(text, link == Link::Usb)) {
        switch (f.kind) {
            case FaultKind::Silence:
                r.silent = true;
                carriedOut = false;
                break;
            case FaultKind::Vanish:
                r.vanish = true;
                carriedOut = false;
                break;
            case FaultKind::ErrorReply:
                if (!replacement)
                    replacement = f.text.empty() ? "?" + text : f.text;
                carriedOut = false;
                break;
            case FaultKind::EmptyReply:
            case FaultKind::UsbEmptyReply:
                if (!replacement)
                    replacement = "";
                break;
            case FaultKind::Garbage:
                if (!replacement)
                    replacement = f.text.empty() ? std::string("\x7f~%\xfe\x1b?!") : f.text;
                break;
            case FaultKind::AutoLine:
                if (!replacement)
                    replacement = f.text.empty() ? "$" + address_ + "STOP" : f.text;
                break;
            case FaultKind::TrailingLf:
                r.trailingLf = true;
                break;
            case FaultKind::Delay:
                r.delayMs += f.delayMs;
                break;
            case FaultKind::UsbOpenFail:
                break;
        }
    }
    if (r.silent || r.vanish)
        return r;
    std::string reply = carriedOut ? command(text) : std::string();
    // A replacement goes out as it is, without prefix, and leaves queued lines for a later reply.
    if (replacement) {
        r.text = *replacement;
        return r;
    }
    // The prefix is read after the command ran, so at address 01 "RT=1" is itself answered "#01OK"
    // and "RT=0" plain "OK".
    r.text = replyPrefix() ? "#" + address_ + reply : reply;
    if (link == Link::Serial) {
        auto guard = lock();
        r.text = takeUnsolicited() + r.text;
    }
    return r;
}

}  // namespace sim
