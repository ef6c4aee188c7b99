/*
 * Checks engine::Event for listener order, disconnection, nested raises, expired lifetimes and
 * destruction of the event itself. The lambda tests connect through Sink(), raise through Owner
 * and compare what the listeners recorded with an exact sequence or count, so a missing call and
 * an extra call both fail. A ScopedConnection keeps its listener attached, which is why the
 * connections are held in named variables or a vector for as long as the listener should hear. The
 * last test uses components in a TestWorld instead, where enabling, disabling and destroying
 * decide who is connected.
 */
#include "engine/core/event.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

namespace {

// The tests raise their events as the events' owner.
struct Owner {
    // TestEvent names Owner as the event's owner, which gives this function the access that free
    // test code lacks. Arguments are forwarded with their value category, so the event sees what
    // the test passed.
    template <class E, class... A>
    static void Raise(E& event, A&&... args) {
        event.Raise(std::forward<A>(args)...);
    }
};
template <class... A>
using TestEvent = engine::Event<Owner, A...>;

// A call that is not accessible makes this false instead of stopping the build, so the assertion
// below can test for it.
template <class E>
concept RaisableByAnyone = requires(E& e) {
    e.Raise();
};
// The event takes no arguments, so e.Raise() cannot be turned down for a missing one; access is
// what remains to reject it.
static_assert(!RaisableByAnyone<TestEvent<>>, "only the owner raises an event");

TEST(EventTest, RaisesListenersInOrderWithArguments) {
    TestEvent<int, const std::string&> event;
    std::vector<std::string> seen;
    // A raise without listeners must do nothing: no entry for 1 appears in the expected result.
    Owner::Raise(event, 1, "nobody listens");
    engine::ScopedConnection a = event.Sink().Connect(
        [&](int n, const std::string& s) { seen.push_back(fmt::format("a{}{}", n, s)); });
    engine::ScopedConnection b = event.Sink().Connect(
        [&](int n, const std::string& s) { seen.push_back(fmt::format("b{}{}", n, s)); });
    Owner::Raise(event, 2, "x");
    b.Disconnect();
    b.Disconnect();  // twice is harmless
    Owner::Raise(event, 3, "y");
    // Raise 2 reaches a and then b, in order of connection; raise 3 comes after b left and adds
    // only "a3y".
    EXPECT_EQ(seen, (std::vector<std::string>{"a2x", "b2x", "a3y"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(EventTest, ChangesDuringARaiseFollowTheDocumentedRules) {
    TestEvent<> event;
    std::vector<std::string> seen;
    // Declared before any listener exists, because the first lambda captures them by reference and
    // uses them when it runs, after the assignments below have filled them.
    engine::ScopedConnection self, later, last, added;
    self = event.Sink().Connect([&] {
        seen.push_back("self");
        self.Disconnect();   // removing itself while running
        later.Disconnect();  // removing one not yet reached: not called
        // Stored outside the lambda, since a local connection would disconnect as soon as the
        // lambda returned.
        added = event.Sink().Connect([&] { seen.push_back("added"); });  // first called next raise
    });
    later = event.Sink().Connect([&] { seen.push_back("later"); });
    last = event.Sink().Connect([&] { seen.push_back("last"); });
    Owner::Raise(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"self", "last"}));
    seen.clear();
    Owner::Raise(event);
    // "last" keeps its earlier place and the listener added during the first raise stands behind
    // it.
    EXPECT_EQ(seen, (std::vector<std::string>{"last", "added"}));
}

TEST(EventTest, NestedRaisesAndExpiredLifetimes) {
    TestEvent<int> event;
    std::vector<int> seen;
    auto owner = std::make_shared<int>(0);
    engine::ScopedConnection nested = event.Sink().Connect([&](int n) {
        seen.push_back(n);
        // The inner raise runs to its end before the outer one goes on to `tied`. The bound on n
        // ends the recursion.
        if (n < 2) Owner::Raise(event, n + 1);
    });
    // The second argument ties the listener to the life of `owner`. The connection does not keep
    // that object alive: the reset below is enough to expire it.
    engine::ScopedConnection tied =
        event.Sink().Connect([&](int n) { seen.push_back(100 + n); }, owner);
    Owner::Raise(event, 0);
    // Raise 0 logs 0 and raises 1, which logs 1 and raises 2, which logs 2. Then `tied` hears the
    // innermost raise first: 102, 101, 100.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 102, 101, 100}));
    owner.reset();
    seen.clear();
    // 5 is not below 2, so nothing nests, and a surviving `tied` would show up as 105.
    Owner::Raise(event, 5);
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(event.ListenerCount(), 1u);
    EXPECT_FALSE(tied.Connected()) << "an expired lifetime drops its listener";
}

TEST(EventTest, ConnectionsThroughTheSinkDisconnectAtScopeEndAndWhenMovedOver) {
    TestEvent<int> event;
    std::vector<int> seen;
    engine::ScopedConnection kept = event.Sink().Connect([&](int n) { seen.push_back(n); });
    {
        // The negated value tells this listener's entries from those of `kept`.
        engine::ScopedConnection scoped = event.Sink().Connect([&](int n) { seen.push_back(-n); });
        Owner::Raise(event, 1);
        EXPECT_TRUE(scoped.Connected());
    }
    Owner::Raise(event, 2);
    // The move hands over the listener without a break, so raise 3 is heard exactly once.
    engine::ScopedConnection moved = std::move(kept);
    EXPECT_FALSE(kept.Connected()) << "a moved-from connection holds nothing";
    Owner::Raise(event, 3);
    // Assigning over a live connection disconnects what it held. Raise 4 therefore gives 40 alone,
    // not 4 and 40.
    moved = event.Sink().Connect([&](int n) { seen.push_back(10 * n); });  // drops the first
    Owner::Raise(event, 4);
    moved.Disconnect();
    Owner::Raise(event, 5);
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 2, 3, 40}));
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EventTest, DisconnectingDuringARaiseSkipsTheRestOfThatRaise) {
    TestEvent<> event;
    std::vector<std::string> seen;
    engine::ScopedConnection first, second, third;
    first = event.Sink().Connect([&] {
        seen.push_back("first");
        first.Disconnect();   // itself, while running
        second.Disconnect();  // one not yet reached
    });
    second = event.Sink().Connect([&] { seen.push_back("second"); });
    third = event.Sink().Connect([&] {
        seen.push_back("third");
        // The assignment drops the very listener whose lambda is running, and the replacement must
        // wait although it was connected before this raise ended.
        third = event.Sink().Connect([&] { seen.push_back("replaced"); });  // next raise
    });
    Owner::Raise(event);
    // "first" and "second" are gone by now, so this raise reaches only the replacement.
    Owner::Raise(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "replaced"}));
}

