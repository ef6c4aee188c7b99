#include "app/frame_pacer.h"

namespace app {

FramePacer::FramePacer(double frameSeconds, bool fast, Clock::time_point start)
    : frame_(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))),
      fast_(fast),
      anchor_(start) {}

FramePacer::Clock::time_point FramePacer::NextFrame(Clock::time_point now, bool waitingOutside) {
    if (fast_ && !waitingOutside) {
        // Nothing outside to keep up with: the next frame now, and any pacing that follows
        // counts from here rather than making up for the frames run ahead.
        anchor_ = now;
        framesSinceAnchor_ = 0;
        return now;
    }
    ++framesSinceAnchor_;
    return anchor_ + framesSinceAnchor_ * frame_;
}

}  // namespace app
