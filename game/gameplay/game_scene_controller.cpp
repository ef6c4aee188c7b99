/*
 * Sets a level's opening state once in Start, then runs two independent timers in Update: the
 * remaining slow time and the wait for the next banner. SlowFall feeds the first timer, and
 * FallSpeedFactor goes back to 1 as soon as it reaches zero. The start overlay and the player's
 * freedom to move are kept opposite by ToggleDisplays.
 */
#include "game/gameplay/game_scene_controller.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"

namespace game {

void GameSceneController::Register(engine::Registry& r) {
    engine::RegisterComponent<GameSceneController>(r, "GameSceneController")
        .Field("camera3D", &GameSceneController::camera3D)
        .Field("startDisplay", &GameSceneController::startDisplay)
        .Field("noAdButton", &GameSceneController::noAdButton)
        .Field("doubler", &GameSceneController::doubler)
        .Field("instructions", &GameSceneController::instructions)
        .Field("adBannerRefresh", &GameSceneController::adBannerRefresh)
        .Field("slowDisplay", &GameSceneController::slowDisplay)
        .Method("ToggleDisplays", &GameSceneController::ToggleDisplays);
}

void GameSceneController::Start() {
    BaseManager::Start();
    RefreshSlowDisplay();
    GameManager* gm = gameManager.Get();
    // Without a game manager the rest of the setup is skipped, including the tracking of the
    // level's earnings.
    if (!gm) return;
    if (engine::Camera* camera = camera3D.Get()) camera->SetEnabled(!gm->Use2D());
    if (engine::SceneObject* overlay = startDisplay.Get()) overlay->SetActive(gm->LoadFromGame());
    RefreshNoAdOffer();
    gm->TogglePlayerActive(false);
    gm->TogglePlayerModel(true);
    gm->ToggleInstructions(instructions);
    if (CurrencyManager* currency = currencyManager.Get()) currency->TrackLevelEarnings();
}

void GameSceneController::Update() {
    RefreshNoAdOffer();
    if (slowTimeLeft > 0) {
        // Clamping makes the time land on exactly 0, so the test below is true on the frame the
        // slow time ends and the tint is taken away once.
        slowTimeLeft = std::max(0.0f, slowTimeLeft - engine::GetTime().deltaTime);
        if (slowTimeLeft == 0) RefreshSlowDisplay();
    }
    currBannerTimer += engine::GetTime().deltaTime;
    // The timer starts at 0, so the first banner is asked for after a full period (20 seconds by
    // default), not when the level opens.
    if (currBannerTimer < adBannerRefresh) return;
    currBannerTimer = 0;
    if (AdManager* ads = adManager.Get()) ads->ShowBannerAd(0);
}

// With 3 seconds left at factor 0.5, a call of (0.2, 2) gives factor 0.2 for the remaining 3
// seconds. A negative factor becomes 0, so objectives stand still rather than move backwards.
void GameSceneController::SlowFall(float factor, float duration) {
    slowFactor = std::max(0.0f, factor);
    slowTimeLeft = std::max(slowTimeLeft, duration);
    RefreshSlowDisplay();
}

void GameSceneController::RefreshSlowDisplay() {
    if (engine::SceneObject* tint = slowDisplay.Get()) tint->SetActive(slowTimeLeft > 0);
}

// The offer follows the ad manager's switch, so ads turned off inside this level (the no-ads
// popup, the debug panel) take it away at once rather than at the next level.
void GameSceneController::RefreshNoAdOffer() {
    engine::SceneObject* offer = noAdButton.Get();
    if (!offer) return;
    const AdManager* ads = adManager.Get();
    const bool shown = !(ads && ads->disableAds);
    // Runs each frame, so the state is set only when it differs. A missing ad manager leaves the
    // offer shown.
    if (offer->ActiveSelf() != shown) offer->SetActive(shown);
}

void GameSceneController::ToggleDisplays(bool willClose) {
    // While the doubler popup is open the button does nothing, so play can't begin behind it.
    if (engine::SceneObject* popup = doubler.Get(); popup && popup->ActiveInHierarchy()) return;
    if (engine::SceneObject* overlay = startDisplay.Get()) overlay->SetActive(!willClose);
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(willClose);
}

}  // namespace game
