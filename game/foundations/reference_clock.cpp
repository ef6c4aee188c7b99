/*
 * Keeps the one process-wide pointer behind Get and falls back to a constant clock while it is
 * null, so callers need no null check. The pointer does not own its clock, which must be
 * uninstalled before it is destroyed.
 */
#include "game/foundations/reference_clock.h"

namespace game {
namespace {

class UnsetClock : public ReferenceClock {
public:
    platform::DateTime ServerTimeStart() const override { return platform::DateTime::MinValue(); }
    platform::DateTime CurrTime() const override { return platform::DateTime::MinValue(); }
    bool HasServerTime() const override { return false; }
};

const UnsetClock kUnset;
const ReferenceClock* installed = nullptr;

}  // namespace

const ReferenceClock& ReferenceClock::Get() {
    return installed ? *installed : kUnset;
}

void ReferenceClock::Install(const ReferenceClock* clock) {
    installed = clock;
}

void ReferenceClock::Uninstall(const ReferenceClock* clock) {
    if (installed == clock) installed = nullptr;
}

}  // namespace game
