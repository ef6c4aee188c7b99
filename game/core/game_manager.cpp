/*
 * Runs the central flow of the game, from start-up to the end of each run. Start prepares the time
 * server address, rating state and mixer volumes, then hands over to the start-up gate, whose
 * server time the clock builds on. Update advances the rating cooldown and handles the back key.
 * ResolveGame turns the first result of a run into a scene change, a cleanup and an event. Ads,
 * levels and spawning are reached through CoreHooks, and each hook is tested before use because it
 * may be unset.
 */
#include "game/core/game_manager.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/requests.h"
#include "game/core/audio_manager.h"
#include "game/core/cheat_manager.h"
#include "game/core/core_hooks.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/network_services.h"
#include "platform/android.h"

namespace game {
namespace {

constexpr const char* kRateState = "rateState";
constexpr int kRated = 0;
constexpr int kNever = 2;

}  // namespace

std::string GameManager::AppVersion() const {
    if (!appVersion || appVersion->bundleId.empty()) return "0";
    return appVersion->bundleId;
}

platform::DateTime GameManager::CurrTime() const {
    // If this manager woke at 40 real seconds and the process is now at 100, the result is the
    // server's start time plus 60 seconds.
    return gate.ServerTimeStart().AddSeconds(engine::GetTime().realtimeSinceStartup - startedAt_);
}

void GameManager::Awake() {
    // This start of the app: a restart ("Reconnect") fetches the time afresh and counts from here.
    startedAt_ = engine::GetTime().realtimeSinceStartup;
    ReferenceClock::Install(this);
}

void GameManager::OnManagerDestroy() {
    ReferenceClock::Uninstall(this);
}

void GameManager::Start() {
    // The gate replaces the base start hook on purpose: the enabled hook already cleared the flag.
    cheatManager = CheatManager::Instance();
    // The cooldown starts full, so the first ShowRatePopup need not wait: with 90 set, 90 < 90 is
    // false.
    currRateCooldown = ratingCooldownVal;
    googleGameLink = "market://details?id=" + platform::Android::PackageName();
    // An address set on the scene object wins; the service settings only fill an empty one. This
    // must come before CheckNetworkTime, which passes the address to the gate.
    if (timeServer.empty()) {
        if (NetworkServices* services = NetworkServices::Find())
            timeServer = services->Settings().serverTimeUrl;
    }
    if (SaveManager::HasFile(kRateState)) {
        const int state = SaveManager::LoadFile<int>(kRateState, false);
        // Both "rated" and "never" end the asking. Another saved value, such as 1, leaves hasRated
        // false, so the popup may return.
        hasRated = state == kRated || state == kNever;
    }
    ApplyPlayerSettings();
    CheckNetworkTime();
}

void GameManager::Update() {
    currRateCooldown += engine::GetTime().deltaTime;
    HandleBackKey();
}

void GameManager::HandleBackKey() {
    // The key does nothing until the game is loaded, so it cannot open the exit popup over the
    // boot or loading stage.
    if (!engine::GetInput().BackPressed() || !gameLoaded) return;
    // A full-screen ad covers every screen: the key is the ad's, and nothing behind it moves.
    if (const auto& adUp = CoreHooks::Get().fullScreenAdShowing; adUp && adUp()) return;
    // A top button that is there but not interactable still uses up the key: TapTop returns true
    // and no exit popup opens.
    if (backButtons.TapTop()) return;
    SceneController* scenes = SceneController::Instance();
    // The check keeps a repeated key press from opening a second exit popup over the first.
    if (scenes && !scenes->IsSceneOpen("ExitPopup")) scenes->OpenSceneAsync("ExitPopup", true);
}

void GameManager::CheckNetworkTime() {
    gate.Start(*this, {timeServer, AppVersion(), backendWaitSeconds});
}

// ---------------------------------------------------------------------------------------
// Popups, back buttons, level end

void GameManager::SetMsgPopup(const std::string& header, const std::string& content,
                              const std::string& iconId) {
    msgPopup.Show(header, content, iconId);
}

void GameManager::ReplaceMsgPopup(const std::string& header, const std::string& content,
                                  const std::string& iconId) {
    // The event is raised only when Replace returns true, which tells a popup already on screen to
    // read the new text.
    if (msgPopup.Replace(header, content, iconId)) OnMsgPopupReplaced.Raise();
}
void GameManager::AddBackButton(engine::Button* button) {
    backButtons.Add(button);
}

void GameManager::RemoveBackButton(engine::Button* button) {
    // Remove returns true for a null button, so the warning below reads the name of a real button
    // only.
    if (!backButtons.Remove(button))
        engine::Log::Warning("{0} is not on the back-button stack", button->Name());
}

engine::Button* GameManager::GetLastBackBtn() const {
    return backButtons.Top();
}

bool GameManager::RunResolved() const {
    const auto& playStarts = CoreHooks::Get().playStarts;
    // Without the hook there is no run to compare, so the answer is false even after a result.
    return playStarts && resolvedRun_ == playStarts();
}

void GameManager::ResolveGame(bool isWin) {
    const CoreHooks& hooks = CoreHooks::Get();
    // The first result of a run stands: a late loss after a win (or a second death report)
    // must neither flip it nor count another loss.
    const int run = hooks.playStarts ? hooks.playStarts() : 0;
    // Runs are told apart by the play-start count. After the third start a result stores 3 and
    // further reports match it; the fourth start makes the count 4, and a result is accepted
    // again. The initial -1 matches no count, so the first result gets through even when the hook
    // is unset and run is 0.
    if (resolvedRun_ == run) {
        engine::Log::Info("The level has already ended as {0}; ignoring a {1}",
                          isWinResult ? "won" : "lost", isWin ? "win" : "loss");
        return;
    }
    // The run is marked before scenes, hooks and listeners are called, so a result reported from
    // inside one of them is already ignored.
    resolvedRun_ = run;
    isWinResult = isWin;
    SceneController* scenes = SceneController::Instance();
    if (scenes) {
        // An endless run opens the Continue screen, from which the player may respawn; other runs
        // switch to GameOver for a win and a loss alike.
        if (hooks.endless && hooks.endless()) {
            scenes->OpenSceneAsync("Continue", true);
        } else {
            scenes->SwitchScene("GameOver");
        }
    }
    if (Spawner* s = spawner.Get(); s && hooks.clearSpawned) hooks.clearSpawned(*s);
    // The count goes up before the event, so OnGameEnd listeners read a number that includes this
    // loss.
    if (!isWin) ++currDeathCount;
    OnGameEnd.Raise(isWin);
}

void GameManager::ToggleMainCam(bool isOn) {
    if (engine::Camera* camera = mainCam.Get()) camera->SetEnabled(isOn);
}

void GameManager::ApplyPlayerSettings() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    const engine::SettingsStore& settings = engine::Engine::Current().Settings();
    // A setting that was never saved reads as 1, so sound and music start switched on.
    audio->ToggleMixVolume("sfxVol", settings.GetInt("SFX", 1));
    audio->ToggleMixVolume("musicVol", settings.GetInt("Music", 1));
}

