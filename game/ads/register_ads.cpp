#include "game/ads/register_ads.h"

#include "engine/reflect.h"
#include "game/ads/ad_manager.h"

namespace game {

namespace {

// The partner banner ids are class-wide: the content sets them through the component.
engine::FieldSetter StaticString(std::string& target) {
    return [&target](void*, const engine::ContentJson& j, engine::LoadContext& ctx) {
        engine::ReadValue(target, j, ctx);
    };
}

}  // namespace

void RegisterAdTypes(engine::Registry& r) {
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

}  // namespace game
