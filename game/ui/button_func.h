#pragma once
// The generic actions that buttons are wired to in content: scene navigation, level flow,
// audio, ads, quitting, the store and partner-app links and two ad triggers. Stateless: each
// action asks the manager that owns the work.
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class ButtonFunc : public engine::Component {
public:
    static void Register(engine::Registry& r);

    void SwitchScene(const std::string& sceneName);
    /// A screen that becomes the current scene.
    void OpenScene(const std::string& sceneName);
    /// A popup over the current scene.
    void OpenPopup(const std::string& sceneName);
    void CloseScene(const std::string& sceneName);
    /// Retries the current level when `isRetry`, else goes on to the next one.
    void OpenNextLevel(bool isRetry);
    /// Quits the app: the quit hooks of every component run first.
    void ExitApp();
    void TogglePlayerActive(bool isActive);
    void PlayTrack(const std::string& id);
    /// Shows the ad placement, ignoring the ad cooldown.
    void PlayAd(const std::string& adId);
    void PlaySpinAd();
    void StartTrackLevelEarnings();
    /// Reloads the boot scene through "Restart": the start-up gate runs again.
    void Reconnect();
    void CheckRatingAfterSpin();
    void OpenTVLApp();
    /// The interstitial after enough lost levels.
    void CheckDeathInterstatial();
    /// Asks for the storage permission the partner app's device file needs.
    void RequestPermission();
    /// This app's store page.
    void OpenGameStore();
};

}  // namespace game
