/*
 * Runs the frame loop of an engine instance and the life of the objects in its scenes. Step moves
 * time on, feeds input, calls component callbacks through per-callback lists, then applies
 * destroys and scene changes once no callback loop is running. Awaken, EnableComponent,
 * FlushStarts and DisableComponent share flags on each component that keep Awake, OnEnable, Start
 * and the per-frame calls in order even when a callback changes the scene. Destruction is queued,
 * carried out at the end of the frame, and followed by a sweep that frees the objects.
 */
#include "engine/core/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "engine/core/drawn_state.h"
#include "engine/core/random.h"
#include "engine/internal/object_copy.h"
#include "engine/internal/presentation.h"
#include "engine/internal/transform_writes.h"
#include "engine/log.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Head of a chain linked through previous_, so engines must be destroyed in the reverse order of
// their creation.
Engine* g_current = nullptr;
// Seconds of slack in time comparisons, so that rounding in summed frame times does not shift an
// event by a frame.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      screenSize_(config_.screenSize),
      display_{config_.screenSize, config_.screenDpi} {
    previous_ = g_current;
    g_current = this;
    // The generator is global: creating a second engine reseeds it for the first one too.
    Random::Global().Seed(config_.seed);
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    scenes_.SetBuildBudget(config_.sceneBuildBudget);
    scenes_.SetBuildSeconds(config_.sceneBuildSeconds);
    if (!config_.dataFolder.empty()) settings_.Open(config_.dataFolder / "settings.json");
    if (config_.builtinSystems) AddBuiltinSystems(*this);
    // These callbacks capture this, which stays valid because an Engine can be neither copied nor
    // moved.
    scriptHost_.centreOf = [this](std::string_view path, std::string* why) {
        return TapPointOf(path, why);
    };
    scriptHost_.sceneLoaded = [this](std::string_view scene) { return scenes_.IsLoaded(scene); };
    scriptHost_.setFocus = [this](bool hasFocus) { SetFocus(hasFocus); };
}

Engine::~Engine() {
    // Scenes go first, while the systems and Current() still work for callbacks run by the
    // teardown. Settings are flushed after that, so values written during it are included.
    scenes_.UnloadAll();
    systems_.clear();
    settings_.Flush();
    g_current = previous_;
}

