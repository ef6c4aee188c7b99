#pragma once
// A banner of the partner banner SDK inside a screen. The screen's buttons stay locked while
// it loads (at most buttonLockTime), so the banner popping in cannot steal a tap.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "platform/ads.h"

namespace game {

class PartnerBannerController : public engine::Component {
public:
    platform::PartnerBannerPosition bannerPosition = platform::PartnerBannerPosition::Centered;
    /// Sent with "clickAd" when the banner is tapped; empty sends nothing.
    std::string bannerTapAnalyticEvent;
    float buttonLockTime = 2;
    std::vector<engine::Ref<engine::Button>> buttonsToLock;

    static constexpr int kBannerWidth = 320;
    static constexpr int kBannerHeight = 50;

    static void Register(engine::Registry& r);

    void OnEnable() override;
    void OnDisable() override;

    // The banner's events.
    void OnBannerLoaded();
    void OnBannerLoadFailed(const std::string& error);
    void OnBannerDisplayed();
    void OnBannerInteraction();

    const std::shared_ptr<platform::PartnerBanner>& Banner() const { return banner; }

private:
    engine::Routine ButtonLockCR();
    void SetButtonsInteractable(bool interactable);

    std::shared_ptr<platform::PartnerBanner> banner;
};

}  // namespace game
