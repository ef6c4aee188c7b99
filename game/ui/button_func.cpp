/*
 * Forwards button presses to the game's managers, looked up at the time of the press; if a manager
 * is missing, the press does nothing further. Register publishes the handlers by name for use from
 * content. Two ad actions carry a condition of their own: PlaySpinAd asks the spin manager whether
 * an ad is due, and CheckDeathInterstatial compares the death count with a trigger and resets it.
 */
#include "game/ui/button_func.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/ads/ad_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/open_external_app.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "platform/android.h"

namespace game {
namespace {

constexpr const char* kClickSound = "test";
constexpr const char* kStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";

}  // namespace

void ButtonFunc::Register(engine::Registry& r) {
    // Content refers to a handler by its string, spelling included, so renaming one here means
    // changing the content that uses it.
    engine::RegisterComponent<ButtonFunc>(r, "ButtonFunc")
        .Method("SwitchScene", &ButtonFunc::SwitchScene)
        .Method("OpenScene", &ButtonFunc::OpenScene)
        .Method("OpenPopup", &ButtonFunc::OpenPopup)
        .Method("CloseScene", &ButtonFunc::CloseScene)
        .Method("OpenNextLevel", &ButtonFunc::OpenNextLevel)
        .Method("ExitApp", &ButtonFunc::ExitApp)
        .Method("TogglePlayerActive", &ButtonFunc::TogglePlayerActive)
        .Method("PlayTrack", &ButtonFunc::PlayTrack)
        .Method("PlayAd", &ButtonFunc::PlayAd)
        .Method("PlaySpinAd", &ButtonFunc::PlaySpinAd)
        .Method("StartTrackLevelEarnings", &ButtonFunc::StartTrackLevelEarnings)
        .Method("Reconnect", &ButtonFunc::Reconnect)
        .Method("CheckRatingAfterSpin", &ButtonFunc::CheckRatingAfterSpin)
        .Method("OpenTVLApp", &ButtonFunc::OpenTVLApp)
        .Method("CheckDeathInterstatial", &ButtonFunc::CheckDeathInterstatial)
        .Method("RequestPermission", &ButtonFunc::RequestPermission)
        .Method("OpenGameStore", &ButtonFunc::OpenGameStore);
}

void ButtonFunc::SwitchScene(const std::string& sceneName) {
    if (SceneController* scenes = SceneController::Instance()) scenes->SwitchScene(sceneName);
}

void ButtonFunc::OpenScene(const std::string& sceneName) {
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync(sceneName, false);
}

void ButtonFunc::OpenPopup(const std::string& sceneName) {
    // The flag is the only difference from OpenScene: true opens the scene as a popup.
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync(sceneName, true);
}

void ButtonFunc::CloseScene(const std::string& sceneName) {
    if (SceneController* scenes = SceneController::Instance()) scenes->CloseSceneAsync(sceneName);
}

void ButtonFunc::OpenNextLevel(bool isRetry) {
    // Played before the manager check, so the press is heard even when no level is loaded.
    AudioManager::ButtonSFX(kClickSound);
    LevelManager* levels = LevelManager::Instance();
    if (!levels) return;
    if (isRetry) {
        levels->RetryLevel();
    } else {
        levels->LoadNextLevel();
    }
}

void ButtonFunc::ExitApp() {
    AudioManager::ButtonSFX(kClickSound);
    // The backend's connection closes with the network services when the run ends, after
    // every quit hook has run.
    engine::Engine::Current().Quit();
}

void ButtonFunc::TogglePlayerActive(bool isActive) {
    if (GameManager* gm = GameManager::Instance()) gm->TogglePlayerActive(isActive);
}

void ButtonFunc::PlayTrack(const std::string& id) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio(id);
}

void ButtonFunc::PlayAd(const std::string& adId) {
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(adId, true);
}

void ButtonFunc::PlaySpinAd() {
    SpinWheelManager* wheel = SpinWheelManager::Instance();
    // The spin manager holds the count and the interval; when no ad is due the press ends here.
    if (!wheel || !wheel->WillPlaySpinAd()) return;
    // The placement is a literal here, while CheckDeathInterstatial reads its id from the ad
    // manager, so a renamed placement has to be changed in both places.
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd("interstatial", true);
}

void ButtonFunc::StartTrackLevelEarnings() {
    if (CurrencyManager* currency = CurrencyManager::Instance()) currency->TrackLevelEarnings();
}

void ButtonFunc::Reconnect() {
    SwitchScene("Restart");
}

void ButtonFunc::CheckRatingAfterSpin() {
    if (SpinWheelManager* wheel = SpinWheelManager::Instance()) wheel->CheckShowRating();
}

// The package name belongs to TVLManager, so without that manager no app is opened.
void ButtonFunc::OpenTVLApp() {
    if (TVLManager* tvl = TVLManager::Instance()) OpenExternalApp::OpenApp(tvl->PackageName());
}

void ButtonFunc::CheckDeathInterstatial() {
    AdManager* ads = AdManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (!ads || !gm) return;
    const int trigger = ads->DeathInterstatialTrigger();
    // A trigger of 0 or less turns this ad off. With a trigger of 3, death counts of 1 and 2
    // return here and a count of 3 goes on to the ad.
    if (trigger <= 0 || gm->CurrDeathCount() < trigger) return;
    // Reset before the ad is requested, so the next ad again needs a full run of deaths, whatever
    // becomes of this request.
    gm->SetCurrDeathCount(0);
    ads->ShowAd(ads->interstatialId, true);
}

// Asks only while the permission is not granted. Nothing here waits for the answer, so code that
// needs the permission has to check it for itself.
void ButtonFunc::RequestPermission() {
    if (!platform::Android::HasPermission(kStoragePermission))
        platform::Android::RequestPermission(kStoragePermission);
}

void ButtonFunc::OpenGameStore() {
    // The link is a static of GameManager, so this works without a manager instance.
    platform::Android::Launcher().OpenUrl(GameManager::GoogleGameLink());
}

}  // namespace game
