#include "game/ads/register_ads.h"

#include "game/ads/ad_manager.h"

namespace game {

void RegisterAdTypes(engine::Registry& r) {
    AdManager::Register(r);
}

}  // namespace game
