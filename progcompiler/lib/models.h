// Model groups (number of axes) and the variable numbers each model has. Names compare exactly.
#pragma once

#include <cstdint>
#include <string>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

bool isKvx41Model(const std::string& model);
bool isFourAxisModel(const std::string& model);  // KVX-42, KVX-43, KVX-44S, KVX-44F
bool isTwoAxisModel(const std::string& model);
bool isSingleAxisGroup1(const std::string& model);
bool isSingleAxisGroup2(const std::string& model);

// True when the model has variables and n lies in its range.
bool isVarInRange(const std::string& model, std::int32_t n);

inline bool isKvx41Model(const CompilerState& s) {
    return isKvx41Model(s.jobModel);
}
inline bool isFourAxisModel(const CompilerState& s) {
    return isFourAxisModel(s.jobModel);
}
inline bool isTwoAxisModel(const CompilerState& s) {
    return isTwoAxisModel(s.jobModel);
}
inline bool isSingleAxisGroup1(const CompilerState& s) {
    return isSingleAxisGroup1(s.jobModel);
}
inline bool isSingleAxisGroup2(const CompilerState& s) {
    return isSingleAxisGroup2(s.jobModel);
}
inline bool isVarInRange(const CompilerState& s, std::int32_t n) {
    return isVarInRange(s.jobModel, n);
}

}  // namespace compiler
