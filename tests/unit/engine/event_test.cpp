/*
 * Checks in what order an event calls its listeners and how they stop listening, also while a
 * raise is running. Listeners are attached in three ways: Subscribe with a token, optionally tied
 * to an owner's lifetime; connections made through Sink; and Listen inside a component. Most tests
 * append to a vector from the listeners and compare it with the exact expected sequence, so both a
 * missing call and a wrong order fail. The later tests destroy the event before its listeners, the
 * order in which a stale connection would touch freed memory.
 */
#include "engine/event.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene.h"
#include "tests/support/test_world.h"

namespace {

TEST(EventTest, RaisesListenersInOrderWithArguments) {
    engine::Event<int, const std::string&> event;
    std::vector<std::string> seen;
    // Raising with no listeners is allowed and leaves nothing behind for later ones.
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
    // Declared ahead because the first listener refers to both, and the second token gets its
    // value only after that listener has been added.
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
    // The first raise removed "self" and "later", so the survivor runs first and the listener
    // added during that raise comes after it.
    event.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"last", "added"}));
}

TEST(EventTest, NestedRaisesAndExpiredLifetimes) {
    engine::Event<int> event;
    std::vector<int> seen;
    // Only its lifetime matters here, not the number it holds.
    auto owner = std::make_shared<int>(0);
    event.Subscribe([&](int n) {
        seen.push_back(n);
        if (n < 2) event.Raise(n + 1);
    });
    event.Subscribe([&](int n) { seen.push_back(100 + n); }, owner);
    event.Raise(0);
    // Each nested raise runs to its end before the outer one moves on. The first listener records
    // 0, 1 and 2 on the way in; the second then records 102, 101 and 100 as the raises unwind.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 102, 101, 100}));
    // The event must not keep the owner alive itself: once this last reference is gone the second
    // listener is no longer called, and it drops out of the count.
    owner.reset();
    seen.clear();
    event.Raise(5);
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(EventTest, ConnectionsThroughTheSinkDisconnectOnceAndAtScopeEnd) {
    engine::Event<int> event;
    std::vector<int> seen;
    // A plain connection may go out of scope without effect; only the scoped kind disconnects when
    // it is destroyed.
    engine::Connection plain = event.Sink().Connect([&](int n) { seen.push_back(n); });
    {
        engine::ScopedConnection scoped = event.Sink().Connect([&](int n) { seen.push_back(-n); });
        event.Raise(1);
        EXPECT_TRUE(scoped.Connected());
    }
    event.Raise(2);
    engine::Connection copy = plain;
    copy.Disconnect();
    EXPECT_FALSE(plain.Connected()) << "a copy names the same listener";
    plain.Disconnect();  // twice is harmless
    event.Raise(3);
    // Raise 1 reaches both listeners, raise 2 only the plain one because the block has ended, and
    // raise 3 none.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EventTest, DisconnectingDuringARaiseSkipsTheRestOfThatRaise) {
    engine::Event<> event;
    std::vector<std::string> seen;
    // Declared before the listeners so that these can reach their own connection and one
    // another's.
    engine::ScopedConnection first, second, third;
    first = event.Sink().Connect([&] {
        seen.push_back("first");
        first.Disconnect();   // itself, while running
        second.Disconnect();  // one not yet reached
    });
    second = event.Sink().Connect([&] { seen.push_back("second"); });
    third = event.Sink().Connect([&] {
        seen.push_back("third");
        // Assigning to a scoped connection drops the listener it held, here the one that is
        // running, so the second raise calls only the replacement.
        third = event.Sink().Connect([&] { seen.push_back("replaced"); });  // next raise
    });
    event.Raise();
    event.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "replaced"}));
}

