#include "common/core/SettingOrigin.h"

namespace setting {

std::string NotReadMessage(const std::vector<std::string>& names, const std::string& action) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    const bool one = names.size() == 1;
    return list + " could not be read from the device; read " + (one ? "it" : "them") + " again or set " +
           (one ? "it" : "them") + " before " + action + ".";
}

std::optional<std::string> Refusal(const std::vector<Named>& settings, const std::string& action) {
    std::vector<std::string> names;
    for (const Named& s : settings) {
        if (!s.known)
            names.push_back(s.name);
    }
    if (names.empty())
        return std::nullopt;
    return NotReadMessage(names, action);
}

}  // namespace setting
