// The command words each controller of the ZRN-HV family has, as the device itself is described: every query,
// write and action its description gives it, whether or not a console of the suite sends it today; a console
// that sends a word its model lacks gets the device's error reply. Words a model's firmware notes name
// without a command form (EAO of the ZRN-TC-L, GS of the ZRN-TC-L and ZRN-GB) have no described reply and are
// not modelled. A model answers its words with the family's shared handlers; any other word of the family gets
// "?" and the word.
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
