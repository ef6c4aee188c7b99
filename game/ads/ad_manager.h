#pragma once
// Every ad of the game goes through the ad manager: it starts both ad SDKs, keeps the
// per-run rewarded-video cap and the ad cooldown, shows and hides the banner, and hands the
// end of every rewarded video to whoever listens on OnAdFinished.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "game/ads/show_result.h"
#include "game/foundations/base_manager.h"
#include "platform/ads.h"

namespace game {

class AdServices;

class AdManager : public BaseManager<AdManager>, private platform::AdListener {
public:
    // Authored on the component; the ids may be replaced by the configuration.
    bool testMode = true;  ///< passed to the SDK; cleared when the manager starts
    float adCooldownTime = 60;
    float currAdCooldown = 0;  ///< seconds since the last ad that honoured the cooldown
    int mainInterstatialTrigger = 5;
    int deathInterstatialTrigger = 5;
    int rewardedCap = 15;
    int currRewardedCount = 0;  ///< rewarded videos requested in this run
    std::string googleId;
    std::string bannerId = "banner";
    std::string rewardedId = "rewardedVideo";
    std::string interstatialId = "interstatial";
    static inline std::string PartnerBannerAppId;
    static inline std::string PartnerBannerPlacementId;
    /// Set for the rest of the run by the player or the debug panel; never saved.
    bool disableAds = false;

    /// The end of every rewarded video.
    engine::Event<AdManager, ShowResult> OnAdFinished;

    int MainInsterstatialTrigger() const { return mainInterstatialTrigger; }
    int DeathInterstatialTrigger() const { return deathInterstatialTrigger; }

    bool IsAdReady(const std::string& id, bool overrideTimer);
    void ShowAd(const std::string& adId, bool ignoreCooldown);
    void ShowBannerAd(float delay);
    void HideBannerAd(bool isDestroy);

    /// A full-screen ad that ended: its placement and how it ended.
    struct AdShown {
        std::string placement;
        ShowResult result;
    };
    /// Every full-screen ad of this run that ended, in order.
    const std::vector<AdShown>& AdsShown() const { return adsShown_; }
    /// Whether a full-screen ad asked for is still on screen.
    bool FullScreenAdShowing() const { return fullScreenAds_ > 0; }
    /// Whether the main banner is on screen.
    bool BannerVisible();

    /// The partner banner SDK instance of this run (empty before the manager starts).
    const std::shared_ptr<platform::PartnerBannerClient>& PartnerBanner() const {
        return partnerClient_;
    }

    void Start() override;
    void Update() override;

    /// The ad manager and the ad result.
    static void Register(engine::Registry& r);

protected:
    void OnManagerDestroy() override;

private:
    engine::Routine DelayShowBannerCR(float delay);
    platform::AdSdk& Sdk();
    void ApplySettings();

    void OnAdsReady(const std::string& placementId) override;
    void OnAdsError(const std::string& message) override;
    void OnAdsDidStart(const std::string& placementId) override;
    void OnAdsDidFinish(const std::string& placementId, ShowResult result) override;

    // The engine's ad services outlive every scene, so a plain pointer is safe here.
    AdServices* services_ = nullptr;
    bool listening_ = false;
    std::shared_ptr<platform::PartnerBannerClient> partnerClient_;
    engine::RoutineId bannerRoutine_ = 0;
    std::vector<AdShown> adsShown_;
    int fullScreenAds_ = 0;  ///< shown and not yet ended (each Show ends exactly once)
};

}  // namespace game
