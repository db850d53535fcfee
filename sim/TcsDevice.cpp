/*
 * Adapts the shared axis controller to a smaller command set: it rearranges the motor status word,
 * adds current, microstep and output commands, and ties some commands to a firmware number. The
 * handlers keep their state in the device's members and answer nullopt to anything malformed or
 * out of range. Registration order matters, because since() wraps a handler that must already
 * exist.
 */
#include "TcsDevice.h"

#include "sim/CommandWords.h"

namespace sim {

TcsDevice::TcsDevice(std::shared_ptr<Clock> clock, std::string address, int baud, HvGeometry geometry)
    : HvStoreDevice(std::move(clock), std::move(address), baud, geometry,
                    {kStoreLines, kPageLines, {32}, &programCode::NoWords()}) {
    tag_ = "TCQ";
    // Reads the stored address; the parameter of the same name has been moved from.
    name_ = tag_ + this->address();
    id_ = "ZRN-TC-S Stepper Controller";
    firmware_ = kFirmware;
    // Bit 0 moving, 1 accelerating, 2 decelerating, 3 -limit, 4 +limit, 5 home, 6 and 7 limit errors.
    on("MST", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        const long long hv = motorStatus();
        // These five bits keep their places, while the limit and home bits move. A status of 9
        // (moving, home) becomes 1 + 32 = 33.
        long long word = hv & (1 | 2 | 4 | 64 | 128);
        if (hv & 16)
            word |= 8;
        if (hv & 32)
            word |= 16;
        if (hv & 8)
            word |= 32;
        return std::to_string(word);
    });
    on("CUR", [this](const std::string& rest) -> std::optional<std::string> {
        if (!rest.empty())
            return std::nullopt;
        return std::to_string(motion_ != Motion::Idle ? curr_ : curi_);
    });
    setting("CURR", curr_, 0, 1500);
    setting("CURI", curi_, 0, 1500);
    on("MS", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return std::to_string(ms_);
        // Text without a leading "=" ends up as nullopt too, so one test below refuses both bad
        // syntax and values such as 3.
        auto v = rest[0] == '=' ? parseNumber(rest.substr(1)) : std::nullopt;
        if (!v || (*v != 1 && *v != 2 && *v != 4 && *v != 8 && *v != 16))
            return std::nullopt;
        ms_ = *v;
        return kOk;
    });
    setting("DL", dl_, 0, 1);
    // Outputs: "DO" the word (DO1 bit 0 .. DO3 bit 2), "DO=n" all three, "DOn" and "DOn=0|1" one.
    on("DO", [this](const std::string& rest) -> std::optional<std::string> {
        if (rest.empty())
            return std::to_string(outputs_);
        if (rest[0] == '=') {
            auto v = parseNumber(rest.substr(1));
            // Three outputs fit in 0 to 7; a value beyond that is refused whole, leaving the
            // outputs as they were.
            if (!v || *v < 0 || *v > 7)
                return std::nullopt;
            outputs_ = *v;
            return kOk;
        }
        if (rest[0] < '1' || rest[0] > '3')
            return std::nullopt;
        // For "DO2=1" the bit is 2, so outputs at 5 become 7.
        const long long bit = 1LL << (rest[0] - '1');
        if (rest.size() == 1)
            return std::to_string((outputs_ & bit) ? 1 : 0);
        if (rest.size() != 3 || rest[1] != '=' || (rest[2] != '0' && rest[2] != '1'))
            return std::nullopt;
        outputs_ = rest[2] == '1' ? (outputs_ | bit) : (outputs_ & ~bit);
        return kOk;
    });
    // With firmware 320, "DL" answers while "L" and "HL" are refused.
    since(322, "L");
    since(322, "HL");
    since(317, "DL");
    hasWords(commandWords::tcs());
}

std::string TcsDevice::productString() const {
    return "ZRN-TC-S TCQ" + address();
}

void TcsDevice::since(int version, const std::string& word) {
    // Fetched before on() registers the wrapper under the same word; a lookup from inside the
    // wrapper would find the wrapper itself.
    Handler inner = handlerOf(word);
    on(word, [this, version, inner](const std::string& rest) -> std::optional<std::string> {
        // Compared at each command and not at registration, so a change of firmware_ takes effect
        // with the next one.
        if (firmware_ < version)
            return std::nullopt;
        return inner(rest);
    });
}

}  // namespace sim