TEST(EventTest, ConnectionsOutliveTheEventAndItsOwner) {
    // Puts the event on the heap, so that the test can end its life while connections to it are
    // still held.
    struct Holder {
        TestEvent<int> changed;
    };
    auto holder = std::make_unique<Holder>();
    int calls = 0;
    engine::ScopedConnection scoped = holder->changed.Sink().Connect([&](int) { ++calls; });
    engine::ScopedConnection other = holder->changed.Sink().Connect([&](int) { ++calls; });
    // Both listeners count this raise, which makes the 2 expected at the end; later steps must add
    // nothing.
    Owner::Raise(holder->changed, 1);
    holder.reset();
    EXPECT_FALSE(scoped.Connected());
    EXPECT_FALSE(other.Connected());
    other.Disconnect();  // the event is gone: nothing to do, nothing touched
    // `scoped` disconnects at the end of the test, after the event's memory is gone.
    EXPECT_EQ(calls, 2);
}

TEST(EventTest, AListenerMayDestroyTheEventItIsRaisedFrom) {
    struct Holder {
        TestEvent<> done;
    };
    auto holder = std::make_unique<Holder>();
    std::vector<std::string> seen;
    // Captures `holder` by reference so the listener can free the event in mid-raise. `seen`
    // belongs to the test and outlives the event.
    engine::ScopedConnection a = holder->done.Sink().Connect([&] {
        seen.push_back("a");
        holder.reset();
    });
    engine::ScopedConnection b = holder->done.Sink().Connect([&] { seen.push_back("b"); });
    // The event's memory goes away inside this call, so the raise must not rely on the event's own
    // members after "a" returns.
    Owner::Raise(holder->done);
    EXPECT_EQ(seen, std::vector<std::string>{"a"}) << "the rest was disconnected with the event";
    EXPECT_FALSE(b.Connected());
}

