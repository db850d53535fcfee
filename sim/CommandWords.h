// The command words each controller of the ZRN-HV family has: what its console and the loader send it.
// A model answers these with the family's shared handlers; any other word of the family gets "?" and the word.
#pragma once

#include <string>
#include <vector>

namespace sim::commandWords {

const std::vector<std::string>& hv();   // ZRN-HV
const std::vector<std::string>& tcl();  // ZRN-TC-L
const std::vector<std::string>& tcs();  // ZRN-TC-S
const std::vector<std::string>& gb();   // ZRN-GB
const std::vector<std::string>& nw();   // ZRN-NW

}  // namespace sim::commandWords
