/*
 * Pauses play for the ads-off popup and carries out its confirm button. Start and OnDisable are a
 * pair: the first holds time under `this` and deactivates the player, the second releases that
 * same hold and reactivates the player. DisableAd touches neither, so closing without confirming
 * restores play too.
 */
#include "game/ads/no_ad_popup_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/ads/ad_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"

namespace game {

void NoAdPopupController::Register(engine::Registry& r) {
    engine::RegisterComponent<NoAdPopupController>(r, "NoAdPopupController")
        .Method("DisableAd", &NoAdPopupController::DisableAd);
}

void NoAdPopupController::Start() {
    engine::Engine::Current().HoldTime(this);
    if (GameManager* gm = GameManager::Instance()) gm->TogglePlayerActive(false);
}

void NoAdPopupController::OnDisable() {
    engine::Engine::Current().ReleaseTime(this);
    // During shutdown the time hold is still released, but the game manager is left alone.
    if (GameManager::IsShuttingDown()) return;
    if (GameManager* gm = GameManager::Instance()) gm->TogglePlayerActive(true);
}

void NoAdPopupController::DisableAd() {
    if (AdManager* ads = AdManager::Instance()) {
        ads->disableAds = true;
        ads->HideBannerAd(true);
    }
    AudioManager::ButtonSFX("test");
    if (SceneController* scenes = SceneController::Instance()) scenes->CloseSceneAsync("NoAdPopup");
}

}  // namespace game