Engine& Engine::Current() {
    // The assert vanishes when NDEBUG is defined, so code that may run without an engine must ask
    // HasCurrent first.
    assert(g_current &&
           "No engine exists: create an engine::Engine before using scenes or components");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

std::vector<std::string> Engine::LoadContent() {
    if (config_.assetsFolder.empty()) return {};
    // Sprite and clip names first, so that content naming an unknown one is an error.
    PreloadResourceNames(*this, config_.assetsFolder);
    auto errors = content_.LoadFolder(config_.assetsFolder);
    ConnectPresentationContent(*this);
    return errors;
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    // Systems are called in the order they were added. Do not add one from inside a system
    // callback: Step walks this vector with iterators that push_back can invalidate.
    systems_.push_back(std::move(system));
}

// ---------------------------------------------------------------------------------------
// The frame

void Engine::AdvanceTime(float deltaTime) {
    ++time_.frameCount;
    // Negative input becomes 0 and long frames are cut: with the default limit of 1/3, a 0.5 s
    // frame counts as about 0.333 s. Only deltaTime is scaled, so unscaled time runs on while
    // timeScale is 0.
    time_.unscaledDeltaTime = std::min(std::max(deltaTime, 0.0f), config_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    if (config_.realClock) {
        time_.realtimeSinceStartup =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - startClock_).count();
    } else {
        // Without the real clock this depends only on the frame times passed in, so a run can be
        // repeated exactly.
        time_.realtimeSinceStartup = time_.unscaledTime;
    }
}

void Engine::Step(float deltaTime) {
    if (!running_) return;
    AdvanceTime(deltaTime);

    for (auto& s : systems_) s->BeginFrame(*this);
    if (!script_.Empty()) {
        // Scripts are timed by unscaled time, so they keep playing while a holder has stopped
        // scaled time.
        const auto outcome = script_.Apply(time_.unscaledTime, input_, scriptHost_);
        if (!outcome.error.empty()) {
            Log::Error("Input script: {0}", outcome.error);
            scriptError_ = outcome.error;
        }
        // This only sets the flag: the frame still runs through to its end, where the quit is
        // carried out.
        if (outcome.quit || !outcome.error.empty()) quitRequested_ = true;
    }
    input_.Latch(time_.unscaledDeltaTime);

    FlushStarts();
    fixedAccumulator_ += time_.deltaTime;
    // Runs as many whole steps as the accumulated time covers and carries the rest over. With a
    // 0.02 step and 1/60 s frames, frame one runs none (0.0167), frame two runs one and keeps
    // 0.0133. The test for a positive step prevents an endless loop, since a step of 0 would never
    // drain the accumulator.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        const float frameDelta = time_.deltaTime;
        // FixedUpdate reads the step length from deltaTime, so the frame's own value is put aside
        // and restored after the step.
        time_.deltaTime = time_.fixedDeltaTime;
        time_.inFixedStep = true;
        // Components enabled by an earlier step get their Start before this step's FixedUpdate.
        FlushStarts();
        ForEachComponentUpdate(callLists_[0], &Component::FixedUpdate);
        for (auto& s : systems_) s->FixedStep(*this, time_.fixedDeltaTime);
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }

    FlushStarts();
    ForEachComponentUpdate(callLists_[1], &Component::Update);
    // This pass takes its own count, so an already started component re-enabled during Update gets
    // its LateUpdate in the same frame.
    ForEachComponentUpdate(callLists_[2], &Component::LateUpdate);
    routines_.Tick();
    for (auto& s : systems_) s->LateFrame(*this);

    ProcessDestroys();
    scenes_.ProcessOperations();
    // Runs after destroys and scene operations, to close the holes they leave too, and while no
    // call list is being walked.
    CompactUpdates();
    if (quitRequested_) {
        FinishQuit();
        // The scenes are already gone here, so the final frame is not rendered.
        return;
    }
    for (auto& s : systems_) s->Render(*this);
}

void Engine::RunFor(double seconds, float frameTime) {
    // The end is measured in clamped time: with the default limit, one second in 0.5 s frames
    // takes three frames, not two. frameTime must be positive, or unscaled time never reaches the
    // end.
    const double end = time_.unscaledTime + seconds;
    while (running_ && time_.unscaledTime + kTimeEpsilon < end) Step(frameTime);
}

void Engine::Shutdown() {
    if (running_) FinishQuit();
}

void Engine::FinishQuit() {
    // Cleared first, so that a quit callback calling Shutdown or Step does nothing instead of
    // starting the teardown again.
    running_ = false;
    onBeforeQuit.Raise();
    ForEachLiveComponent([](Component& c) {
        if (c.Calls(Callback::Quit)) c.OnApplicationQuit();
    });
    scenes_.UnloadAll();
}

void Engine::HoldTime(const void* holder) {
    // Holders are compared by address and never dereferenced, so any unique pointer will do.
    if (std::find(timeHolders_.begin(), timeHolders_.end(), holder) == timeHolders_.end())
        timeHolders_.push_back(holder);
    time_.timeScale = 0;
}

void Engine::ReleaseTime(const void* holder) {
    const auto held = std::find(timeHolders_.begin(), timeHolders_.end(), holder);
    // A release by someone who holds nothing must leave timeScale alone, or it would undo a scale
    // set elsewhere.
    if (held == timeHolders_.end()) return;
    timeHolders_.erase(held);
    // The scale returns to 1, not to what it was before the hold: a game at 0.5 resumes at full
    // speed.
    if (timeHolders_.empty()) time_.timeScale = 1;
}

