/*
 * Lists the command words of five controller models and answers no command itself. A list given to
 * Device::hasWords becomes the set of words that reach their handlers, while another registered
 * word is answered with "?" and that word. A word added here therefore needs a handler registered
 * before hasWords runs, or hasWords throws. Each list is a function-local static: built at the
 * first call, initialised once even if threads race, and returned as the same object afterwards.
 * Order within a list does not affect the lookup, because hasWords stores a set and Device sorts
 * its index by length.
 */
#include "CommandWords.h"

namespace sim::commandWords {

namespace {
// The move table: "MP", the move code in hex and the field, "MP00" .. "MPF4".
std::vector<std::string> moveTable() {
    // 16 move codes times 5 fields give 80 words, the field changing fastest: MP00, MP01 .. MP04,
    // MP10 and so on. The letters are capitals and dispatch compares bytes exactly, so "MPa0" does
    // not match "MPA0". The prefix has to be a std::string, since adding a char to a bare literal
    // would move a pointer instead of building text.
    std::vector<std::string> words;
    for (char move : std::string("0123456789ABCDEF")) {
        for (char field : std::string("01234"))
            words.push_back(std::string("MP") + move + field);
    }
    return words;
}

// The first list is taken by value, so the braced words build the parameter itself; the second
// list is appended to it and the result moves out on return. Nothing is sorted and duplicates are
// kept.
std::vector<std::string> join(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}
}  // namespace

// The only list with a generated part: the literal words come first and the move table is appended
// once, during the static's initialisation. Several words begin with another one, such as J, JV1
// and JL1, or SL and SLOAD. That works because dispatch tries longer words first: "SLOAD" never
// reaches SL with "OAD" as its rest.
const std::vector<std::string>& hv() {
    static const std::vector<std::string> words = join(
        {
            // identity, link and store
            "ID",
            "VER",
            "DN",
            "DB",
            "RT",
            "STORE",
            // motion
            "HSPD",
            "LSPD",
            "ACC",
            "DEC",
            "SSPD",
            "SSPDM",
            "SCV",
            "MM",
            "ABS",
            "INC",
            "J",
            "H",
            "ZH",
            "Z",
            "L",
            "HL",
            "STOP",
            "ABORT",
            "X",
            "T",
            "PX",
            "EX",
            "DX",
            "PS",
            "MST",
            "SLS",
            "CLR",
            "EO",
            // inputs, outputs, latch, sync
            "DI",
            "DO",
            "EDIO",
            "ALM",
            "AI1",
            "AI2",
            "LT",
            "LTS",
            "LTP",
            "LTE",
            "SYNC",
            "SYNP",
            "SYNT",
            "SYNO",
            "SYNF",
            "SYNS",
            // programs and variables
            "SR",
            "SASTAT",
            "SPC",
            "SA",
            "V",
            // setup
            "TOC",
            "EOBOOT",
            "DOBOOT",
            "HCA",
            "LCA",
            "EDEC",
            "IERR",
            "RZ",
            "SLOAD",
            "SL",
            "SLT",
            "SLE",
            "SLA",
            "SLR",
            "POL",
            "JV1",
            "JV3",
            "JV5",
            "JL1",
            "JL2",
            "JL3",
            "JL4",
            "JO",
            "JF",
            // the microstep driver behind the controller
            "DRVMS",
            "DRVRC",
            "DRVIC",
            "DRVIT",
            "DRVCK",
            "RR",
            "RW",
            "R2",
            "R4",
        },
        moveTable());
    return words;
}

// Has the same motion words as hv() plus CUR, but no move table and no DRV words. CUR is also the
// beginning of CURR, CURI and CURT, so "CURR=500" goes to CURR, and CUR gets only what none of the
// longer three matches.
const std::vector<std::string>& tcl() {
    static const std::vector<std::string> words = {
        // identity, link and store
        "ID",
        "VER",
        "DN",
        "DB",
        "CM",
        "RT",
        "AR",
        "STORE",
        // motion
        "HSPD",
        "LSPD",
        "ACC",
        "DEC",
        "SSPD",
        "SSPDM",
        "SCV",
        "MM",
        "ABS",
        "INC",
        "J",
        "H",
        "ZH",
        "Z",
        "L",
        "HL",
        "STOP",
        "ABORT",
        "X",
        "T",
        "PX",
        "EX",
        "DX",
        "PS",
        "MST",
        "SLS",
        "CLR",
        "EO",
        "CUR",
        // inputs, outputs, latch, sync
        "DI",
        "DO",
        "LT",
        "LTS",
        "LTP",
        "LTE",
        "SYNC",
        "SYNP",
        "SYNT",
        "SYNO",
        "SYNF",
        "SYNS",
        // programs and variables
        "SR",
        "SASTAT",
        "SPC",
        "SA",
        "V",
        // setup
        "TOC",
        "HCA",
        "LCA",
        "RZ",
        "DOBOOT",
        "EOBOOT",
        "EDO",
        "EDEC",
        "IERR",
        "SLOAD",
        "POL",
        "CURR",
        "CURI",
        "CURT",
        "SL",
        "SLT",
        "SLM",
        "SLE",
        "SLA",
        "SLR",
    };
    return words;
}

// Leaving a word out gives a clean "?" reply only while that word stays registered. With LSPD
// registered but not listed, "LSPD=100" answers "?LSPD"; with LSPD not registered at all, the same
// command would fall to L with "SPD=100" as its rest. MS and MST are both listed, and "MST" is
// taken by the longer one.
const std::vector<std::string>& tcs() {
    static const std::vector<std::string> words = {
        // identity, link and store
        "ID",
        "VER",
        "DN",
        "DB",
        "RT",
        "STORE",
        // motion
        "HSPD",
        "ACC",
        "SSPD",
        "SCV",
        "MM",
        "ABS",
        "INC",
        "J",
        "H",
        "ZH",
        "Z",
        "L",
        "HL",
        "STOP",
        "ABORT",
        "X",
        "PX",
        "EX",
        "MST",
        "CLR",
        "EO",
        "CUR",
        // outputs, latch, sync
        "DO",
        "LT",
        "LTS",
        "SYNC",
        "SYNP",
        "SYNO",
        "SYNF",
        // programs and variables
        "SR",
        "SASTAT",
        "SPC",
        "SA",
        "V",
        // setup
        "CURR",
        "CURI",
        "MS",
        "POL",
        "DL",
        "SLOAD",
        "LCA",
        "HCA",
        "DOBOOT",
    };
    return words;
}

// RT is absent here although the Device constructor registers it for every model, so with this
// list "RT=1" answers "?RT" and the setting is untouched. The reply prefix can then still be
// switched through setReplyPrefix.
const std::vector<std::string>& gb() {
    static const std::vector<std::string> words = {
        // identity and store
        "ID",
        "VER",
        "DN",
        "STORE",
        // motion
        "HSPD",
        "LSPD",
        "ACC",
        "MM",
        "ABS",
        "INC",
        "J",
        "H",
        "L",
        "HL",
        "STOP",
        "ABORT",
        "X",
        "PX",
        "PS",
        "MST",
        "CLR",
        "EO",
        "CCR",
        // inputs and outputs
        "DI",
        "DO",
        // programs and variables
        "SR",
        "SASTAT",
        "SPC",
        "SA",
        "V",
        // setup
        "POL",
        "LCA",
        "HCA",
        "DOBOOT",
        "EOBOOT",
        "SLOAD",
        "DL",
        "CUR",
        "ACR",
        "ICN",
    };
    return words;
}

// CLRS stands beside CLR; a model that registers both but lists only CLR answers "CLRS" with
// "?CLRS" and does not run CLR. The DRV group is that of hv() with DRVFD, DRVDP and DRVTP added.
// RT is left out, with the same effect as in gb().
const std::vector<std::string>& nw() {
    static const std::vector<std::string> words = {
        // identity and store
        "ID",
        "VER",
        "IP",
        "STORE",
        // motion
        "HSPD",
        "LSPD",
        "ACC",
        "DEC",
        "SSPD",
        "SSPDM",
        "SCV",
        "MM",
        "ABS",
        "INC",
        "J",
        "H",
        "ZH",
        "Z",
        "L",
        "HL",
        "STOP",
        "ABORT",
        "X",
        "T",
        "PX",
        "EX",
        "DX",
        "PS",
        "MST",
        "SLS",
        "CLR",
        "CLRS",
        "EO",
        // inputs, outputs, alarm, latch
        "DI",
        "DO",
        "ALM",
        "LT",
        "LTS",
        "LTP",
        "LTE",
        // programs and variables
        "SR",
        "SASTAT",
        "SPC",
        "SA",
        "V",
        // setup
        "SLOAD",
        "SL",
        "SLT",
        "SLE",
        "SLA",
        "SLR",
        "POL",
        "TOC",
        "EDEC",
        "EOBOOT",
        "DOBOOT",
        "RZ",
        "IERR",
        "LCA",
        "HCA",
        // the copy of the microstep driver's settings
        "DRVMS",
        "DRVRC",
        "DRVIC",
        "DRVIT",
        "DRVFD",
        "DRVDP",
        "DRVCK",
        "DRVTP",
        "RR",
        "RW",
        "R2",
        "R4",
    };
    return words;
}

}  // namespace sim::commandWords
