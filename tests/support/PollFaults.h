// The faults of one poll query that every console's table test puts on its position query.
#pragma once

#include <algorithm>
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

// What ticks of a serial console's main poll, taken over `seconds` of the test clock, came to while
// its query `faulty` had `fault` and the device answered the rest: no tick held the window longer than
// one time-out, and, but for a reply so late that it holds the line and the device, the failing query
// was asked at most once a second, `other` went on (counted in `sent`), and no tick showed the link lost.
inline void ExpectOnlyTheQueryFailed(const PollFault& fault, const std::string& faulty,
                                     const std::string& other, const std::vector<std::string>& sent,
                                     long long seconds, long long longestTick, int lostTicks) {
    EXPECT_LE(longestTick, 1000) << "one time-out at most, then Close is handled";
    if (std::string(fault.kind).rfind("delay", 0) == 0)
        return;
    const auto asked = [&](const std::string& command) {
        return std::count(sent.begin(), sent.end(), command);
    };
    if (fault.failsOnSerial && std::string(fault.kind) != "empty") {  // an empty reply is one here
        EXPECT_LE(asked(faulty), seconds + 1) << "the failing query at most once a second";
    }
    EXPECT_GE(asked(other), 3 * seconds) << "the other queries go on (the table test counts their pace)";
    EXPECT_EQ(lostTicks, 0) << "one query failing is no lost link";
}

inline std::string PollFaultName(const ::testing::TestParamInfo<PollFault>& info) {
    const std::string kind = info.param.kind;
    return kind.substr(0, kind.find('='));
}

}  // namespace testsupport
