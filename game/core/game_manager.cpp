#include "game/core/game_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/requests.h"
#include "game/cloud/cloud_manager.h"
#include "game/cloud/network_services.h"
#include "game/core/audio_manager.h"
#include "game/core/cheat_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/spawner.h"
#include "platform/android.h"
#include "platform/http.h"

namespace game {
namespace {

constexpr const char* kRateState = "rateState";
constexpr int kRated = 0;
constexpr int kNever = 2;

std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\n'))
        text.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const char* AppStateName(AppState state) {
    switch (state) {
        case AppState::Valid:
            return "Valid";
        case AppState::NoNet:
            return "NoNet";
        case AppState::Outdated:
            return "Outdated";
    }
    return "?";
}

std::string GameManager::AppVersion() const {
    if (!appVersion || appVersion->bundleId.empty()) return "0";
    return appVersion->bundleId;
}

platform::DateTime GameManager::CurrTime() const {
    return serverTimeStart.AddSeconds(engine::GetTime().realtimeSinceStartup - startedAt_);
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
    currRateCooldown = ratingCooldownVal;
    googleGameLink = "market://details?id=" + platform::Android::PackageName();
    if (timeServer.empty()) {
        if (NetworkServices* services = NetworkServices::Find())
            timeServer = services->Settings().serverTimeUrl;
    }
    if (SaveManager::HasFile(kRateState)) {
        const int state = SaveManager::LoadFile<int>(kRateState, false);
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
    if (!engine::GetInput().BackPressed() || !gameLoaded) return;
    if (backButtons.TapTop()) return;
    SceneController* scenes = SceneController::Instance();
    if (scenes && !scenes->IsSceneOpen("ExitPopup")) scenes->OpenSceneAsync("ExitPopup", true);
}

// ---------------------------------------------------------------------------------------
// Start-up gate

void GameManager::CheckNetworkTime() {
    StartRoutine(GetTimeCR([this](const std::string& error, platform::DateTime serverTime) {
        if (error.empty()) {
            serverTimeStart = serverTime;
            hasServerTime = true;
            StartRoutine(CheckVersionCR());
            return;
        }
        engine::Log::Error("{0}", error);
        FailGate(AppState::NoNet);
    }));
}

engine::Routine GameManager::GetTimeCR(OnTimeRetrieved onTimeRetrieved) {
    NetworkServices* services = NetworkServices::Find();
    if (!services) {
        constexpr const char* kNoServices = "No network services are set up";
        engine::Log::Error(kNoServices);
        onTimeRetrieved(kNoServices, platform::DateTime::MinValue());
        co_return;
    }
    platform::HttpRequest request;
    request.url = timeServer;
    request.timeoutSeconds = services->Settings().requestTimeoutSeconds;
    const platform::HttpResponse r = co_await engine::Fetch(services->Http(), request);
    if (!r.Ok()) {
        engine::Log::Error("{0}", r.error);
        onTimeRetrieved(r.error, platform::DateTime::MinValue());
        co_return;
    }
    if (auto time = platform::DateTime::Parse(r.body)) {
        engine::Log::Info("Time received (UTC): {0}", Trimmed(r.body));
        onTimeRetrieved("", *time);
    } else {
        engine::Log::Error("Unable to parse {0}", r.body);
        onTimeRetrieved("Unable to parse dateTime", platform::DateTime::NowUtc());
    }
}

engine::Routine GameManager::CheckVersionCR() {
    // A backend whose start failed never becomes ready, and one that never answers may take
    // minutes to fail: either ends the gate as no connection after backendWaitSeconds, rather
    // than leaving the boot screen up for good.
    ManagerRef<CloudManager> cloudRef;
    const double giveUpAt = engine::GetTime().realtimeSinceStartup + backendWaitSeconds;
    co_await engine::WaitUntil([&cloudRef, giveUpAt] {
        CloudManager* cloud = cloudRef.Get();
        return (cloud && (cloud->IsBackendReady() || cloud->BackendStartFailed())) ||
               engine::GetTime().realtimeSinceStartup >= giveUpAt;
    });
    CloudManager* cloud = cloudRef.Get();
    if (!cloud || !cloud->IsBackendReady()) {
        if (cloud && !cloud->BackendStartFailed())
            engine::Log::Error("The backend was not ready within {0} s", backendWaitSeconds);
        FailGate(AppState::NoNet);
        co_return;
    }
    bool received = false, success = false;
    std::string minimum;
    engine::Routine read =
        cloud->GetDataCR("appVersion", "minVal", [&](const std::string& value, bool ok) {
            received = true;
            success = ok;
            minimum = value;
        });
    co_await read;
    const auto ours = ParseNumber(AppVersion());
    const auto theirs = ParseNumber(minimum);
    if (!received || !success || !ours || !theirs) {
        FailGate(AppState::NoNet);
    } else if (*ours >= *theirs) {
        if (SceneController* scenes = SceneController::Instance())
            scenes->OpenSceneAsync("LoadingScreen", false);
    } else {
        FailGate(AppState::Outdated);
    }
}

void GameManager::FailGate(AppState state) {
    currAppState = state;
    engine::Log::Info("The start stopped: {0}", state == AppState::Outdated
                                                    ? "this version is outdated"
                                                    : "no connection to the game's services");
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("NoConnectionPopup", true);
}

// ---------------------------------------------------------------------------------------
// Popups, back buttons, level end

void GameManager::SetMsgPopup(const std::string& header, const std::string& content,
                              const std::string& iconId) {
    msgPopupHeader = header;
    msgPopupContent = content;
    msgPopupIcon = iconId;
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("MessagePopup", true);
}

void GameManager::ReplaceMsgPopup(const std::string& header, const std::string& content,
                                  const std::string& iconId) {
    SceneController* scenes = SceneController::Instance();
    if (!scenes || !scenes->IsSceneOpen("MessagePopup")) {
        SetMsgPopup(header, content, iconId);
        return;
    }
    msgPopupHeader = header;
    msgPopupContent = content;
    msgPopupIcon = iconId;
    // A popup still loading reads these as it starts; one already up is told.
    OnMsgPopupReplaced.Raise();
}

void GameManager::AddBackButton(engine::Button* button) {
    backButtons.Add(button);
}

void GameManager::RemoveBackButton(engine::Button* button) {
    if (!backButtons.Remove(button))
        engine::Log::Warning("{0} is not on the back-button stack", button->Name());
}

engine::Button* GameManager::GetLastBackBtn() const {
    return backButtons.Top();
}

bool GameManager::RunResolved() const {
    const LevelManager* levels = LevelManager::Instance();
    return levels && resolvedRun_ == levels->PlayStarts();
}

void GameManager::ResolveGame(bool isWin) {
    LevelManager* levels = LevelManager::Instance();
    // The first result of a run stands: a late loss after a win (or a second death report)
    // must neither flip it nor count another loss.
    const int run = levels ? levels->PlayStarts() : 0;
    if (resolvedRun_ == run) {
        engine::Log::Info("The level has already ended as {0}; ignoring a {1}",
                          isWinResult ? "won" : "lost", isWin ? "win" : "loss");
        return;
    }
    resolvedRun_ = run;
    isWinResult = isWin;
    SceneController* scenes = SceneController::Instance();
    if (scenes) {
        if (levels && levels->IsEndless()) {
            scenes->OpenSceneAsync("Continue", true);
        } else {
            scenes->SwitchScene("GameOver");
        }
    }
    if (Spawner* s = spawner.Get()) s->RemoveAllSpawned();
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
    audio->ToggleMixVolume("sfxVol", settings.GetInt("SFX", 1));
    audio->ToggleMixVolume("musicVol", settings.GetInt("Music", 1));
}

void GameManager::VibrateDevice() {
    if (engine::Engine::Current().Settings().GetInt("Vibrate", 1) != 0)
        platform::Android::Vibrate();
}

void GameManager::ShowRatePopup() {
    const bool ignoreCooldown = cheatManager && cheatManager->ignoreRatingCooldown;
    if (!ignoreCooldown && (currRateCooldown < ratingCooldownVal || hasRated)) return;
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("RatingPopup", true);
    currRateCooldown = 0;
}

engine::SpriteRef GameManager::GetIcon(const std::string& iconId) const {
    const IconData* row = iconDB ? iconDB->GetFile(iconId) : nullptr;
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
                   engine::ReadValue(static_cast<GameManager*>(gm)->backButtons.Authored(), j, ctx);
               })
        .Field("timeServer", &GameManager::timeServer)
        .Field("backendWaitSeconds", &GameManager::backendWaitSeconds)
        .Method("ToggleLoadType", &GameManager::ToggleLoadType)
        .Method("ToggleMainCam", &GameManager::ToggleMainCam)
        .Method("SetGameLoaded", &GameManager::SetGameLoaded);
}

}  // namespace game