void GameManager::VibrateDevice() {
    if (engine::Engine::Current().Settings().GetInt("Vibrate", 1) != 0)
        platform::Android::Vibrate();
}

void GameManager::ShowRatePopup() {
    const bool ignoreCooldown = cheatManager && cheatManager->ignoreRatingCooldown;
    // With a cooldown of 90, a call 30 seconds after the last popup is dropped. The cheat switch
    // bypasses both the wait and hasRated.
    if (!ignoreCooldown && (currRateCooldown < ratingCooldownVal || hasRated)) return;
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("RatingPopup", true);
    currRateCooldown = 0;
}

engine::SpriteRef GameManager::GetIcon(const std::string& iconId) const {
    const IconData* row = iconDB ? iconDB->GetFile(iconId) : nullptr;
    // A row whose sprite is not valid is treated like a missing row: an error line and an empty
    // sprite.
    if (row && row->IconSprite().Valid()) return row->IconSprite();
    engine::Log::Error("{0} not found in IconDB!", iconId);
    return {};
}

void GameManager::Register(engine::Registry& r) {
    engine::RegisterEnum<AppState>(
        r, "AppState",
        {{"Valid", AppState::Valid}, {"NoNet", AppState::NoNet}, {"Outdated", AppState::Outdated}});
    engine::RegisterComponent<GameManager>(r, "GameManager")
        .Field("loadFromGameScene", &GameManager::loadFromGameScene)
        .Field("use2D", &GameManager::use2D)
        .Field("ratingCooldownVal", &GameManager::ratingCooldownVal)
        .Field("mainCam", &GameManager::mainCam)
        .Field("iconDB", &GameManager::iconDB)
        .Field("appVersion", &GameManager::appVersion)
        .Field("backButtons",
               [](void* gm, const engine::ContentJson& j, engine::LoadContext& ctx) {
                   // The list sits inside BackButtonStack, so it is read through Authored()
                   // straight into the entries. This skips Add and its ordering by screen, and the
                   // content order stands, last entry on top.
                   engine::ReadValue(static_cast<GameManager*>(gm)->backButtons.Authored(), j, ctx);
               })
        .Field("timeServer", &GameManager::timeServer)
        .Field("backendWaitSeconds", &GameManager::backendWaitSeconds)
        .Method("ToggleLoadType", &GameManager::ToggleLoadType)
        .Method("ToggleMainCam", &GameManager::ToggleMainCam)
        .Method("SetGameLoaded", &GameManager::SetGameLoaded);
}

}  // namespace game