void Engine::SetFocus(bool hasFocus) {
    hasFocus_ = hasFocus;
    // There is no check for a real change: setting the same focus twice delivers the callback
    // twice.
    ForEachLiveComponent([hasFocus](Component& c) {
        if (c.Calls(Callback::Focus)) c.OnApplicationFocus(hasFocus);
    });
}

void Engine::ForEachComponentUpdate(CallList& list, void (Component::*callback)()) {
    // Components enabled during the loop join next frame; disabled ones leave a hole.
    const size_t count = list.items.size();
    // Indexed, because a callback may append to the list and reallocate it. The indices stay valid
    // since nothing shrinks the list before CompactUpdates.
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = list.items[i]) (c->*callback)();
    }
}

size_t Engine::CallCount(Callback perFrame) const {
    for (const CallList& list : callLists_) {
        // Holes still take up places until the frame ends: five items with two holes count as
        // three.
        if (list.callback == perFrame) return list.items.size() - list.holes;
    }
    return 0;
}

uint64_t Engine::DrawnStamp() const {
    DrawnState state;
    // No frame loop calls this fourth list; it serves to find started, enabled drawn components
    // without walking the scenes.
    for (const Component* c : callLists_[3].items) {
        if (!c) continue;
        state.Add(c);
        c->AddDrawnState(state);
    }
    return state.Value();
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
    // Collected first and called afterwards, because a callback may change the very lists being
    // walked. The Ref lets a component that died in between be skipped; one merely disabled in
    // between is still called.
    std::vector<Ref<Component>> live;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.ActiveSelf()) return;
        for (const auto& c : o.Components()) {
            if (c->IsActiveAndEnabled()) live.emplace_back(c.get());
        }
        for (const auto& child : o.Children()) collect(*child);
    };
    for (const auto& scene : scenes_.LoadedScenes()) {
        for (const auto& root : scene->Roots()) collect(*root);
    }
    for (auto& ref : live) {
        if (Component* c = ref.Get()) fn(*c);
    }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Engine::ActivateObjects(const std::vector<SceneObject*>& roots) {
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs) {
        if (SceneObject* o = r.Get()) Awaken(*o);
    }
}

// Wakes a subtree parents first. Each component gets Awake and then OnEnable before the next
// component's Awake, so a later one can rely on those before it. Flags on the component make it
// harmless to walk the same tree again.
void Engine::Awaken(SceneObject& object) {
    Ref<SceneObject> self(&object);
    // Indexed loops: an Awake may add components or children.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        // An Awake or OnEnable may have switched the object off or ended it. What has not woken
        // yet keeps its flags clear, so a later walk picks it up.
        if (!self || !object.ActiveInHierarchy()) return;
        Component& c = *object.Components()[i];
        if (!c.IsAlive()) continue;
        if (!c.awoken_) {
            // Set before the call, so that activation re-entered from Awake does not deliver it a
            // second time.
            c.awoken_ = true;
            c.Awake();
        }
        // Awake may have toggled the component and so already delivered OnEnable;
        // enabledDelivered_ prevents a repeat.
        if (self && c.IsAlive() && c.enabled_ && !c.enabledDelivered_ && object.ActiveInHierarchy())
            EnableComponent(c);
    }
    for (size_t i = 0; i < object.Children().size(); ++i) {
        if (!self || !object.ActiveInHierarchy()) return;
        SceneObject& child = *object.Children()[i];
        if (child.IsAlive()) Awaken(child);
    }
}

void Engine::EnableComponent(Component& c) {
    CountSceneWrite();
    // Set before OnEnable, so that a component disabling itself there gets a matching OnDisable.
    // The check after the call then keeps it out of the queue and the lists.
    c.enabledDelivered_ = true;
    c.OnEnable();
    if (!c.IsAlive() || !c.enabledDelivered_) return;
    // A component that has not started goes through pendingStart_ and joins the call lists only
    // after Start, so Update cannot come before Start.
    if (!c.started_) {
        // Enabling, disabling and enabling again before the flush leaves a single queue entry.
        if (!c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.emplace_back(&c);
        }
    } else {
        AddToUpdates(c);
    }
}