TEST(EventTest, ConnectionsOutliveTheEventAndItsOwner) {
    struct Owner {
        engine::Event<int> changed;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    // Both kinds are tested since both must notice that the event is gone: the scoped one in its
    // destructor, the plain one in an explicit call.
    engine::ScopedConnection scoped = owner->changed.Sink().Connect([&](int) { ++calls; });
    engine::Connection plain = owner->changed.Sink().Connect([&](int) { ++calls; });
    owner->changed.Raise(1);
    owner.reset();
    EXPECT_FALSE(scoped.Connected());
    EXPECT_FALSE(plain.Connected());
    plain.Disconnect();  // the event is gone: nothing to do, nothing touched
    // `scoped` disconnects at the end of the test, after the event's memory is gone.
    EXPECT_EQ(calls, 2);
}

TEST(EventTest, AListenerMayDestroyTheEventItIsRaisedFrom) {
    struct Owner {
        engine::Event<> done;
    };
    auto owner = std::make_unique<Owner>();
    std::vector<std::string> seen;
    engine::ScopedConnection a = owner->done.Sink().Connect([&] {
        seen.push_back("a");
        // Destroys the event while its own Raise is still on the stack, so Raise must not touch
        // the event's members after this listener returns.
        owner.reset();
    });
    engine::ScopedConnection b = owner->done.Sink().Connect([&] { seen.push_back("b"); });
    owner->done.Raise();
    EXPECT_EQ(seen, std::vector<std::string>{"a"}) << "the rest was disconnected with the event";
    EXPECT_FALSE(b.Connected());
}

TEST(EventTest, ManyDisconnectionsKeepTheOrderOfTheRest) {
    engine::Event<> event;
    std::vector<int> seen;
    std::vector<engine::Connection> connections;
    for (int i = 0; i < 100; ++i)
        connections.push_back(event.Sink().Connect([&seen, i] { seen.push_back(i); }));
    for (int i = 0; i < 100; ++i) {
        // Keeps only the numbers ending in 3, so 90 of 100 listeners go. Removing that many must
        // neither reorder the ten that remain nor make their connections point at the wrong
        // listener.
        if (i % 10 != 3) connections[static_cast<size_t>(i)].Disconnect();
    }
    event.Raise();
    EXPECT_EQ(seen, (std::vector<int>{3, 13, 23, 33, 43, 53, 63, 73, 83, 93}));
    EXPECT_TRUE(connections[3].Connected());
}

// A component listening with Listen: no token, no OnDisable, no shutting-down guard.
class Listener : public engine::Component {
public:
    // Has to be set before the component is enabled; while it is null, OnEnable connects nothing.
    engine::Event<int>* source = nullptr;
    std::vector<int> heard;
    // Runs on every enabling and connects anew, so it relies on the previous connection having
    // ended when the component was disabled.
    void OnEnable() override {
        if (source) Listen(*source, [this](int n) { heard.push_back(n); });
    }
};

class Announcer : public engine::Component {
public:
    engine::Event<int> said;
};

TEST(EventTest, ComponentListenersLetGoWhenDisabledDestroyedOrOutlived) {
    testing_support::TestWorld world;
    world.AddScene("S", R"({ "objects": [ { "name": "Announcer" }, { "name": "Listener" } ] })");
    engine::Scene& scene = world.LoadScene("S");
    auto* announcer = scene.Find("Announcer")->AddComponent<Announcer>();
    engine::SceneObject* listenerObject = scene.Find("Listener");
    // The object is inactive while the component is added, so OnEnable waits until source has been
    // set.
    listenerObject->SetActive(false);
    auto* listener = listenerObject->AddComponent<Listener>();
    listener->source = &announcer->said;
    listenerObject->SetActive(true);

    announcer->said.Raise(1);
    listener->SetEnabled(false);
    announcer->said.Raise(2);
    listener->SetEnabled(true);  // OnEnable connects again
    announcer->said.Raise(3);
    // The 2 was raised while the listener was disabled, and it is not delivered later.
    EXPECT_EQ(listener->heard, (std::vector<int>{1, 3}));
    // One, not two: enabling again did not leave the old connection behind.
    EXPECT_EQ(announcer->said.ListenerCount(), 1u);

    // The announcer goes first; the listener is disabled and destroyed after it.
    engine::Destroy(&announcer->GetObject());
    // Destruction takes effect during the step, so the event is gone before the listener is
    // disabled.
    world.Step();
    listener->SetEnabled(false);
    engine::Destroy(listenerObject);
    world.Step();
    EXPECT_EQ(scene.Roots().size(), 0u);
}

}  // namespace
