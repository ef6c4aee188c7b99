/*
 * Passes the registry to each advertising component's own Register; a new component needs a line
 * here besides its own function, while NativeAdSdk, an engine system, has no place in the list.
 */
#include "game/ads/register_ads.h"

#include "game/ads/ad_banner_controller.h"
#include "game/ads/ad_manager.h"
#include "game/ads/coin_doubler_controller.h"
#include "game/ads/native_ad_controller.h"
#include "game/ads/no_ad_popup_controller.h"
#include "game/ads/partner_banner_controller.h"
#include "game/ads/rewarded_offers.h"
#include "game/ads/simulated_ad_display.h"

namespace game {

void RegisterAdTypes(engine::Registry& r) {
    AdManager::Register(r);
    AdBannerController::Register(r);
    CoinDoublerController::Register(r);
    NativeAdController::Register(r);
    NoAdPopupController::Register(r);
    PartnerBannerController::Register(r);
    RewardedOffers::Register(r);
    SimulatedAdDisplay::Register(r);
}

}  // namespace game
