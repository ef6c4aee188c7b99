/*
 * Shows a partner banner for as long as the component is enabled and locks the screen's buttons
 * meanwhile. OnEnable locks them, starts the ButtonLockCR timer, then creates the banner, attaches
 * the handlers and loads it. The loaded report or the timer, whichever comes first, unlocks the
 * buttons. OnDisable destroys the banner and lets go of it, so the next OnEnable creates another.
 */
#include "game/ads/partner_banner_controller.h"

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "game/ads/ad_manager.h"
#include "game/cloud/cloud_manager.h"

namespace game {

void PartnerBannerController::Register(engine::Registry& r) {
    using P = platform::PartnerBannerPosition;
    engine::RegisterEnum<P>(r, "PartnerBannerPosition",
                            {{"TopLeft", P::TopLeft},
                             {"TopCenter", P::TopCenter},
                             {"TopRight", P::TopRight},
                             {"Centered", P::Centered},
                             {"BottomLeft", P::BottomLeft},
                             {"BottomCenter", P::BottomCenter},
                             {"BottomRight", P::BottomRight}});
    engine::RegisterComponent<PartnerBannerController>(r, "PartnerBannerController")
        .Field("bannerPosition", &PartnerBannerController::bannerPosition)
        .Field("bannerTapAnalyticEvent", &PartnerBannerController::bannerTapAnalyticEvent)
        .Field("buttonLockTime", &PartnerBannerController::buttonLockTime)
        .Field("buttonsToLock", &PartnerBannerController::buttonsToLock);
}

void PartnerBannerController::OnEnable() {
    SetButtonsInteractable(false);
    StartRoutine(ButtonLockCR());
    engine::Log::Info("Partner banner requested");
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->PartnerBanner()) return;  // the lock routine still frees the buttons
    banner = ads->PartnerBanner()->CreateBanner(AdManager::PartnerBannerPlacementId, kBannerWidth,
                                                kBannerHeight, bannerPosition);
    // The SDK reports between frames of the main thread, and the handlers go before this
    // component does (OnDisable), so `this` is alive whenever they run.
    banner->SetHandlers({[this] { OnBannerLoaded(); },
                         [this](const std::string& error) { OnBannerLoadFailed(error); },
                         [this] { OnBannerDisplayed(); }, [this] { OnBannerInteraction(); }});
    // Loading comes after SetHandlers so that no report can arrive before there is a handler for
    // it.
    banner->Load();
}

void PartnerBannerController::OnDisable() {
    // There is no banner when OnEnable returned early.
    if (!banner) return;
    banner->Destroy();
    banner->ClearHandlers();
    banner.reset();
}

void PartnerBannerController::OnBannerLoaded() {
    engine::Log::Info("Partner banner loaded");
    SetButtonsInteractable(true);
}

// A failure does not unlock the buttons; they wait for the timer, two seconds by default.
void PartnerBannerController::OnBannerLoadFailed(const std::string& error) {
    engine::Log::Error("Partner banner failed to load: {0}", error);
}

void PartnerBannerController::OnBannerDisplayed() {
    engine::Log::Info("Partner banner displayed");
}

void PartnerBannerController::OnBannerInteraction() {
    if (bannerTapAnalyticEvent.empty()) return;
    if (CloudManager* cloud = CloudManager::Instance())
        cloud->LogEvent("clickAd", "ad", bannerTapAnalyticEvent);
}

// A load does not cancel this timer. With a banner loaded after 0.5 seconds, the buttons are freed
// then and merely set interactable once more at 2 seconds.
engine::Routine PartnerBannerController::ButtonLockCR() {
    co_await engine::WaitForSeconds(buttonLockTime);
    SetButtonsInteractable(true);
}

void PartnerBannerController::SetButtonsInteractable(bool interactable) {
    for (const auto& button : buttonsToLock) {
        if (engine::Button* b = button.Get()) b->interactable = interactable;
    }
}

}  // namespace game
