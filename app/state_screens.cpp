/*
 * Reports the ad switch, or false when no ad manager instance is found.
 */
#include "app/state_screens.h"

#include "game/ads/ad_manager.h"

namespace app {

void DescribeScreens(platform::Json& state) {
    const game::AdManager* ads = game::AdManager::FindInstance();
    state["disableAds"] = ads && ads->disableAds;
}

}  // namespace app