TEST(EventTest, ManyDisconnectionsKeepTheOrderOfTheRest) {
    TestEvent<> event;
    std::vector<int> seen;
    std::vector<engine::ScopedConnection> connections;
    // The vector moves its connections as it grows, and a move keeps the listener attached. `i` is
    // captured by value because the loop variable changes.
    for (int i = 0; i < 100; ++i)
        connections.push_back(event.Sink().Connect([&seen, i] { seen.push_back(i); }));
    for (int i = 0; i < 100; ++i) {
        // Keeps the ten listeners whose number ends in 3. Removal that filled a gap with the last
        // listener would break the ascending order checked below.
        if (i % 10 != 3) connections[static_cast<size_t>(i)].Disconnect();
    }
    Owner::Raise(event);
    EXPECT_EQ(seen, (std::vector<int>{3, 13, 23, 33, 43, 53, 63, 73, 83, 93}));
    EXPECT_TRUE(connections[3].Connected());
}

// A component listening with Listen: no token, no OnDisable, no shutting-down guard.
class Announcer;
// Listen ties the connection to the component's enabled state, so disabling ends it and OnEnable
// has to listen again. A null source means that there is nothing to listen to yet.
class Listener : public engine::Component {
public:
    engine::Event<Announcer, int>* source = nullptr;
    std::vector<int> heard;
    void OnEnable() override {
        if (source) Listen(*source, [this](int n) { heard.push_back(n); });
    }
};

// As the owner named in the event's type, this class may call Raise directly, without the Owner
// helper.
class Announcer : public engine::Component {
public:
    engine::Event<Announcer, int> said;
    void Say(int n) { said.Raise(n); }
};

TEST(EventTest, ComponentListenersLetGoWhenDisabledDestroyedOrOutlived) {
    testing_support::TestWorld world;
    world.AddScene("S", R"({ "objects": [ { "name": "Announcer" }, { "name": "Listener" } ] })");
    engine::Scene& scene = world.LoadScene("S");
    auto* announcer = scene.Find("Announcer")->AddComponent<Announcer>();
    engine::SceneObject* listenerObject = scene.Find("Listener");
    // Inactive first, so that OnEnable does not run inside AddComponent while `source` is still
    // null; activating the object below connects it.
    listenerObject->SetActive(false);
    auto* listener = listenerObject->AddComponent<Listener>();
    listener->source = &announcer->said;
    listenerObject->SetActive(true);

    announcer->Say(1);
    listener->SetEnabled(false);
    announcer->Say(2);
    listener->SetEnabled(true);  // OnEnable connects again
    announcer->Say(3);
    EXPECT_EQ(listener->heard, (std::vector<int>{1, 3}));
    // One listener, not two: disabling removed the old connection before OnEnable made the new
    // one.
    EXPECT_EQ(announcer->said.ListenerCount(), 1u);

    // The announcer goes first; the listener is disabled and destroyed after it.
    engine::Destroy(&announcer->GetObject());
    // Destruction waits for the end of the frame, so the event is gone only after this step.
    // Disabling the listener then has to cope with a connection whose event no longer exists.
    world.Step();
    listener->SetEnabled(false);
    engine::Destroy(listenerObject);
    world.Step();
    EXPECT_EQ(scene.Roots().size(), 0u);
}

}  // namespace
