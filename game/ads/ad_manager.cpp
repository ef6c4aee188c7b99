#include "game/ads/ad_manager.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/log.h"
#include "game/ads/ad_services.h"
#include "game/core/core_hooks.h"

namespace game {

namespace {

// The partner banner ids are class-wide: the content sets them through the component.
engine::FieldSetter StaticString(std::string& target) {
    // The component pointer is ignored and the target is held by reference, so it must outlive the
    // registration; the static strings passed in do.
    return [&target](void*, const engine::ContentJson& j, engine::LoadContext& ctx) {
        engine::ReadValue(target, j, ctx);
    };
}

}  // namespace

void AdManager::Register(engine::Registry& r) {
    CoreHooks& hooks = CoreHooks::Get();
    hooks.fullScreenAdShowing = [] {
        const AdManager* ads = FindInstance();
        return ads && ads->FullScreenAdShowing();
    };
    hooks.mainInterstitialTrigger = [] {
        const AdManager* ads = Instance();
        return ads ? ads->MainInsterstatialTrigger() : 0;
    };
    hooks.showInterstitial = [] {
        if (AdManager* ads = Instance()) ads->ShowAd(ads->interstatialId, true);
    };
    engine::RegisterEnum<ShowResult>(r, "ShowResult",
                                     {{"Failed", ShowResult::Failed},
                                      {"Skipped", ShowResult::Skipped},
                                      {"Finished", ShowResult::Finished}});
    engine::RegisterComponent<AdManager>(r, "AdManager")
        .Field("adCooldownTime", &AdManager::adCooldownTime)
        .Field("mainInterstatialTrigger", &AdManager::mainInterstatialTrigger)
        .Field("deathInterstatialTrigger", &AdManager::deathInterstatialTrigger)
        .Field("rewardedCap", &AdManager::rewardedCap)
        .Field("googleId", &AdManager::googleId)
        .Field("bannerId", &AdManager::bannerId)
        .Field("rewardedId", &AdManager::rewardedId)
        .Field("interstatialId", &AdManager::interstatialId)
        .Field("PartnerBannerAppId", StaticString(AdManager::PartnerBannerAppId))
        .Field("PartnerBannerPlacementId", StaticString(AdManager::PartnerBannerPlacementId))
        .Method("ShowBannerAd", &AdManager::ShowBannerAd)
        .Method("HideBannerAd", &AdManager::HideBannerAd);
}

// Finds the services on first use, so requests made before Start work too. ApplySettings and
// OnManagerDestroy read services_ directly and rely on an earlier call here.
platform::AdSdk& AdManager::Sdk() {
    if (!services_) services_ = &AdServices::Of(engine::Engine::Current());
    return services_->Sdk();
}

void AdManager::ApplySettings() {
    const AdSettings& settings = services_->Settings();
    if (settings.googleId) googleId = *settings.googleId;
    if (settings.partnerBannerAppId) PartnerBannerAppId = *settings.partnerBannerAppId;
    if (settings.partnerBannerPlacementId)
        PartnerBannerPlacementId = *settings.partnerBannerPlacementId;
}

void AdManager::Start() {
    BaseManager::Start();
    platform::AdSdk& sdk = Sdk();
    ApplySettings();
    currAdCooldown = adCooldownTime;  // the first cooldown-honouring ad may show at once
    testMode = false;
    partnerClient_ = services_->PartnerSdk().CreateClient(PartnerBannerAppId);
    partnerClient_->SetLogLevel(platform::PartnerLogLevel::Debug);
    // Listening begins before Initialize, so nothing reported during initialization is missed.
    sdk.AddListener(this);
    listening_ = true;
    sdk.Initialize(googleId, testMode);
}

void AdManager::Update() {
    // Real time: the game stands still while an ad is up, and the ad's own time counts.
    currAdCooldown += engine::GetTime().unscaledDeltaTime;
}

void AdManager::OnManagerDestroy() {
    if (listening_) services_->Sdk().RemoveListener(this);
    listening_ = false;
    fullScreenAds_ = 0;
    engine::Engine::Current().ReleaseTime(this);
}

bool AdManager::IsAdReady(const std::string& id, bool overrideTimer) {
    if (disableAds) return false;
    // Overriding the timer does not lift the cap: with rewardedCap 15, a count of 14 still passes
    // and a count of 15 is refused.
    if (id == rewardedId && currRewardedCount >= rewardedCap) return false;
    // The boundary counts as ready: with a cooldown of 60, 59.9 seconds is refused and exactly 60
    // passes.
    if (!overrideTimer && currAdCooldown < adCooldownTime) return false;
    return Sdk().IsReady(id);
}

void AdManager::ShowAd(const std::string& adId, bool ignoreCooldown) {
    // Callers that ignore the cooldown skip every test: they checked readiness themselves,
    // and interstitials show whatever the cap or the player's choice.
    if (!ignoreCooldown) {
        if (!IsAdReady(adId, false)) {
            engine::Log::Error("AD: {0} not ready", adId);
            return;
        }
        currAdCooldown = 0;
    }
    if (adId == rewardedId) ++currRewardedCount;
    // The ad covers the game: nothing runs behind it until it ends.
    ++fullScreenAds_;
    engine::Engine::Current().HoldTime(this);
    Sdk().Show(adId);
}

void AdManager::ShowBannerAd(float delay) {
    platform::AdSdk& sdk = Sdk();
    // Leaving here changes nothing: a banner already up stays, and a pending request keeps
    // waiting.
    if (!sdk.IsReady(bannerId) || disableAds) return;
    if (sdk.IsBannerLoaded()) sdk.HideBanner(true);
    // A newer request replaces a delayed one, so only one banner ever comes up.
    StopRoutine(bannerRoutine_);
    bannerRoutine_ = StartRoutine(DelayShowBannerCR(delay));
}

bool AdManager::BannerVisible() {
    return Sdk().IsBannerShowing();
}

void AdManager::HideBannerAd(bool isDestroy) {
    // A banner still waiting for its delay must not appear after the hide.
    StopRoutine(bannerRoutine_);
    bannerRoutine_ = 0;
    Sdk().HideBanner(isDestroy);
}

engine::Routine AdManager::DelayShowBannerCR(float delay) {
    co_await engine::WaitForSeconds(delay);
    // The wait is over, so the id is dropped and a later show or hide has no finished routine to
    // stop.
    bannerRoutine_ = 0;
    Sdk().SetBannerPosition(platform::BannerPosition::BottomCenter);
    Sdk().ShowBanner(bannerId);
}

void AdManager::OnAdsReady(const std::string& /*placementId*/) {}

void AdManager::OnAdsError(const std::string& message) {
    engine::Log::Error("{0}", message);
}

void AdManager::OnAdsDidStart(const std::string& /*placementId*/) {}

void AdManager::OnAdsDidFinish(const std::string& placementId, ShowResult result) {
    adsShown_.push_back({placementId, result});
    if (fullScreenAds_ > 0 && --fullScreenAds_ == 0) engine::Engine::Current().ReleaseTime(this);
    if (result == ShowResult::Skipped) engine::Log::Info("{0} ad skipped", placementId);
    if (result == ShowResult::Failed) engine::Log::Error("{0} ad failed!", placementId);
    // Only rewarded videos pay out; interstitial results stay here.
    if (placementId == rewardedId && OnAdFinished.HasListeners()) OnAdFinished.Raise(result);
}

}  // namespace game
