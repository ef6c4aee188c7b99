#include "game/gameplay/game_scene_controller.h"

#include "engine/engine.h"
#include "engine/reflect.h"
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
        .Method("ToggleDisplays", &GameSceneController::ToggleDisplays);
}

void GameSceneController::Start() {
    BaseManager::Start();
    gameManager = GameManager::Instance();
    GameManager* gm = gameManager.Get();
    if (!gm) return;
    if (engine::Camera* camera = camera3D.Get()) camera->SetEnabled(!gm->Use2D());
    if (engine::SceneObject* overlay = startDisplay.Get()) overlay->SetActive(gm->LoadFromGame());
    if (engine::SceneObject* offer = noAdButton.Get()) {
        const AdManager* ads = AdManager::Instance();
        offer->SetActive(!(ads && ads->disableAds));
    }
    gm->TogglePlayerActive(false);
    gm->TogglePlayerModel(true);
    gm->ToggleInstructions(instructions);
    if (CurrencyManager* currency = CurrencyManager::Instance()) currency->TrackLevelEarnings();
}

void GameSceneController::Update() {
    currBannerTimer += engine::GetTime().deltaTime;
    if (currBannerTimer < adBannerRefresh) return;
    currBannerTimer = 0;
    if (AdManager* ads = AdManager::Instance()) ads->ShowBannerAd(0);
}

void GameSceneController::ToggleDisplays(bool willClose) {
    if (engine::SceneObject* popup = doubler.Get(); popup && popup->ActiveInHierarchy()) return;
    if (engine::SceneObject* overlay = startDisplay.Get()) overlay->SetActive(!willClose);
    if (GameManager* gm = gameManager.Get()) gm->TogglePlayerActive(willClose);
}

}  // namespace game
