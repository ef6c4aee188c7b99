#pragma once
// The hub of the game: the start-up gate (server time, then the minimum version), the
// reference clock, the gameplay events, the end of a level, the back-button stack and the
// device back key, the message-popup parameters, the rating cooldown, the player's sound and
// vibration settings and the icon lookup.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "game/core/back_button_stack.h"
#include "game/core/base_data.h"
#include "game/core/base_manager.h"
#include "game/core/reference_clock.h"
#include "platform/date_time.h"

namespace engine {
class Registry;
}

namespace game {

class CheatManager;
class Spawner;

enum class AppState : int32_t { Valid = 0, NoNet = 1, Outdated = 2 };
/// "Valid", "NoNet" or "Outdated".
const char* AppStateName(AppState state);

class GameManager : public BaseManager<GameManager>, public ReferenceClock {
public:
    /// The error is empty on success.
    using OnTimeRetrieved =
        std::function<void(const std::string& error, platform::DateTime serverTime)>;

    // Settings of the scene object.
    bool loadFromGameScene = false;
    bool use2D = false;
    float ratingCooldownVal = 90;
    engine::Ref<engine::Camera> mainCam;
    IconDatabase* iconDB = nullptr;
    AppVersionData* appVersion = nullptr;
    BackButtonStack backButtons;
    // Run state.
    bool hasRated = false;
    bool isWinResult = false;
    bool gameLoaded = false;
    float currRateCooldown = 0;
    int currDeathCount = 0;
    std::string timeServer;
    float backendWaitSeconds = 10;  ///< the version check's wait for a ready backend
    std::string msgPopupHeader;
    std::string msgPopupContent;
    std::string msgPopupIcon;
    platform::DateTime serverTimeStart;
    bool hasServerTime = false;
    engine::Ref<CheatManager> cheatManager;
    AppState currAppState = AppState::Valid;
    bool retrievedServerData = false;
    static inline std::string googleGameLink;

    engine::Event<bool> SetPlayerActive;
    engine::Event<bool> SetPlayerModel;
    engine::Event<bool> SetTimerStart;
    engine::Event<bool> SetWillSpawn;
    engine::Event<bool> OnGameEnd;
    engine::Event<const std::string&> ShowInstructions;
    engine::Event<const std::string&> SetNewPlayerAsset;
    /// The message of the popup on screen was replaced (ReplaceMsgPopup).
    engine::Event<> OnMsgPopupReplaced;
    static inline engine::Event<> OnPlayerRespawn;

    engine::Ref<Spawner> spawner;

    // Properties.
    bool HasRated() const { return hasRated; }
    void SetHasRated(bool rated) { hasRated = rated; }
    bool IsWinResult() const { return isWinResult; }
    bool LoadFromGame() const { return loadFromGameScene; }
    bool Use2D() const { return use2D; }
    bool GameLoaded() const { return gameLoaded; }
    int CurrDeathCount() const { return currDeathCount; }
    void SetCurrDeathCount(int count) { currDeathCount = count; }
    const std::string& MsgPopupHeader() const { return msgPopupHeader; }
    const std::string& MsgPopupContent() const { return msgPopupContent; }
    const std::string& MsgPopupIcon() const { return msgPopupIcon; }
    /// The version asset's number as text; "0" when it is missing or empty.
    std::string AppVersion() const;
    AppState CurrAppState() const { return currAppState; }
    platform::DateTime ServerTimeStart() const override { return serverTimeStart; }
    /// The reference clock: the server time at start plus the real time since this start of
    /// the app (a restart through the boot scene starts it again).
    platform::DateTime CurrTime() const override;
    bool HasServerTime() const override { return hasServerTime; }

    void CheckNetworkTime();
    void SetMsgPopup(const std::string& header, const std::string& content,
                     const std::string& iconId);
    /// Shows this message in place of the one the open popup shows, whether or not that popup
    /// has started yet; opens the popup when none is open.
    void ReplaceMsgPopup(const std::string& header, const std::string& content,
                         const std::string& iconId);
    void AddBackButton(engine::Button* button);
    /// Removes that button's own entry (the newest one if it is there twice), wherever it is
    /// on the stack: a popup may close under a newer one. Not on the stack: a warning.
    void RemoveBackButton(engine::Button* button);
    engine::Button* GetLastBackBtn() const;
    void SetGameLoaded(bool isGameLoaded) { gameLoaded = isGameLoaded; }
    /// Ends the current run once: later reports until the next start of play are ignored.
    void ResolveGame(bool isWin);
    /// True once the current run has a result (until the next start of play).
    bool RunResolved() const;
    void TogglePlayerActive(bool active) { SetPlayerActive.Raise(active); }
    void TogglePlayerModel(bool show) { SetPlayerModel.Raise(show); }
    void ToggleTimerStart(bool start) { SetTimerStart.Raise(start); }
    void ToggleSpawner(bool spawn) { SetWillSpawn.Raise(spawn); }
    void ToggleInstructions(const std::string& text) { ShowInstructions.Raise(text); }
    void ChangePlayerAsset(const std::string& id) { SetNewPlayerAsset.Raise(id); }
    void ToggleLoadType() { loadFromGameScene = !loadFromGameScene; }
    void ToggleMainCam(bool isOn);
    void ApplyPlayerSettings();
    void VibrateDevice();
    void ShowRatePopup();
    /// The icon's sprite, or an empty one (with an error line) when the table lacks it.
    engine::SpriteRef GetIcon(const std::string& iconId) const;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// The game manager and the app state.
    static void Register(engine::Registry& r);

protected:
    void OnManagerDestroy() override;

private:
    engine::Routine GetTimeCR(OnTimeRetrieved onTimeRetrieved);
    engine::Routine CheckVersionCR();
    void FailGate(AppState state);
    void HandleBackKey();

    int resolvedRun_ = -1;  ///< the level manager's play-start count when a run last ended
    double startedAt_ = 0;  ///< real seconds since the process began when this manager woke
};

}  // namespace game