void Engine::DisableComponent(Component& c) {
    CountSceneWrite();
    // Cleared before any callback, so a nested disable does not deliver OnDisable twice. Calls,
    // routines and listeners are stopped before OnDisable runs.
    c.enabledDelivered_ = false;
    RemoveFromUpdates(c);
    routines_.StopAll(&c);
    c.StopListening();
    c.OnDisable();
}

void Engine::DeactivateTree(SceneObject& object) {
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        // Only components that received OnEnable get OnDisable, so inactive branches need no test
        // of their own.
        if (c.enabledDelivered_) DisableComponent(c);
    }
    for (size_t i = 0; i < object.Children().size(); ++i) DeactivateTree(*object.Children()[i]);
}

void Engine::OnComponentEnabledChanged(Component& c) {
    // On an inactive object only the flag changes; Awaken acts on it when the object is activated.
    if (!c.GetObject().ActiveInHierarchy()) return;
    if (c.enabled_ && !c.enabledDelivered_) {
        // Happens when an earlier component's Awake enables this one before the walk reaches it.
        // It wakes here, and Awaken then passes over its Awake.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        // Tested again because Awake may have changed enabled_ or already delivered OnEnable.
        if (c.enabled_ && !c.enabledDelivered_) EnableComponent(c);
    } else if (!c.enabled_ && c.enabledDelivered_) {
        DisableComponent(c);
    }
}

void Engine::OnComponentAdded(Component& c) {
    if (!c.GetObject().ActiveInHierarchy()) return;
    c.awoken_ = true;
    c.Awake();
    if (c.IsAlive() && c.enabled_ && !c.enabledDelivered_ && c.GetObject().ActiveInHierarchy())
        EnableComponent(c);
}

void Engine::FlushStarts() {
    // Indexed: a Start may enable more components, which start in the same flush.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c) continue;
        // Cleared even when Start is skipped below, so that a component disabled before the flush
        // can queue again on its next enable.
        c->startQueued_ = false;
        if (c->started_ || !c->enabledDelivered_) continue;
        // Set before the call: if Start disables and re-enables its component, EnableComponent
        // adds it straight to the lists instead of queueing another Start.
        c->started_ = true;
        c->Start();
        if (c->IsAlive() && c->enabledDelivered_) AddToUpdates(*c);
    }
    pendingStart_.clear();
}

void Engine::AddToUpdates(Component& c) {
    for (size_t k = 0; k < std::size(callLists_); ++k) {
        CallList& list = callLists_[k];
        int& slot = c.updateSlots_[k];
        // A slot of 0 or more means it is already listed, so adding twice is harmless.
        if (slot >= 0 || !c.Calls(list.callback)) continue;
        slot = static_cast<int>(list.items.size());
        // The list holds raw pointers, so a component must pass through RemoveFromUpdates before
        // it is freed.
        list.items.push_back(&c);
    }
}

void Engine::RemoveFromUpdates(Component& c) {
    for (size_t k = 0; k < std::size(callLists_); ++k) {
        int& slot = c.updateSlots_[k];
        if (slot < 0) continue;
        // Nulled rather than erased, since a loop may be walking the list and the other slots must
        // keep their meaning. Removing B from [A, B, C] leaves [A, null, C] with one hole.
        callLists_[k].items[static_cast<size_t>(slot)] = nullptr;
        slot = -1;
        ++callLists_[k].holes;
    }
}

