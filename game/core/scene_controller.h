#pragma once
// The single entry point for opening and closing the scenes stacked over the boot scene:
// it remembers what it opened and the current non-popup scene, counts returns to the main
// menu for the interstitial, and drives the boot load behind the loading screen.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class SceneController : public BaseManager<SceneController> {
public:
    std::string sceneToLoad;
    std::string currScene;
    int mainReturnCount = 0;
    std::vector<std::string> activeScenes;
    /// Load progress of the boot routine, 0 to 1.
    engine::Event<SceneController, float> OnProgress;

    const std::string& CurrScene() const { return currScene; }
    bool IsSceneOpen(const std::string& sceneName) const;
    void OpenSceneAsync(const std::string& sceneName, bool isPopup);
    /// A scene still loading goes as soon as it is live.
    void CloseSceneAsync(const std::string& sceneName);
    void SwitchScene(const std::string& sceneName);
    /// The spinner is shared: one close hides it for every caller that opened it.
    void SetLoadSpinnerActive(bool active);

    // The loading spinner as the screens use it; without a scene controller nothing happens.
    /// Shows the spinner unless it is up already (no "already active" warning). The answer
    /// names this showing (0 when it was up already).
    static int ShowLoadSpinner();
    /// Hides the spinner, whoever put it up.
    static void HideLoadSpinner();
    /// Hides the spinner only while it is still `showing` (an answer of ShowLoadSpinner), so
    /// a caller never takes down a spinner someone else put up.
    static void HideLoadSpinner(int showing);
    /// Chooses the scene to load behind the loading screen and starts loading it.
    void StartLoadingScreen();
    void CheckForInterstatialTrigger();

    static void Register(engine::Registry& r);

private:
    engine::Routine BootLoadCR();
    engine::Routine UnloadWhenLoadedCR(std::string sceneName,
                                       std::shared_ptr<engine::AsyncOperation> load);

    int spinnerShowings_ = 0;  ///< how often the spinner was put up; the current one last
    /// The loads started by OpenSceneAsync, by scene name, until a close or a later open.
    std::map<std::string, std::shared_ptr<engine::AsyncOperation>> opening_;
};

}  // namespace game
