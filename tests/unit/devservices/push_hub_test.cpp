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

}  // namespace
