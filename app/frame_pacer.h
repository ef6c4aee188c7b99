#pragma once
// When the next frame of a run may start. Frames always advance the game by the same fixed
// frame time, so game time is the same whether a run is paced or fast; only wall time differs.
//
// A paced run keeps game time to the wall clock: frame n starts n frame times after the first.
// A fast run starts its frames back to back, except while the game waits on something outside
// it (a request to a service in flight, platform::AwaitedRequests): outside time is real, so
// meanwhile frames keep to the wall clock again, and a time-out in game seconds waits as many
// real seconds as it says. This is the one place that rule lives.
#include <chrono>

namespace app {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    FramePacer(double frameSeconds, bool fast, Clock::time_point start = Clock::now());

    /// When the frame after the one just run may start; `now` or earlier means at once.
    /// `waitingOutside`: a request is in flight.
    Clock::time_point NextFrame(Clock::time_point now, bool waitingOutside);
    bool Fast() const { return fast_; }

private:
    Clock::duration frame_;
    bool fast_;
    Clock::time_point anchor_;  ///< wall time of the frame the pacing counts from
    long framesSinceAnchor_ = 0;
};

}  // namespace app
