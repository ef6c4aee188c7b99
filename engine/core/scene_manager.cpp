/*
 * Requests made during a frame are only queued; ProcessOperations carries them out at the frame's
 * end. LoadSceneAsync prepares an empty scene that is not yet live, Advance fills it a slice at a
 * time, and Activate moves it to scenes_, where lookups by name can see it. A Single load drops
 * what is loaded or loading, then builds and activates its scene in one go. The AsyncOperation
 * given to the caller is shared with the queue: progress comes out through it, the activation hold
 * goes in.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>
#include <chrono>

#include "engine/content/content_defs.h"
#include "engine/core/engine.h"
#include "engine/log.h"

namespace engine {

SceneManager::~SceneManager() = default;

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    const SceneDef* def = engine_.Content().FindScene(name);
    if (!def) {
        Log::Error("Scene \"{0}\" cannot be loaded: there is no assets/scenes/{0}.json", name);
        return nullptr;
    }
    auto load = std::make_unique<Loading>();
    load->def = def;
    load->op = std::make_shared<AsyncOperation>();
    load->op->sceneName_ = def->name;
    load->scene = std::make_unique<Scene>(def->name);
    auto op = load->op;
    if (mode == LoadSceneMode::Single) {
        single_ = std::move(load);
    } else {
        loading_.push_back(std::move(load));
    }
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (!IsLoaded(name)) {
        Log::Warning("Scene \"{0}\" cannot be unloaded: it is not loaded", name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = std::string(name);
    // The name is queued rather than the scene pointer, as the scene may be gone by the time the
    // queue is worked through.
    unloading_.push_back({std::string(name), op});
    return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->Name() == name) return s.get();
    }
    return nullptr;
}

std::vector<std::string> SceneManager::LoadedSceneNames() const {
    std::vector<std::string> names;
    for (const auto& s : scenes_) names.push_back(s->Name());
    return names;
}

// With a budget of 5 and time to spare, 12 objects take three calls: 5 built gives 0.375, 10 gives
// 0.75, and the last 2 complete the build at 0.9.
bool SceneManager::Advance(Loading& load, bool all) {
    const auto& flat = load.def->flat;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(buildSeconds_));
    int built = 0;
    while (load.built.size() < flat.size()) {
        // The first object is exempt from both limits, so a load moves on even when one object
        // costs more than the time slice.
        if (!all && built > 0 &&
            ((buildBudget_ > 0 && built >= buildBudget_) ||
             std::chrono::steady_clock::now() >= deadline))
            break;
        ++built;
        const auto& [def, parent] = flat[load.built.size()];
        auto object = engine_.Content().BuildObject(*def, load.scene.get(), load.pending);
        // Parents must come before their children in flat, because the index is looked up among
        // the objects already built.
        SceneObject* raw =
            parent < 0 ? load.scene->AddRoot(std::move(object))
                       : load.built[static_cast<size_t>(parent)]->AddChild(std::move(object));
        load.built.push_back(raw);
    }
    if (load.built.size() < flat.size()) {
        load.op->progress_ =
            0.9f * static_cast<float>(load.built.size()) / static_cast<float>(flat.size());
        return false;
    }
    // Fields wait until the whole hierarchy stands, since a path may name an object built last. A
    // held-back load comes through here again each frame, hence the flag.
    if (!load.fieldsSet) {
        std::vector<std::string> errors;
        Scene* scene = load.scene.get();
        engine_.Content().SetFields(
            load.pending, load.def->file,
            [scene](std::string_view path) { return scene->Find(path); }, errors);
        for (const auto& e : errors) Log::Error("{}", e);
        load.fieldsSet = true;
        load.pending.Clear();
    }
    load.op->progress_ = 0.9f;
    return true;
}

void SceneManager::Activate(Loading& load) {
    Scene* scene = load.scene.get();
    scenes_.push_back(std::move(load.scene));
    scene->live_ = true;
    // Roots are copied: an Awake may add objects to the scene.
    std::vector<SceneObject*> roots;
    for (const auto& r : scene->Roots()) roots.push_back(r.get());
    engine_.ActivateObjects(roots);
    load.op->progress_ = 1.0f;
    load.op->done_ = true;
}

void SceneManager::Unload(Scene* scene) {
    engine_.DestroySceneObjects(*scene);
    std::erase_if(scenes_, [scene](const auto& s) { return s.get() == scene; });
}

void SceneManager::ProcessOperations() {
    if (single_) {
        // Taken out of the slot first, so an Awake that asks for another Single load fills it anew
        // for the next frame.
        auto load = std::move(single_);
        UnloadAll();
        Advance(*load, true);
        Activate(*load);
        return;
    }
    auto unloads = std::move(unloading_);
    unloading_.clear();
    for (auto& u : unloads) {
        if (Scene* scene = GetSceneByName(u.name)) Unload(scene);
        u.op->progress_ = 1.0f;
        u.op->done_ = true;
    }
    // Loads finish in the order they were started: one still building holds back the ones
    // behind it. A load its caller holds back once built steps out of that order, so a
    // loading screen's held-back scene never keeps a popup opened meanwhile from showing.
    // Indexed: an Awake may start another load, which waits for the next frame.
    bool blocked = false;
    const size_t count = loading_.size();
    for (size_t i = 0; i < count; ++i) {
        Loading& load = *loading_[i];
        // Blocked loads are built too, each with a budget of its own, so they may be ready when
        // their turn comes.
        const bool built = Advance(load, false);
        if (!built) {
            blocked = true;
        } else if (!blocked && load.op->allowSceneActivation_) {
            Activate(load);
        }
    }
    // Removal waits until the loop is over, as erasing earlier would shift the indexes.
    std::erase_if(loading_, [](const auto& l) { return l->op->done_; });
}

void SceneManager::UnloadAll() {
    loading_.clear();
    while (!scenes_.empty()) Unload(scenes_.back().get());
}

}  // namespace engine
