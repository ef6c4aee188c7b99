#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/engine.h"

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

struct RoutineScheduler::Entry {
    RoutineId id = 0;
    OwnedRoutines* owned = nullptr;  ///< the owner's list, while running
    Entry* previous = nullptr;       ///< neighbours in that list
    Entry* next = nullptr;
    Routine routine;
    std::shared_ptr<detail::RoutineRoot> root;
    bool stopped = false;
    bool running = false;

    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        BlockPool::Give(block, size);
    }
};

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() = default;

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = ++lastId_;
    entry->root = std::allocate_shared<detail::RoutineRoot>(PoolAllocator<detail::RoutineRoot>{});
    routine.handle_.promise().root = entry->root;
    entry->root->leaf = routine.handle_;
    entry->routine = std::move(routine);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    byId_.emplace(e.id, &e);
    OwnedRoutines& owned = owner->routines_;
    e.owned = &owned;
    e.next = owned.first_;
    if (owned.first_) owned.first_->previous = &e;
    owned.first_ = &e;
    Resume(e);
    // Read before compacting: a routine that ended at once is gone after it.
    const RoutineId id = e.root->finished || e.stopped ? 0 : e.id;
    if (e.root->finished && !e.stopped) MarkStopped(e);
    Compact();
    return id;
}

void RoutineScheduler::MarkStopped(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    ++dead_;
    byId_.erase(e.id);
    if (e.previous)
        e.previous->next = e.next;
    else
        e.owned->first_ = e.next;
    if (e.next) e.next->previous = e.previous;
    e.owned = nullptr;
    e.previous = e.next = nullptr;
    // The frame goes now (its locals may refer to the owner); a running one, once it yields.
    if (!e.running) e.routine = Routine();
}

void RoutineScheduler::Stop(RoutineId id) {
    if (auto it = byId_.find(id); it != byId_.end()) MarkStopped(*it->second);
    Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
    OwnedRoutines& owned = owner->routines_;
    if (!owned.first_) return;
    // Stopping a routine ends its frame, whose locals' destructors may start or stop others of
    // the owner's: take the list's head each time.
    while (Entry* e = owned.first_) MarkStopped(*e);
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
    if (entry.root->finished) MarkStopped(entry);
    if (entry.stopped) entry.routine = Routine();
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
    // Swept in one pass once the ended outnumber the running, and never while a tick walks
    // the list: stopping N routines one by one costs O(N) in all.
    if (ticking_ > 0 || dead_ * 2 <= entries_.size()) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
    dead_ = 0;
}

size_t RoutineScheduler::RunningCount() const {
    return entries_.size() - dead_;
}

size_t RoutineScheduler::RunningCount(const Component* owner) const {
    size_t n = 0;
    for (const Entry* e = owner->routines_.first_; e; e = e->next) ++n;
    return n;
}

}  // namespace engine
