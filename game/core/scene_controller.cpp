/*
 * Opens, closes and switches scenes asynchronously, and runs the boot load behind the loading
 * screen. A scene enters activeScenes as soon as its load is requested, and opening_ keeps the
 * load operation so that a close can tell a scene still loading from a live one. The scene opened
 * last as a non-popup is the current one, which a switch closes. Returns to the main menu are
 * counted on the way, and the interstitial hook is called each time the count reaches its trigger.
 */
#include "game/core/scene_controller.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/audio_manager.h"
#include "game/core/core_hooks.h"
#include "game/core/game_manager.h"

namespace game {
namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kLoadingScreen = "LoadingScreen";
constexpr const char* kSpinnerScene = "LoadingSpinnerScene";

}  // namespace

bool SceneController::IsSceneOpen(const std::string& sceneName) const {
    return std::find(activeScenes.begin(), activeScenes.end(), sceneName) != activeScenes.end();
}

void SceneController::OpenSceneAsync(const std::string& sceneName, bool isPopup) {
    if (IsSceneOpen(sceneName)) {
        engine::Log::Warning("{0} is already active!", sceneName);
        return;
    }
    // Counted after the already-active test, so a refused request for the main menu does not add
    // to the count.
    if (sceneName == kMainMenu) CheckForInterstatialTrigger();
    opening_[sceneName] = engine::GetScenes().LoadSceneAsync(sceneName);
    if (!isPopup) currScene = sceneName;
    activeScenes.push_back(sceneName);
}

void SceneController::CloseSceneAsync(const std::string& sceneName) {
    if (sceneName.empty()) return;
    // Closing a scene that lies over the main menu counts as a return to it.
    if (sceneName != currScene && currScene == kMainMenu) CheckForInterstatialTrigger();
    auto opening = opening_.find(sceneName);
    std::shared_ptr<engine::AsyncOperation> load;
    if (opening != opening_.end()) {
        load = std::move(opening->second);
        opening_.erase(opening);
    }
    // The engine is asked, not activeScenes: BootLoadCR makes its scene current without listing it
    // there, and a switch must still be able to close that scene.
    const bool loaded = engine::GetScenes().IsLoaded(sceneName);
    const bool inFlight = load && !load->IsDone();
    if (!loaded && !inFlight) return;
    if (auto it = std::find(activeScenes.begin(), activeScenes.end(), sceneName);
        it != activeScenes.end())
        activeScenes.erase(it);
    if (inFlight) {
        // Closed before its load finished (a spinner shown and hidden in one frame): it goes as
        // soon as it is live, and may be opened again meanwhile.
        StartRoutine(UnloadWhenLoadedCR(sceneName, std::move(load)));
    } else {
        engine::GetScenes().UnloadSceneAsync(sceneName);
    }
}

// Both parameters are taken by value because the routine outlives its caller's variables; its own
// copy of load keeps the operation alive for the raw pointer in the wait.
engine::Routine SceneController::UnloadWhenLoadedCR(std::string sceneName,
                                                    std::shared_ptr<engine::AsyncOperation> load) {
    co_await engine::WaitUntil([op = load.get()] { return op->IsDone(); });
    engine::GetScenes().UnloadSceneAsync(sceneName);
}

void SceneController::SwitchScene(const std::string& sceneName) {
    // Closed first, because opening the new scene overwrites currScene.
    CloseSceneAsync(currScene);
    OpenSceneAsync(sceneName, false);
}

void SceneController::SetLoadSpinnerActive(bool active) {
    if (active) {
        // Counts a showing only when the spinner goes from hidden to shown, so the number
        // identifies one showing.
        if (!IsSceneOpen(kSpinnerScene)) ++spinnerShowings_;
        OpenSceneAsync(kSpinnerScene, true);
    } else {
        CloseSceneAsync(kSpinnerScene);
    }
}

int SceneController::ShowLoadSpinner() {
    SceneController* scenes = FindInstance();
    // Zero means that this call showed nothing; passing it to HideLoadSpinner(int) leaves a
    // spinner that someone else put up alone.
    if (!scenes || scenes->IsSceneOpen(kSpinnerScene)) return 0;
    scenes->SetLoadSpinnerActive(true);
    return scenes->spinnerShowings_;
}

void SceneController::HideLoadSpinner() {
    if (SceneController* scenes = FindInstance()) scenes->SetLoadSpinnerActive(false);
}

void SceneController::HideLoadSpinner(int showing) {
    SceneController* scenes = FindInstance();
    // A caller holding showing 3 cannot hide showing 4, which was started after its own had
    // already been closed.
    if (scenes && showing != 0 && showing == scenes->spinnerShowings_ &&
        scenes->IsSceneOpen(kSpinnerScene))
        scenes->SetLoadSpinnerActive(false);
}

void SceneController::StartLoadingScreen() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->LoadFromGame()) {
        const auto& nextLevel = CoreHooks::Get().nextLevelName;
        sceneToLoad = nextLevel ? nextLevel() : "";
    } else {
        sceneToLoad = kMainMenu;
    }
    StartRoutine(BootLoadCR());
}

void SceneController::CheckForInterstatialTrigger() {
    const CoreHooks& hooks = CoreHooks::Get();
    // Both hooks are needed; until they are set, returns are not even counted.
    if (!hooks.mainInterstitialTrigger || !hooks.showInterstitial) return;
    const int trigger = hooks.mainInterstitialTrigger();
    if (trigger <= 0) return;
    ++mainReturnCount;
    // With a trigger of 3, two returns only count; the third calls the hook and starts again from
    // zero.
    if (mainReturnCount >= trigger) {
        hooks.showInterstitial();
        mainReturnCount = 0;
    }
}

engine::Routine SceneController::BootLoadCR() {
    co_await engine::NextFrame();
    auto load = engine::GetScenes().LoadSceneAsync(sceneToLoad);
    if (!load) co_return;  // the engine has said why
    // Activation is held back so that the loading screen can show 100% for a second before the new
    // scene takes over.
    load->SetAllowSceneActivation(false);
    while (!load->IsDone()) {
        OnProgress.Raise(load->Progress());
        if (load->Progress() >= 0.9f) {
            OnProgress.Raise(1.0f);
            co_await engine::WaitForSeconds(1.0f);
            load->SetAllowSceneActivation(true);
        }
        co_await engine::NextFrame();
    }
    currScene = sceneToLoad;
    engine::Log::Info("{0} reached", sceneToLoad);
    if (GameManager* gm = GameManager::Instance()) gm->SetGameLoaded(true);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio("BGM");
    // The loading screen goes last, once the load is done.
    if (engine::GetScenes().IsLoaded(kLoadingScreen))
        engine::GetScenes().UnloadSceneAsync(kLoadingScreen);
}

void SceneController::Register(engine::Registry& r) {
    engine::RegisterComponent<SceneController>(r, "SceneController");
}

}  // namespace game
