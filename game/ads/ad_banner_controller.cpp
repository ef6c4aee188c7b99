#include "game/ads/ad_banner_controller.h"

#include "engine/content/reflect.h"
#include "game/ads/ad_manager.h"

namespace game {

void AdBannerController::Register(engine::Registry& r) {
    engine::RegisterEnum<AdBannerHide>(r, "AdBannerHide",
                                       {{"None", AdBannerHide::None},
                                        {"Time", AdBannerHide::Time},
                                        {"SceneEnd", AdBannerHide::SceneEnd},
                                        {"ObjectState", AdBannerHide::ObjectState}});
    engine::RegisterEnum<AdProvider>(
        r, "AdProvider", {{"MainSdk", AdProvider::MainSdk}, {"NativeSdk", AdProvider::NativeSdk}});
    engine::RegisterComponent<AdBannerController>(r, "AdBannerController")
        .Field("adShowDelay", &AdBannerController::adShowDelay)
        .Field("buttonShowDelay", &AdBannerController::buttonShowDelay)
        .Field("hideOption", &AdBannerController::hideOption)
        .Field("provider", &AdBannerController::provider)
        .Field("buttonsToDelay", &AdBannerController::buttonsToDelay);
}

// Held back from the first frame the screen is drawn, not only from its first update.
void AdBannerController::Awake() {
    ShowButtons(false);
}

// Bound to an object, the banner is asked for once each time the object becomes active:
// asking every frame would reload the banner and keep the buttons hidden for good.
void AdBannerController::OnEnable() {
    if (hideOption != AdBannerHide::ObjectState) return;
    if (provider == AdProvider::MainSdk) {
        if (AdManager* ads = AdManager::Instance()) ads->ShowBannerAd(0);
    }
    StartButtonDelay();
}

void AdBannerController::Start() {
    if (hideOption == AdBannerHide::ObjectState) {
        // The delay started when the object became active brings them back.
        if (!buttonDelay_) ShowButtons(false);
        return;
    }
    if (AdManager* ads = AdManager::Instance()) ads->ShowBannerAd(adShowDelay);
    StartButtonDelay();
}

void AdBannerController::OnDisable() {
    buttonDelay_ = 0;  // the engine stops the routine
    if (provider != AdProvider::MainSdk || AdManager::IsShuttingDown()) return;
    if (AdManager* ads = AdManager::FindInstance()) ads->HideBannerAd(true);
}

void AdBannerController::StartButtonDelay() {
    // A newer request restarts the wait.
    StopRoutine(buttonDelay_);
    buttonDelay_ = StartRoutine(ButtonDelayCR());
}

engine::Routine AdBannerController::ButtonDelayCR() {
    ShowButtons(false);
    co_await engine::WaitForSeconds(buttonShowDelay);
    ShowButtons(true);
    buttonDelay_ = 0;
}

void AdBannerController::ShowButtons(bool shown) {
    for (const auto& button : buttonsToDelay) {
        if (engine::Button* b = button.Get()) b->GetObject().SetActive(shown);
    }
}

}  // namespace game
