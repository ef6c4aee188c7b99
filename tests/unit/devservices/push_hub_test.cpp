// Push delivery counts the devices that still collect their messages.
#include "devservices/push_hub.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(PushHubTest, OnlyDevicesThatStillPollCount) {
    devservices::PushHub hub(200ms);
    const std::string gone = hub.Register();  // a game that has quit
    const std::string live = hub.Register();
    ASSERT_TRUE(hub.Subscribe(gone, "system"));
    ASSERT_TRUE(hub.Subscribe(live, "system"));
    EXPECT_EQ(hub.SendToTopic("system", {{"n", "1"}}), 2u);

    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(hub.Poll(live, 0, 0ms));
    EXPECT_EQ(hub.SendToTopic("system", {{"n", "2"}}), 1u);
    const auto got = hub.Poll(live, 0, 0ms);
    ASSERT_TRUE(got);
    ASSERT_FALSE(got->empty());
    EXPECT_EQ(got->back().data["n"], "2");
}

// Every start of a game registers a device: one not heard from for a long while is forgotten
// (its poll then says so, and the game registers again), while one that polls is kept.
TEST(PushHubTest, DevicesNotHeardFromForLongAreForgotten) {
    devservices::PushHub hub(20ms, 100ms);
    const std::string polling = hub.Register();
    for (int start = 0; start < 50; ++start) hub.Register();  // games that have quit
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(hub.Poll(polling, 0, 0ms));
    }
    const std::string next = hub.Register();
    EXPECT_EQ(hub.DeviceCount(), 2u);
    EXPECT_TRUE(hub.Poll(polling, 0, 0ms));
    EXPECT_TRUE(hub.Poll(next, 0, 0ms));
}

}  // namespace
