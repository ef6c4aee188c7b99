#pragma once
// The engine: owns the frame loop, the time, the scenes, content, routines, input, the
// settings store and the systems plugged into it (window, renderer, physics, audio).
//
// One frame, in order:
//   systems BeginFrame (devices poll) -> scripted input -> Start of new components ->
//   fixed steps [FixedUpdate, systems FixedStep (physics and its contacts)] ->
//   Update -> LateUpdate -> routines -> systems LateFrame ->
//   end of frame [destroys, scene loads/unloads/activations, quit] -> systems Render.
#include <chrono>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/find.h"
#include "engine/core/input.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"

namespace engine {

class Engine;

/// A part of the engine with its own device or simulation, called at fixed points of the frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame(Engine&) {}
    virtual void FixedStep(Engine&, float /*step*/) {}
    virtual void LateFrame(Engine&) {}
    virtual void Render(Engine&) {}
};

/// The physical display the game shows on: its size in pixels and its density. The window
/// reports its own; headless runs keep the canvas size and the configured density.
struct DisplayInfo {
    glm::ivec2 pixels{1080, 1920};
    float dpi = 440;
};

struct EngineConfig {
    std::filesystem::path assetsFolder;  ///< empty: content is added by hand (tests)
    std::filesystem::path dataFolder;    ///< empty: the settings store is kept in memory only
    uint64_t seed = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  ///< longer frames are cut to this
    bool realClock = false;                ///< realtimeSinceStartup from the wall clock
    glm::ivec2 screenSize{1080, 1920};     ///< pixels
    float screenDpi = 440;                 ///< the display's density when no window says
    double sceneBuildSeconds = 0.002;      ///< time an async load may build for per frame
    int sceneBuildBudget = 0;              ///< and at most this many objects (0: no limit)
    bool builtinSystems = true;            ///< physics, UI pointer handling, tweens, audio recorder
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine whose frame is running (the most recently created one).
    static Engine& Current();
    static bool HasCurrent();

    Registry& GetRegistry() { return registry_; }
    ContentLibrary& Content() { return content_; }
    SceneManager& Scenes() { return scenes_; }
    Time& GetTime() { return time_; }
    Input& GetInput() { return input_; }
    SettingsStore& Settings() { return settings_; }
    RoutineScheduler& Routines() { return routines_; }
    const EngineConfig& Config() const { return config_; }
    glm::ivec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(glm::ivec2 size) { screenSize_ = size; }
    const DisplayInfo& Display() const { return display_; }
    void SetDisplay(DisplayInfo display) { display_ = display; }

    /// Loads content from the configured assets folder; the errors, empty when all is well.
    std::vector<std::string> LoadContent();

    void AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    /// Runs one frame of `deltaTime` seconds.
    void Step(float deltaTime);
    /// Runs frames of `frameTime` until `seconds` of unscaled time have passed or Quit.
    void RunFor(double seconds, float frameTime = 1.0f / 60.0f);
    /// Ends the run at the end of this frame: OnApplicationQuit, then every scene is torn down.
    void Quit() { quitRequested_ = true; }
    /// Ends the run now, outside a frame: the same teardown as Quit.
    void Shutdown();
    bool IsRunning() const { return running_; }
    /// Raised once when the run ends, before OnApplicationQuit: the last look at live state.
    Event<Engine> onBeforeQuit;

    /// Holds scaled time still for `holder` (an open popup, a full-screen ad): timeScale is 0
    /// while anyone holds it and 1 again once the last holder lets go. Holding twice counts once.
    void HoldTime(const void* holder);
    void ReleaseTime(const void* holder);
    bool TimeHeld() const { return !timeHolders_.empty(); }

    /// Delivers a focus change to every live component.
    void SetFocus(bool hasFocus);
    bool HasFocus() const { return hasFocus_; }

    /// Who takes a script's screenshots (the window); empty: a screenshot fails the script.
    void SetScreenshotTaker(std::function<bool(const std::string& file, std::string* why)> taker) {
        scriptHost_.screenshot = std::move(taker);
    }
    /// Plays a timed script of input events (see input.h).
    void SetInputScript(InputScript script) { script_ = std::move(script); }
    /// Why the input script failed (it then ended the run); empty while all is well.
    const std::string& InputScriptError() const { return scriptError_; }
    /// The on-screen centre of the UI object at "Scene/Path/To/Object", where a tap lands, or
    /// nothing and the reason (not loaded, inactive, off screen, clipped or covered).
    std::optional<glm::vec2> TapPointOf(std::string_view scenePath, std::string* why) const;