void Engine::CompactUpdates() {
    for (size_t k = 0; k < std::size(callLists_); ++k) {
        CallList& list = callLists_[k];
        if (list.holes == 0) continue;
        // Keeps the call order, then renumbers: [A, null, C] becomes [A, C] and C's slot goes from
        // 2 to 1.
        std::erase(list.items, nullptr);
        for (size_t i = 0; i < list.items.size(); ++i)
            list.items[i]->updateSlots_[k] = static_cast<int>(i);
        list.holes = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Objects

SceneObject* Engine::Instantiate(const Prefab& prefab, SceneObject* parent, glm::vec3 position) {
    return InstantiateAt(prefab, parent, &position);
}

SceneObject* Engine::Instantiate(const Prefab& prefab, SceneObject* parent) {
    return InstantiateAt(prefab, parent, nullptr);
}

SceneObject* Engine::InstantiateAt(const Prefab& prefab, SceneObject* parent,
                                   const glm::vec3* position) {
    if (!prefab) {
        Log::Error("Instantiate: the template is not set");
        return nullptr;
    }
    // A parent decides the scene; the active scene is used only when there is no parent.
    Scene* scene = parent ? parent->GetScene() : scenes_.ActiveScene();
    if (!scene) {
        Log::Error("Instantiate {0}: no scene is loaded to hold it", prefab.Name());
        return nullptr;
    }
    // Built outside any scene, so that nothing wakes before its fields are set.
    std::unique_ptr<SceneObject> tree;
    std::vector<std::string> errors;
    ContentLibrary::BuildList pending;
    // A live template is copied with its values, leaving pending empty. A content definition is
    // built bare and records the fields to set once the tree is attached.
    if (const LiveTemplate* live = prefab.Live()) {
        tree = CopyObjectTree(registry_, live->Root(), errors);
    } else {
        tree = content_.BuildTree(*prefab.Def(), nullptr, pending);
    }
    SceneObject* object =
        parent ? parent->AddChild(std::move(tree)) : scene->AddRoot(std::move(tree));
    // Paths are looked up from the new object, so references inside the template resolve to this
    // copy rather than to an earlier one.
    content_.SetFields(
        pending, "prefabs/" + prefab.Name() + ".json",
        [object](std::string_view path) { return object->Find(path); }, errors);
    // Field errors are logged but not fatal: the object is still placed, woken and returned.
    for (const auto& e : errors) Log::Error("{}", e);
    // Placed before it wakes: an effect that bursts in Awake bursts where it appears.
    if (position) object->GetTransform().SetPosition(*position);
    // In a scene that is not live yet the object is left asleep.
    if (scene->IsLive() && object->ActiveInHierarchy()) ActivateObjects({object});
    return object;
}

Prefab Engine::MakeTemplate(const SceneObject& object) {
    std::vector<std::string> problems;
    auto live = std::make_shared<const LiveTemplate>(registry_, object, problems);
    // A value that could not be carried over costs a warning; the template is still returned.
    for (const auto& p : problems) Log::Warning("Template from {0}: {1}", object.Path(), p);
    return Prefab(object.Name(), std::move(live));
}

void Engine::Destroy(Object* object, float delay) {
    if (!object || !object->IsAlive()) return;
    if (delay <= 0) {
        object->destroyPending_ = true;  // layouts leave it out from now on
        CountSceneWrite();
    }
    // The due time is in scaled time, so a delay stands still while time is held: delay 2 asked
    // for at 10 falls due when time reaches 12. The token shows later whether the object died
    // first, without touching the pointer.
    pendingDestroy_.push_back({object, object->LifeToken(), time_.time + std::max(delay, 0.0f)});
}

void Engine::ProcessDestroys() {
    // OnDestroy may destroy more: keep going until nothing due is left.
    while (true) {
        // Due entries are moved out before any callback runs, because an OnDestroy that calls
        // Destroy appends to pendingDestroy_. Such an entry without delay is picked up by the next
        // pass; one with a delay stays queued.
        std::vector<PendingDestroy> due;
        std::erase_if(pendingDestroy_, [&](const PendingDestroy& d) {
            if (d.life.expired()) return true;
            if (d.at > time_.time + kTimeEpsilon) return false;
            due.push_back(d);
            return true;
        });
        if (due.empty()) break;
        for (const auto& d : due) {
            // Checked again, as an earlier entry in this batch may have ended this object, for
            // instance by destroying its parent.
            if (!d.life.expired()) DestroyNow(d.object);
        }
    }
    // Destroyed objects leave their parents' lists in one pass per parent, so destroying N
    // siblings costs O(N) rather than a search each.
    // Deepest first: sweeping a parent frees the destroyed ones below it.
    std::vector<std::pair<int, SceneObject*>> parents;
    for (SceneObject* parent : sweepParents_) {
        int depth = 0;
        // A root counts as 1 and its child as 2; the descending sort below puts the child first.
        for (const SceneObject* o = parent; o; o = o->Parent()) ++depth;
        parents.emplace_back(depth, parent);
    }
    std::sort(parents.begin(), parents.end(), std::greater<>());
    for (auto& [depth, parent] : parents) {
        std::erase_if(parent->children_, [](const auto& c) { return !c->IsAlive(); });
    }
    // Scene roots come after the parents, since freeing a root also frees parents in its tree that
    // the loop above still had to reach.
    for (Scene* scene : sweepScenes_) {
        std::erase_if(scene->roots_, [](const auto& r) { return !r->IsAlive(); });
    }
    sweepParents_.clear();
    sweepScenes_.clear();
}

void Engine::DestroyNow(Object* object) {
    if (auto* so = dynamic_cast<SceneObject*>(object)) {
        DestroyTree(*so);
        if (SceneObject* parent = so->Parent()) {
            // The object is only marked dead here and stays in its parent's list; ProcessDestroys
            // frees it in the sweep. A lone component is freed at once, below.
            sweepParents_.insert(parent);
        } else if (Scene* scene = so->GetScene()) {
            sweepScenes_.insert(scene);
        }
        return;
    }
    auto* c = static_cast<Component*>(object);
    if (c->enabledDelivered_) DisableComponent(*c);
    // A component that never woke gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    // Repeated after DisableComponent because OnDestroy may have connected new listeners.
    c->StopListening();
    c->MarkDestroyed();
    auto& list = c->GetObject().components_;
    // Frees the component, so c must not be used after this.
    std::erase_if(list, [c](const auto& p) { return p.get() == c; });
}

void Engine::DestroyTree(SceneObject& object) {
    // The whole tree is disabled before the first OnDestroy, so each OnDisable in this pass still
    // finds the tree's objects in place.
    DeactivateTree(object);
    std::function<void(SceneObject&)> destroy = [&](SceneObject& o) {
        for (size_t i = 0; i < o.Components().size(); ++i) {
            Component& c = *o.Components()[i];
            if (!c.IsAlive()) continue;
            // An OnDestroy above may have enabled it again: it must leave the per-frame lists
            // before it is freed.
            if (c.enabledDelivered_) DisableComponent(c);
            if (c.awoken_) c.OnDestroy();
            c.StopListening();
            c.MarkDestroyed();
        }
        for (size_t i = 0; i < o.Children().size(); ++i) destroy(*o.Children()[i]);
        // Marked after its children, so their OnDestroy still sees a living parent.
        o.MarkDestroyed();
    };
    destroy(object);
}

void Engine::DestroySceneObjects(Scene& scene) {
    for (size_t i = 0; i < scene.Roots().size(); ++i) DestroyTree(*scene.Roots()[i]);
    scene.live_ = false;
    // Frees the trees directly, with no sweep. Destroy requests still queued for them are dropped
    // once their life tokens have expired.
    scene.roots_.clear();
}

// Runs the checks from cheap to costly and reports the first that fails. "Main/Hud/Play" looks for
// Hud/Play in scene Main; a path without a slash names only a scene and ends as "no such object".
std::optional<glm::vec2> Engine::TapPointOf(std::string_view scenePath, std::string* why) const {
    auto fail = [&](std::string reason) -> std::optional<glm::vec2> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const auto slash = scenePath.find('/');
    const std::string_view sceneName = scenePath.substr(0, slash);
    const Scene* scene = scenes_.GetSceneByName(sceneName);
    if (!scene) return fail(fmt::format("the scene \"{}\" is not loaded", sceneName));
    SceneObject* object =
        slash == std::string_view::npos ? nullptr : scene->Find(scenePath.substr(slash + 1));
    if (!object) return fail("no such object");
    if (!object->ActiveInHierarchy()) return fail("it is not active");
    const Canvas* canvas = CanvasOf(*object);
    if (!canvas || !canvas->IsActiveAndEnabled()) return fail("it is not on a shown canvas");
    const UiPlacement place = PlaceOnScreen(*object);
    const glm::vec2 centre = place.ToScreen(place.rect.Center());
    const ScreenRect screen{{0.0f, 0.0f}, glm::vec2(screenSize_)};
    // Only the centre counts: an object partly visible but centred beyond the edge is refused.
    if (place.SizeOnScreen().x <= 0 || place.SizeOnScreen().y <= 0 || !screen.Contains(centre))
        return fail(fmt::format("it is not on screen (its centre is at {:.0f}, {:.0f})", centre.x,
                                centre.y));
    // Starts at the parent, so a mask on the object itself does not count against it.
    for (const SceneObject* o = object->Parent(); o; o = o->Parent()) {
        const auto* mask = o->GetComponent<RectMask>();
        if (mask && mask->IsActiveAndEnabled() && !PlaceOnScreen(*o).Contains(centre))
            return fail("it is clipped away by " + o->Path());
    }
    if (const UiSystem* ui = GetSystem<UiSystem>()) {
        // What a player's finger would meet there: the object, a part of it, or what holds it.
        const SceneObject* hit = ui->HitTest(const_cast<Engine&>(*this), centre);
        // Counts an object as within itself. It is used both ways, so a hit on a button's label,
        // or on the button holding the named label, is not taken as covering.
        auto within = [](const SceneObject* inner, const SceneObject* outer) {
            for (; inner; inner = inner->Parent()) {
                if (inner == outer) return true;
            }
            return false;
        };
        std::function<bool(const SceneObject&)> takesTaps = [&](const SceneObject& o) {
            if (!o.ActiveSelf()) return false;
            if (IsRaycastTarget(o)) return true;
            for (const auto& child : o.Children()) {
                if (takesTaps(*child)) return true;
            }
            return false;
        };
        // A label that takes no taps passes them to what lies under it, as for a player.
        if (hit && !within(hit, object) && !within(object, hit) && takesTaps(*object))
            return fail("it is covered by " + hit->Path());
    }
    return centre;
}

// Searches depth first in scene order and skips inactive branches, but disabled components do
// match. A match that always returns false visits every candidate, which is how FindObjectsOfType
// collects its results. It must not add or remove objects, as the lists are walked directly.
Component* Engine::FindComponent(const std::function<bool(Component&)>& match) const {
    std::function<Component*(const SceneObject&)> search = [&](const SceneObject& o) -> Component* {
        if (!o.ActiveSelf() || !o.IsAlive()) return nullptr;
        for (const auto& c : o.Components()) {
            if (c->IsAlive() && match(*c)) return c.get();
        }
        for (const auto& child : o.Children()) {
            if (Component* found = search(*child)) return found;
        }
        return nullptr;
    };
    for (const auto& scene : scenes_.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            if (Component* found = search(*root)) return found;
        }
    }
    return nullptr;
}

Component* FindComponent(const std::function<bool(Component&)>& match) {
    return Engine::Current().FindComponent(match);
}

}  // namespace engine
