/*
 * Copies the ad manager's record into the state dump. Both keys are written even without a
 * manager: an empty list and false.
 */
#include "app/state_ads.h"

#include "game/ads/ad_manager.h"

namespace app {

void DescribeAds(engine::Engine& engine, platform::Json& state) {
    auto* ads = engine.FindObjectOfType<game::AdManager>();
    platform::Json shown = platform::Json::array();
    if (ads) {
        for (const auto& ad : ads->AdsShown())
            shown.push_back({{"placement", ad.placement},
                             {"result", std::string(platform::ShowResultName(ad.result))}});
    }
    state["adsShown"] = shown;
    state["bannerVisible"] = ads && ads->BannerVisible();
}

}  // namespace app
