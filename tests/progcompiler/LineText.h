// A stage's lines as strings, to compare with the lines a test expects.
#pragma once

#include <string>
#include <vector>

#include "progcompiler/lib/LineStore.h"

namespace compiler::testing {

inline std::vector<std::string> linesOf(const LineStore& store) {
    std::vector<std::string> lines;
    lines.reserve(store.size());
    for (std::size_t i = 0; i < store.size(); ++i)
        lines.emplace_back(store[i]);
    return lines;
}

}  // namespace compiler::testing
