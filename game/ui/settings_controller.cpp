/*
 * Links three Toggler switches to integers in the engine's settings store, under the keys SFX,
 * Music and Vibrate. OnEnable takes a time hold and subscribes to the switches; Start sets them
 * from the store and blocks the player's input. Each flip writes its key, and the SFX and Music
 * ones also have the game manager apply the settings. OnDisable releases time and input, with
 * inputBlocked_ keeping the input from being given back twice.
 */
#include "game/ui/settings_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/ui/toggler.h"
#include "platform/android.h"

namespace game {
namespace {

constexpr const char* kSceneName = "Settings";

engine::SettingsStore& Store() {
    return engine::Engine::Current().Settings();
}

}  // namespace

void SettingsController::Register(engine::Registry& r) {
    engine::RegisterComponent<SettingsController>(r, "SettingsController")
        .Field("sfxToggle", &SettingsController::sfxToggle)
        .Field("musicToggle", &SettingsController::musicToggle)
        .Field("vibrateToggle", &SettingsController::vibrateToggle)
        .Field("versionText", &SettingsController::versionText)
        .Field("tosLink", &SettingsController::tosLink)
        .Field("ppLink", &SettingsController::ppLink)
        .Method("CloseSettings", &SettingsController::CloseSettings)
        .Method("OpenToS", &SettingsController::OpenToS)
        .Method("OpenPrivacy", &SettingsController::OpenPrivacy);
}

void SettingsController::OnEnable() {
    engine::Engine::Current().HoldTime(this);
    auto listen = [this](const engine::Ref<Toggler>& toggle,
                         void (SettingsController::*handler)(int)) {
        // The handler pointer is captured by value because the locals of this helper are gone by
        // the time a flip arrives.
        if (Toggler* t = toggle.Get())
            Listen(t->OnToggleInt, [this, handler](int v) { (this->*handler)(v); });
    };
    listen(sfxToggle, &SettingsController::ToggleSFX);
    listen(musicToggle, &SettingsController::ToggleMusic);
    listen(vibrateToggle, &SettingsController::ToggleVibrate);
}

void SettingsController::Start() {
    if (tosLink.empty()) tosLink = defaultTosLink;
    if (ppLink.empty()) ppLink = defaultPpLink;
    SetPlayerInput(false);
    auto show = [](const engine::Ref<Toggler>& toggle, const char* key) {
        // SetState raises no event, so showing a stored value does not write it back. The fallback
        // of 1 makes a switch with no stored value start on.
        if (Toggler* t = toggle.Get()) t->SetState(Store().GetInt(key, 1));
    };
    show(sfxToggle, "SFX");
    show(musicToggle, "Music");
    show(vibrateToggle, "Vibrate");
    // Without a manager the line reads "1.00": the fallback "0" joined to the prefix.
    if (engine::Text* version = versionText.Get())
        version->SetText("1.0" + gameManager.Or(std::string("0"),
                                                [](GameManager& gm) { return gm.AppVersion(); }));
}

void SettingsController::OnDisable() {
    // However the screen went away, play resumes (unless something else still holds it).
    engine::Engine::Current().ReleaseTime(this);
    if (GameManager::IsShuttingDown()) return;  // quitting with the screen open
    // After CloseSettings this finds inputBlocked_ already false and does nothing; it matters when
    // the screen went away by another route.
    SetPlayerInput(true);
}

void SettingsController::CloseSettings() {
    // Each flip is already on its way to disk: the store writes every change at once.
    SetPlayerInput(true);
    if (GameManager* gm = gameManager.Get()) gm->ApplyPlayerSettings();
    AudioManager::ButtonSFX("test");
    if (SceneController* scenes = SceneController::Instance()) scenes->CloseSceneAsync(kSceneName);
}

void SettingsController::OpenToS() {
    platform::Android::Launcher().OpenUrl(tosLink);
}

void SettingsController::OpenPrivacy() {
    platform::Android::Launcher().OpenUrl(ppLink);
}

void SettingsController::ToggleSFX(int newVal) {
    Store().SetInt("SFX", newVal);
    if (GameManager* gm = gameManager.Get()) gm->ApplyPlayerSettings();
}

void SettingsController::ToggleMusic(int newVal) {
    Store().SetInt("Music", newVal);
    if (GameManager* gm = gameManager.Get()) gm->ApplyPlayerSettings();
}

void SettingsController::ToggleVibrate(int newVal) {
    // Only the store is written here; ApplyPlayerSettings is left to a later SFX or Music flip or
    // to CloseSettings.
    Store().SetInt("Vibrate", newVal);
}

void SettingsController::SetPlayerInput(bool active) {
    // Passes only real changes. With inputBlocked_ false, a call with true returns here, so this
    // screen never gives back input it did not take.
    if (inputBlocked_ == !active) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->TogglePlayerActive(active);
    // Changed only once the manager has been told; if there was none, the flag keeps its value and
    // a later call tries again.
    inputBlocked_ = !active;
}

}  // namespace game
