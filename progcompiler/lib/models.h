// Model groups (number of axes) and the variable numbers each model has. Names compare exactly.
#pragma once

#include <cstdint>
#include <string>

namespace compiler {

bool isKvx41Model(const std::string& model);
bool isFourAxisModel(const std::string& model);  // KVX-42, KVX-43, KVX-44S, KVX-44F
bool isTwoAxisModel(const std::string& model);
bool isSingleAxisGroup1(const std::string& model);
bool isSingleAxisGroup2(const std::string& model);

// True when the model has variables and n lies in its range.
bool isVarInRange(const std::string& model, std::int32_t n);

}  // namespace compiler
