#include "engine/event.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(EventTest, RaisesListenersInOrderWithArguments) {
    engine::Event<int, const std::string&> event;
    std::vector<std::string> seen;
    event.Raise(1, "nobody listens");
    event.Subscribe(
        [&](int n, const std::string& s) { seen.push_back(fmt::format("a{}{}", n, s)); });
    const auto b = event.Subscribe(
        [&](int n, const std::string& s) { seen.push_back(fmt::format("b{}{}", n, s)); });
    event.Raise(2, "x");
    event.Unsubscribe(b);
    event.Unsubscribe(b);  // twice is harmless
    event.Raise(3, "y");
    EXPECT_EQ(seen, (std::vector<std::string>{"a2x", "b2x", "a3y"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(EventTest, ChangesDuringARaiseFollowTheDocumentedRules) {
    engine::Event<> event;
    std::vector<std::string> seen;
    engine::EventToken self = 0, later = 0;
    self = event.Subscribe([&] {
        seen.push_back("self");
        event.Unsubscribe(self);   // removing itself while running
        event.Unsubscribe(later);  // removing one not yet reached: not called
        event.Subscribe([&] { seen.push_back("added"); });  // first called next raise
    });
    later = event.Subscribe([&] { seen.push_back("later"); });
    event.Subscribe([&] { seen.push_back("last"); });
    event.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"self", "last"}));
    seen.clear();
    event.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"last", "added"}));
}

TEST(EventTest, NestedRaisesAndExpiredLifetimes) {
    engine::Event<int> event;
    std::vector<int> seen;
    auto owner = std::make_shared<int>(0);
    event.Subscribe([&](int n) {
        seen.push_back(n);
        if (n < 2) event.Raise(n + 1);
    });
    event.Subscribe([&](int n) { seen.push_back(100 + n); }, owner);
    event.Raise(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 102, 101, 100}));
    owner.reset();
    seen.clear();
    event.Raise(5);
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(event.ListenerCount(), 1u);
}

}  // namespace
