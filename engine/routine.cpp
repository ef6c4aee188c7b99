#include "engine/routine.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {
namespace detail {

// Routines only run on the main thread of the current engine.
double ScaledNow() {
    return Engine::Current().GetTime().time;
}
double RealNow() {
    return Engine::Current().GetTime().realtimeSinceStartup;
}
long FrameNow() {
    return Engine::Current().GetTime().frameCount;
}

}  // namespace detail

namespace {
// Float time sums drift; a wait of 2 s at 60 frames per second ends on frame 120.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() = default;

RoutineId RoutineScheduler::Start(const Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = ++lastId_;
    entry->owner = owner;
    entry->root = std::make_shared<detail::RoutineRoot>();
    routine.handle_.promise().root = entry->root;
    entry->root->leaf = routine.handle_;
    entry->routine = std::move(routine);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    Resume(e);
    // Read before compacting: a routine that ended at once is gone after it.
    const RoutineId id = e.root->finished || e.stopped ? 0 : e.id;
    Compact();
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e->id == id) e->stopped = true;
    }
    Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner == owner) e->stopped = true;
    }
    Compact();
}

bool RoutineScheduler::Ready(const detail::Wait& wait) {
    if (detail::FrameNow() <= wait.frame) return false;
    switch (wait.kind) {
        case detail::WaitKind::None:
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::ScaledSeconds:
            return detail::ScaledNow() + kTimeEpsilon >= wait.until;
        case detail::WaitKind::RealSeconds:
            return detail::RealNow() + kTimeEpsilon >= wait.until;
        case detail::WaitKind::Until:
            return wait.predicate();
    }
    return true;
}

void RoutineScheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.root->wait = {};
    entry.root->leaf.resume();
    entry.running = false;
}

void RoutineScheduler::Tick() {
    ++ticking_;
    // Routines started during the tick have already run their first step.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.root->finished) continue;
        if (Ready(e.root->wait)) Resume(e);
    }
    --ticking_;
    Compact();
}

void RoutineScheduler::Compact() {
    // A routine may stop itself (or disable its owner) while it runs: its frame is only
    // destroyed once control has come back here.
    if (ticking_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
        return !e->running && (e->stopped || e->root->finished);
    });
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        return !e->stopped && !e->root->finished;
    }));
}

size_t RoutineScheduler::RunningCount(const Component* owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == owner && !e->stopped && !e->root->finished;
    }));
}

}  // namespace engine
