// Where a setting's value came from: read from the device (a reply of its field's form), set by the
// user, loaded from a parameter file, or not read. A value that was not read has no value at all, so it
// cannot be written back; a download, write or save that would send one sends nothing and names it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace setting {

enum class Origin { NotRead, Read, User, File };

// A setting's value with its origin. One that is not read holds nothing.
template <class T>
class Value {
  public:
    Value() = default;  // not read
    Value(T value, Origin origin) {
        if (origin != Origin::NotRead) {
            value_ = std::move(value);
            origin_ = origin;
        }
    }
    // A reply taken in its field's form: nothing (an error reply, junk, no reply) leaves it not read.
    static Value FromReply(std::optional<T> parsed) {
        return parsed ? Value(std::move(*parsed), Origin::Read) : Value();
    }

    Origin origin() const { return origin_; }
    bool known() const { return origin_ != Origin::NotRead; }
    // The value; nothing for a setting that was not read.
    const std::optional<T>& get() const { return value_; }

  private:
    std::optional<T> value_;
    Origin origin_ = Origin::NotRead;
};

// The words a refusal ends with: what was about to happen ("downloading", "writing", "saving").
// "A could not be read from the device; read it again or set it before downloading." (several names
// joined by ", " and "and"; after the first eight, "and N more"). Without an action (a read that
// left them not read): "A could not be read from the device."
std::string NotReadMessage(const std::vector<std::string>& names, const std::string& action = "downloading");

// A setting by the name the user knows and whether its value is known.
struct Named {
    std::string name;
    bool known;
};
// The message for the settings not known, in their order; nothing when all are known.
std::optional<std::string> Refusal(const std::vector<Named>& settings, const std::string& action = "downloading");

}  // namespace setting
