#pragma once
// The reference clock every stored date comes from: the server time fetched at start plus the
// real time since the app started. The game manager provides it; the save store, the economy,
// the wheel and the rewards read it here, so they need nothing else of the game manager, and
// tests install a clock of their own.
//
//   const platform::DateTime now = ReferenceClock::Get().CurrTime();
#include "platform/date_time.h"

namespace game {

class ReferenceClock {
public:
    virtual ~ReferenceClock() = default;

    /// The server time at start; the minimum date-time until it has arrived.
    virtual platform::DateTime ServerTimeStart() const = 0;
    /// The server time at start plus the real time since start.
    virtual platform::DateTime CurrTime() const = 0;
    /// True once the server time at start has arrived: dates read before that are meaningless.
    virtual bool HasServerTime() const = 0;

    /// The installed clock, or one that reads the minimum date-time and has no server time.
    static const ReferenceClock& Get();
    /// Makes `clock` the one in use (the game manager when it wakes, or a test's clock).
    static void Install(const ReferenceClock* clock);
    /// Removes `clock` if it is the one in use; another installed since stays.
    static void Uninstall(const ReferenceClock* clock);
};

/// A clock that reads what it is told: for tools and tests.
class FixedClock : public ReferenceClock {
public:
    explicit FixedClock(platform::DateTime now) : start_(now), now_(now) {}
    platform::DateTime ServerTimeStart() const override { return start_; }
    platform::DateTime CurrTime() const override { return now_; }
    bool HasServerTime() const override { return true; }
    void SetServerTimeStart(platform::DateTime start) { start_ = start; }
    void SetCurrTime(platform::DateTime now) { now_ = now; }

private:
    platform::DateTime start_;
    platform::DateTime now_;
};

/// Installs a clock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(const ReferenceClock& clock) : clock_(&clock) {
        ReferenceClock::Install(clock_);
    }
    ~ScopedClock() { ReferenceClock::Uninstall(clock_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const ReferenceClock* clock_;
};

}  // namespace game
