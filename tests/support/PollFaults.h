// The faults of one poll query that every console's table test puts on its position query.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

struct PollFault {
    const char* kind;  // as zrnsim's --fault takes it, without the command
    bool failsOnSerial;  // the exchange fails on a serial line (and on TCP): a message
    bool failsOnUsb;     // the same with the USB library's time-out of 5 s
};

inline const std::vector<PollFault> kPollFaults = {
    {"silence", true, true}, {"empty", true, true},    {"delay=1500", true, false},
    {"error", false, false}, {"garbage", false, false}, {"lf", false, false},
};

inline std::string PollFaultName(const ::testing::TestParamInfo<PollFault>& info) {
    const std::string kind = info.param.kind;
    return kind.substr(0, kind.find('='));
}

}  // namespace testsupport
