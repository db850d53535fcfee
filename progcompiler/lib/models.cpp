/*
 * Answers questions about a device model from fixed name lists and keeps no state; a name on no
 * list is in no group and has no valid variable number, so a new model has to be entered both in a
 * group test and in the range table.
 */
#include "progcompiler/lib/models.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace compiler {

namespace {

bool oneOf(const std::string& model, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), model) != names.end();
}

struct VarRange {
    std::initializer_list<std::string_view> models;
    std::int32_t first, last;
};

// Both ends are inclusive, and numbering starts at 0 or 1 depending on the model: 0 is valid on
// ZRN-GB but not on XRL-C3, which runs from 1 to 50.
const VarRange kVarRanges[] = {
    {{"ZRN-GB"}, 0, 49},
    {{"XRL-C3", "XRL-X1", "XRL-51"}, 1, 50},
    {{"ZRN-HV", "ZRN-NW", "XRL-E1", "XRL-X2", "XRL-21", "KVX-90"}, 1, 100},
    {{"KVX-43", "ZRN-TC-L", "KVX-42", "KVX-44S", "KVX-44F"}, 0, 99},
    {{"XRL-C1", "ZRN-TC-S"}, 0, 31},
    {{"KVX-21", "KVX-22", "KVX-41"}, 0, 63},
};

}  // namespace

bool isKvx41Model(const std::string& model) {
    return model == "KVX-41";
}

bool isFourAxisModel(const std::string& model) {
    return oneOf(model, {"KVX-42", "KVX-43", "KVX-44S", "KVX-44F"});
}

bool isTwoAxisModel(const std::string& model) {
    return oneOf(model, {"KVX-22", "KVX-21"});
}

bool isSingleAxisGroup1(const std::string& model) {
    return oneOf(model, {"XRL-X2", "XRL-E1", "XRL-C1", "ZRN-TC-S", "ZRN-TC-L", "ZRN-HV", "ZRN-NW", "XRL-NW",
                         "XRL-51"});
}

bool isSingleAxisGroup2(const std::string& model) {
    return oneOf(model, {"XRL-X1", "ZRN-GB", "XRL-C3", "XRL-21", "KVX-90"});
}

bool isVarInRange(const std::string& model, std::int32_t n) {
    for (const auto& r : kVarRanges) {
        // The first row that names the model decides, so a model must stand in one row only.
        if (oneOf(model, r.models))
            return n >= r.first && n <= r.last;
    }
    return false;
}

}  // namespace compiler
