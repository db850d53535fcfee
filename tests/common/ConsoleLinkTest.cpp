// A link handle made by MakeConsoleLink has no empty routine: what its maker leaves out is harmless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/link/ConsoleLink.h"

namespace {

TEST(ConsoleLinkHandle, RoutinesNotGivenSendNothingAndFail) {
    commLink::LinkState state;
    const commLink::ConsoleLink bare = commLink::MakeConsoleLink(state, {}, {}, {});
    const std::vector<commLink::ConsoleLink> handles = {bare, bare.WithExchange({}),
                                                        commLink::MakeConsoleLink(state, {})};
    for (const commLink::ConsoleLink& link : handles) {
        std::string reply = "stale";
        EXPECT_EQ(link.SendReceive("ID", reply), -1);
        EXPECT_EQ(reply, "");
        EXPECT_FALSE(link.ExchangeUnderWay());
    }
    EXPECT_NO_THROW(bare.OpenPort());
    EXPECT_NO_THROW(bare.ClosePort());
}

}  // namespace
