#include "game/ads/register_ads.h"

#include "game/ads/ad_manager.h"
#include "game/ads/coin_doubler_controller.h"
#include "game/ads/no_ad_popup_controller.h"

namespace game {

void RegisterAdTypes(engine::Registry& r) {
    AdManager::Register(r);
    CoinDoublerController::Register(r);
    NoAdPopupController::Register(r);
}

}  // namespace game
