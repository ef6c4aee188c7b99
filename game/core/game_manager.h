#pragma once
// The hub of the game: the reference clock, the gameplay events, the end of a level, the
// device back key, the rating cooldown, the player's sound and vibration settings and the icon
// lookup. Its parts have files of their own: the start-up gate (startup_gate.h), the
// back-button stack (back_button_stack.h) and the message popup's state (message_popup.h).
#include <string>

#include "engine/core/camera.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/core/back_button_stack.h"
#include "game/core/message_popup.h"
#include "game/core/startup_gate.h"
#include "game/foundations/base_data.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/reference_clock.h"
#include "platform/date_time.h"

namespace game {

class CheatManager;
class Spawner;

class GameManager : public BaseManager<GameManager>, public ReferenceClock {
public:
    using OnTimeRetrieved = StartupGate::OnTimeRetrieved;

    engine::Event<GameManager, bool> SetPlayerActive;
    engine::Event<GameManager, bool> SetPlayerModel;
    engine::Event<GameManager, bool> SetTimerStart;
    engine::Event<GameManager, bool> SetWillSpawn;
    engine::Event<GameManager, bool> OnGameEnd;
    engine::Event<GameManager, const std::string&> ShowInstructions;
    engine::Event<GameManager, const std::string&> SetNewPlayerAsset;
    /// The message of the popup on screen was replaced (ReplaceMsgPopup).
    engine::Event<GameManager> OnMsgPopupReplaced;
    static inline engine::Event<GameManager> OnPlayerRespawn;

    // Properties.
    bool HasRated() const { return hasRated; }
    void SetHasRated(bool rated) { hasRated = rated; }
    bool IsWinResult() const { return isWinResult; }
    bool LoadFromGame() const { return loadFromGameScene; }
    bool Use2D() const { return use2D; }
    bool GameLoaded() const { return gameLoaded; }
    int CurrDeathCount() const { return currDeathCount; }
    void SetCurrDeathCount(int count) { currDeathCount = count; }
    const std::string& MsgPopupHeader() const { return msgPopup.Header(); }
    const std::string& MsgPopupContent() const { return msgPopup.Content(); }
    const std::string& MsgPopupIcon() const { return msgPopup.Icon(); }
    /// The version asset's number as text; "0" when it is missing or empty.
    std::string AppVersion() const;
    AppState CurrAppState() const { return gate.State(); }
    platform::DateTime ServerTimeStart() const override { return gate.ServerTimeStart(); }
    /// The reference clock: the server time at start plus the real time since this start of
    /// the app (a restart through the boot scene starts it again).
    platform::DateTime CurrTime() const override;
    bool HasServerTime() const override { return gate.HasServerTime(); }
    /// This app's store link: "market://details?id=" and the package identifier.
    static const std::string& GoogleGameLink() { return googleGameLink; }
    /// Whether the main menu has read this run's server values (it does so once per run).
    bool RetrievedServerData() const { return retrievedServerData; }
    void SetRetrievedServerData() { retrievedServerData = true; }
    /// The spawner of the level being played (the last one enabled), or nullptr.
    Spawner* CurrentSpawner() const { return spawner.Get(); }
    void SetSpawner(engine::Ref<Spawner> current) { spawner = std::move(current); }
    const BackButtonStack& BackButtons() const { return backButtons; }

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
    /// The player continues the run from its start (the continue screen).
    static void RespawnPlayer() { OnPlayerRespawn.Raise(); }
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
    friend class GameManagerTestAccess;

    void HandleBackKey();

    // Settings of the scene object.
    bool loadFromGameScene = false;
    bool use2D = false;
    float ratingCooldownVal = 90;
    engine::Ref<engine::Camera> mainCam;
    IconDatabase* iconDB = nullptr;
    AppVersionData* appVersion = nullptr;
    BackButtonStack backButtons;
    std::string timeServer;
    float backendWaitSeconds = 10;  ///< the version check's wait for a ready backend
    // Run state.
    bool hasRated = false;
    bool isWinResult = false;
    bool gameLoaded = false;
    float currRateCooldown = 0;
    int currDeathCount = 0;
    StartupGate gate;
    MessagePopup msgPopup;
    engine::Ref<CheatManager> cheatManager;
    bool retrievedServerData = false;
    engine::Ref<Spawner> spawner;
    int resolvedRun_ = -1;  ///< the level manager's play-start count when a run last ended
    double startedAt_ = 0;  ///< real seconds since the process began when this manager woke

    static inline std::string googleGameLink;
};

}  // namespace game