    // Objects
    SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent, glm::vec3 position);
    SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
    /// A template made from a live object as it stands now (see object_copy.h): instantiating
    /// it later gives that copy, whatever became of the object since.
    Prefab MakeTemplate(const SceneObject& object);
    /// Destroys an object or a component at the end of the frame (or after `delay` seconds).
    void Destroy(Object* object, float delay = 0);
    /// First component matching `match` on an active object of a live scene.
    Component* FindComponent(const std::function<bool(Component&)>& match) const;
    template <class T>
    T* FindObjectOfType() const {
        return static_cast<T*>(
            FindComponent([](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }));
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    /// Number of components with Update calls this frame.
    size_t UpdatingCount() const { return CallCount(Callback::Update); }
    /// Number of components the engine calls each frame (or step) for FixedUpdate, Update or
    /// LateUpdate: only those whose type overrides it.
    size_t CallCount(Callback perFrame) const;
    /// The hash of what every enabled drawn component shows (Component::AddDrawnState).
    uint64_t DrawnStamp() const;

    // Lifecycle, used by scene objects, components and the scene manager.
    void ActivateObjects(const std::vector<SceneObject*>& roots);
    void DeactivateTree(SceneObject& object);
    void OnComponentEnabledChanged(Component& component);
    void OnComponentAdded(Component& component);
    void DestroySceneObjects(Scene& scene);

private:
    struct PendingDestroy {
        Object* object;
        std::weak_ptr<const void> life;
        double at;
    };
    SceneObject* InstantiateAt(const Prefab& prefab, SceneObject* parent,
                               const glm::vec3* position);
    void Awaken(SceneObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void FlushStarts();
    void AddToUpdates(Component& c);
    void RemoveFromUpdates(Component& c);
    void CompactUpdates();
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void DestroyTree(SceneObject& object);
    void ForEachLiveComponent(const std::function<void(Component&)>& fn);
    void AdvanceTime(float deltaTime);
    void FinishQuit();
    /// Components called each frame for one callback; disabled ones leave a hole.
    struct CallList {
        Callback callback;
        std::vector<Component*> items;
        size_t holes = 0;
    };
    void ForEachComponentUpdate(CallList& list, void (Component::*callback)());

    EngineConfig config_;
    Engine* previous_ = nullptr;
    Registry registry_;
    ContentLibrary content_{registry_};
    Time time_;
    Input input_;
    InputScript script_;
    InputScript::Host scriptHost_;
    std::string scriptError_;
    SettingsStore settings_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    glm::ivec2 screenSize_;
    DisplayInfo display_;
    CallList callLists_[4] = {{Callback::FixedUpdate, {}, 0},
                              {Callback::Update, {}, 0},
                              {Callback::LateUpdate, {}, 0},
                              {Callback::Drawn, {}, 0}};
    std::vector<Ref<Component>> pendingStart_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<const void*> timeHolders_;
    std::unordered_set<SceneObject*> sweepParents_;
    std::unordered_set<Scene*> sweepScenes_;
    double fixedAccumulator_ = 0;
    std::chrono::steady_clock::time_point startClock_ = std::chrono::steady_clock::now();
    bool quitRequested_ = false;
    bool running_ = true;
    bool hasFocus_ = true;
    SceneManager scenes_{*this};  // last: its scenes are torn down while the rest still exists
};

template <class T>
std::vector<T*> Engine::FindObjectsOfType() const {
    std::vector<T*> found;
    FindComponent([&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) found.push_back(t);
        return false;
    });
    return found;
}

// Shorthands for game code, acting on the current engine.
inline Time& GetTime() {
    return Engine::Current().GetTime();
}
inline Input& GetInput() {
    return Engine::Current().GetInput();
}
inline SceneManager& GetScenes() {
    return Engine::Current().Scenes();
}
inline void Destroy(Object* object, float delay = 0) {
    Engine::Current().Destroy(object, delay);
}

}  // namespace engine
