#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine DelayedHideCR(float delay) {
//       co_await engine::WaitForSeconds(delay);
//       Hide();
//   }
//   StartRoutine(DelayedHideCR(2));
//
// A routine runs at once up to its first wait. Every wait lasts at least until the next
// frame; waits are checked once per frame, after Update. A routine may await another
// routine, which then runs inline until it finishes. Routines end when their owner is
// disabled or destroyed, or on StopRoutine/StopAllRoutines.
//
// A routine can also await a result that arrives later, from any thread (see Pending, and
// engine/core/requests.h for HTTP and the backend):
//   platform::HttpResponse answer = co_await engine::Fetch(http, request);
//
// Awaited temporaries. GCC 12 destroys some temporaries of a co_await expression twice: a
// lambda, a braced aggregate ({...}, HttpRequest{...}), the arguments of a routine awaited
// inline. Every awaitable of the engine is shaped around it, so the rule lives here only:
//  - build such values on their own line and await with the variable
//      engine::Routine read = ReadCR(std::string("table"));
//      co_await read;
//  - the engine's awaitables refuse what would break: WaitUntil takes only a predicate
//    without a destructor, Fetch and the backend awaitables refuse a temporary request;
//  - an awaitable returned by value from a function (Pending, WaitForSeconds) is safe.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/core/block_pool.h"

namespace engine {

namespace detail {

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    long frame = 0;
    std::function<bool()> predicate;
    std::shared_ptr<const void> keep;  ///< what the predicate reads, alive for the wait
};

/// Shared by a root routine and every routine it awaits.
struct RoutineRoot {
    std::coroutine_handle<> leaf;
    Wait wait;
    bool finished = false;
};

/// Clock values the awaitables stamp their waits with.
double ScaledNow();
double RealNow();
long FrameNow();

}  // namespace detail

class Routine {
public:
    struct promise_type {
        std::shared_ptr<detail::RoutineRoot> root;
        std::coroutine_handle<> continuation;

        // Frames come from the block pool: a level starts and ends them by the hundred.
        static void* operator new(std::size_t size) { return BlockPool::Take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            BlockPool::Give(frame, size);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.root) p.root->finished = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it inline; the awaiting routine continues when it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().root = parent.promise().root;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        auto& root = *h.promise().root;
        root.leaf = h;
        root.wait = std::move(wait);
        root.wait.frame = FrameNow();
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// What the wait functions below return, for helpers that make waits of their own.
using WaitAwaiter = detail::WaitAwaiter;

/// Waits `seconds` of scaled game time (stops while timeScale is 0).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {{detail::WaitKind::ScaledSeconds, detail::ScaledNow() + seconds, 0, {}, {}}};
}
/// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {{detail::WaitKind::RealSeconds, detail::RealNow() + seconds, 0, {}, {}}};
}
/// Waits until the next frame.
inline detail::WaitAwaiter NextFrame() {
    return {{detail::WaitKind::NextFrame, 0, 0, {}, {}}};
}
/// Waits until `predicate` returns true (checked once per frame).
///
/// The predicate must capture only pointers, references or other values without a destructor
/// (see "Awaited temporaries" above). Keep owning handles in the routine's locals and capture
/// a pointer to them.
template <class Predicate>
detail::WaitAwaiter WaitUntil(Predicate predicate) {
    static_assert(std::is_trivially_destructible_v<Predicate>,
                  "capture pointers or references in a WaitUntil predicate, not owning values");
    return {{detail::WaitKind::Until, 0, 0, std::function<bool()>(predicate), {}}};
}

/// A result that arrives later, perhaps on another thread. Hand Resolver() to the callback
/// API and await the Pending in a routine:
///   engine::Pending<Answer> answer;
///   service.Ask(answer.Resolver());
///   Answer a = co_await answer;
/// The wait lasts at least until the next frame. The resolver keeps the result alive by
/// itself, so it may run after the routine was stopped; only its first call counts.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}

    /// The callback that delivers the result; call it once, from any thread.
    std::function<void(T)> Resolver() const {
        return [state = state_](T value) {
            if (state->claimed.exchange(true)) return;
            state->value.emplace(std::move(value));
            state->done.store(true, std::memory_order_release);
        };
    }
    bool Ready() const { return state_->done.load(std::memory_order_acquire); }
    /// The result, once Ready(): for a routine that polls Ready() itself (to give up in time).
    const T& Value() const { return *state_->value; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        auto& root = *h.promise().root;
        root.leaf = h;
        root.wait = {detail::WaitKind::Until, 0, detail::FrameNow(),
                     [state = state_.get()] { return state->done.load(std::memory_order_acquire); },
                     state_};
    }
    T await_resume() { return std::move(*state_->value); }

private:
    struct State {
        std::optional<T> value;
        std::atomic<bool> claimed{false};
        std::atomic<bool> done{false};  ///< set after the value is written
    };
    std::shared_ptr<State> state_;
};

/// Identifies a started routine so it can be stopped; 0 is "none".
using RoutineId = uint64_t;

class Component;

/// Runs every routine of the engine. One per engine.
class RoutineScheduler {
public:
    struct Entry;

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine up to its first wait and keeps it; 0 when it finished at once.
    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(Component* owner);
    /// Resumes every routine whose wait is over.
    void Tick();
    size_t RunningCount() const;
    size_t RunningCount(const Component* owner) const;

private:
    static bool Ready(const detail::Wait& wait);
    void Resume(Entry& entry);
    /// Marks a routine stopped and ends its frame at once, unless it is the one running.
    void MarkStopped(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    // Stopping by id costs O(1); each owner lists its own running entries (OwnedRoutines).
    std::unordered_map<RoutineId, Entry*, std::hash<RoutineId>, std::equal_to<RoutineId>,
                       PoolAllocator<std::pair<const RoutineId, Entry*>>>
        byId_;
    size_t dead_ = 0;  ///< entries stopped or finished, not yet swept
    RoutineId lastId_ = 0;
    int ticking_ = 0;
};

/// The running routines of one component, listed on the component itself: stopping them all
/// looks nothing up, and a component that never started one costs nothing.
class OwnedRoutines {
private:
    friend class RoutineScheduler;
    RoutineScheduler::Entry* first_ = nullptr;
};

}  // namespace engine
