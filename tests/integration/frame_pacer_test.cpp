// When a run's frames start: paced to the wall clock, back to back when fast, and back on the
// wall clock while a fast run waits on a request.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using app::FramePacer;
using std::chrono::milliseconds;

TEST(FramePacerTest, PacedFastAndFastWhileARequestIsOut) {
    const FramePacer::Clock::time_point t0{};
    FramePacer paced(0.01, false, t0);
    EXPECT_EQ(paced.NextFrame(t0 + milliseconds(2), false), t0 + milliseconds(10));
    EXPECT_EQ(paced.NextFrame(t0 + milliseconds(30), false), t0 + milliseconds(20))
        << "a late frame is followed at once, to catch up";

    FramePacer fast(0.01, true, t0);
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(1), false), t0 + milliseconds(1));
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(2), false), t0 + milliseconds(2));
    // A request goes out: frames keep to the wall clock from the last one run ahead...
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(3), true), t0 + milliseconds(12));
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(12), true), t0 + milliseconds(22));
    // ...until its answer is handled.
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(22), false), t0 + milliseconds(22));
    EXPECT_EQ(fast.NextFrame(t0 + milliseconds(23), true), t0 + milliseconds(32))
        << "the next wait counts from the last fast frame, not from the first one";
}

}  // namespace
