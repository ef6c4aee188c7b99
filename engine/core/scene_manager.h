#pragma once
// Loads scenes by name from content: additively and asynchronously (progress 0 to 0.9 while
// the objects are built, for a slice of each frame; activation may be held back at 0.9), or as the
// only scene (a restart). Loads, unloads and activations happen at the end of a frame.
// Loads activate in the order they were started, except one held back by its caller: once
// built it no longer holds the loads behind it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content.h"
#include "engine/core/scene.h"

namespace engine {

class Engine;

enum class LoadSceneMode { Additive, Single };

/// The progress of one load or unload.
class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    /// False holds a load at 0.9 until it is set to true again.
    bool AllowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }
    const std::string& SceneName() const { return sceneName_; }

private:
    friend class SceneManager;
    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false;
    bool allowSceneActivation_ = true;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// Starts loading a scene; nullptr (with an error line) when no such scene exists.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);
    /// Replaces every loaded scene with this one at the end of the frame.
    void LoadScene(std::string_view name) { LoadSceneAsync(name, LoadSceneMode::Single); }
    /// Starts unloading the first loaded scene of that name; nullptr when none is loaded.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    /// Live scenes, in load order.
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return scenes_; }
    Scene* GetSceneByName(std::string_view name) const;
    bool IsLoaded(std::string_view name) const { return GetSceneByName(name) != nullptr; }
    std::vector<std::string> LoadedSceneNames() const;
    /// Objects that Instantiate places without a parent go here: the first loaded scene.
    Scene* ActiveScene() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }

    /// How much an asynchronous load builds per frame: for `seconds` of the frame (at least one
    /// object), and no more than `objectsPerFrame` objects when that is above 0.
    void SetBuildBudget(int objectsPerFrame) { buildBudget_ = objectsPerFrame; }
    void SetBuildSeconds(double seconds) { buildSeconds_ = seconds; }

    /// Internal: the engine's end-of-frame step.
    void ProcessOperations();
    /// Internal: destroys every scene (quit, restart, teardown).
    void UnloadAll();

private:
    struct Loading {
        const SceneDef* def;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
        std::vector<SceneObject*> built;
        ContentLibrary::BuildList pending;
        bool fieldsSet = false;
    };
    struct Unloading {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
    };
    /// Builds within this frame's budget (all of it when `all`); true once everything is built.
    bool Advance(Loading& load, bool all);
    void Activate(Loading& load);
    void Unload(Scene* scene);

    Engine& engine_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Loading>> loading_;
    std::vector<Unloading> unloading_;
    std::unique_ptr<Loading> single_;
    int buildBudget_ = 0;
    double buildSeconds_ = 0.002;
};

}  // namespace engine
