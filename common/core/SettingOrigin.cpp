#include "common/core/SettingOrigin.h"

namespace setting {

namespace {
constexpr std::size_t kNamesShown = 8;  // a longer list is cut: "..., H and 72 more"
}  // namespace

std::string NotReadMessage(const std::vector<std::string>& names, const std::string& action) {
    // "and 1 more" would say less than the name itself.
    const std::size_t shown = names.size() > kNamesShown + 1 ? kNamesShown : names.size();
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            list += i + 1 == shown && shown == names.size() ? " and " : ", ";
        list += names[i];
    }
    if (shown < names.size())
        list += " and " + std::to_string(names.size() - shown) + " more";
    if (action.empty())
        return list + " could not be read from the device.";
    const bool one = names.size() == 1;
    return list + " could not be read from the device; read " + (one ? "it" : "them") + " again or set " +
           (one ? "it" : "them") + " before " + action + ".";
}

}  // namespace setting
