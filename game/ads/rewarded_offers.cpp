/*
 * Asks the ad manager in each late update whether a rewarded video can play and switches the
 * listed offers to match, noting in hidden_ the ones it switched off.
 */
#include "game/ads/rewarded_offers.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/scene_object.h"
#include "game/ads/ad_manager.h"

namespace game {

void RewardedOffers::Register(engine::Registry& r) {
    engine::RegisterComponent<RewardedOffers>(r, "RewardedOffers")
        .Field("offers", &RewardedOffers::offers);
}

void RewardedOffers::LateUpdate() {
    AdManager* ads = adManager.Get();
    const bool playable = ads && ads->IsAdReady(ads->rewardedId, true);
    for (const auto& ref : offers) {
        engine::SceneObject* offer = ref.Get();
        if (!offer) continue;
        const auto mine = std::find(hidden_.begin(), hidden_.end(), ref);
        if (!playable && offer->ActiveSelf()) {
            offer->SetActive(false);
            // An offer that was shown again from elsewhere may already be noted; a second entry
            // would outlast the single erase below.
            if (mine == hidden_.end()) hidden_.push_back(ref);
        } else if (playable && mine != hidden_.end()) {
            offer->SetActive(true);
            hidden_.erase(mine);
        }
    }
}

}  // namespace game
