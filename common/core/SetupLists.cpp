/*
 * Supplies the fixed choices of the drop-down lists and translates between baud texts and codes.
 * Each list is built on the first call and kept in a static, so callers share one read-only copy
 * by reference. The baud codes come from positions in the baud list, so reordering or inserting
 * items there changes the commands sent.
 */
#include "SetupLists.h"

#include <algorithm>
#include <cstdio>

namespace setupLists {

namespace {

std::vector<std::string> numbers(int first, int last, int step) {
    std::vector<std::string> items;
    for (int v = first; v <= last; v += step)
        items.push_back(std::to_string(v));
    return items;
}

}  // namespace

const std::vector<std::string>& BaudItems() {
    static const std::vector<std::string> items{"9600", "19200", "38400", "57600", "115200"};
    return items;
}

const std::vector<std::string>& DeviceIdItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> ids;
        for (int id = 1; id <= 99; ++id) {
            // Room for two digits and the terminating null, which is enough while ids stop at 99.
            char text[3];
            std::snprintf(text, sizeof text, "%02d", id);
            ids.emplace_back(text);
        }
        return ids;
    }();
    return items;
}

const std::vector<std::string>& MicrostepItems() {
    static const std::vector<std::string> items = numbers(2, 500, 1);
    return items;
}

const std::vector<std::string>& CurrentItems() {
    static const std::vector<std::string> items = numbers(100, 3000, 100);
    return items;
}

const std::vector<std::string>& IdleTimeItems() {
    static const std::vector<std::string> items = numbers(1, 100, 1);
    return items;
}

const std::vector<std::string>& DirectionItems() {
    static const std::vector<std::string> items{"0", "1"};
    return items;
}

bool Contains(const std::vector<std::string>& items, const std::string& text) {
    return std::find(items.begin(), items.end(), text) != items.end();
}

std::string BaudCommand(const std::string& baud) {
    const auto& items = BaudItems();
    const auto it = std::find(items.begin(), items.end(), baud);
    if (it == items.end())
        return {};
    // Codes count from 1: "38400" is at index 2 and gives "DB=3".
    return "DB=" + std::to_string(it - items.begin() + 1);
}

std::string BaudText(int code) {
    // Rejects codes outside the list before the index is formed; code 3 reads index 2, the inverse
    // of BaudCommand.
    if (code < 1 || code > static_cast<int>(BaudItems().size()))
        return {};
    return BaudItems()[code - 1];
}

}  // namespace setupLists
