/*
 * Mirrors the state of the simulated ad services onto linked scene objects once per frame, and
 * sends the player's taps back to them. LateUpdate drives ShowVideo and ShowPartnerBanner, which
 * read the services and store nothing but the placement of the partner banner on show;
 * TapPartnerBanner relies on that stored placement. The services are looked up again on every
 * call, so when one is missing its part of the display is hidden and its taps do nothing.
 */
#include "game/ads/simulated_ad_display.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_services.h"

namespace game {
namespace {

// Where the partner SDK puts a banner: the anchor and pivot of its rectangle on the screen.
glm::vec2 AnchorOf(platform::PartnerBannerPosition position) {
    using P = platform::PartnerBannerPosition;
    switch (position) {
        case P::TopLeft:
            return {0, 1};
        case P::TopCenter:
            return {0.5f, 1};
        case P::TopRight:
            return {1, 1};
        case P::Centered:
            return {0.5f, 0.5f};
        case P::BottomLeft:
            return {0, 0};
        case P::BottomCenter:
            return {0.5f, 0};
        case P::BottomRight:
            return {1, 0};
    }
    // Reached only by a value that matches none of the cases; it lands in the centre.
    return {0.5f, 0.5f};
}

platform::SimulatedAdSdk* MainSdk() {
    auto* services = engine::Engine::Current().GetSystem<AdServices>();
    return services ? services->Simulated() : nullptr;
}

platform::SimulatedPartnerBannerSdk* PartnerSdk() {
    auto* services = engine::Engine::Current().GetSystem<AdServices>();
    return services ? services->SimulatedPartner() : nullptr;
}

}  // namespace

void SimulatedAdDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<SimulatedAdDisplay>(r, "SimulatedAdDisplay")
        .Field("bannerStrip", &SimulatedAdDisplay::bannerStrip)
        .Field("video", &SimulatedAdDisplay::video)
        .Field("videoTitle", &SimulatedAdDisplay::videoTitle)
        .Field("countdownText", &SimulatedAdDisplay::countdownText)
        .Field("progressFill", &SimulatedAdDisplay::progressFill)
        .Field("partnerBanner", &SimulatedAdDisplay::partnerBanner)
        .Method("SkipAd", &SimulatedAdDisplay::SkipAd)
        .Method("TapPartnerBanner", &SimulatedAdDisplay::TapPartnerBanner);
}

// After the game's own Update, so a banner asked for this frame shows this frame.
void SimulatedAdDisplay::LateUpdate() {
    const platform::SimulatedAdSdk* sdk = MainSdk();
    engine::SetShown(bannerStrip, sdk && sdk->IsBannerShowing());
    ShowVideo();
    ShowPartnerBanner();
}

void SimulatedAdDisplay::ShowVideo() {
    const platform::SimulatedAdSdk* sdk = MainSdk();
    // Two kinds of absence meet here: a null pointer means there is no simulated service, an empty
    // optional means no video is running.
    const auto* ad = sdk ? &sdk->Showing() : nullptr;
    engine::SetShown(video, ad && ad->has_value());
    if (!ad || !ad->has_value()) return;
    const auto& showing = **ad;
    const bool rewarded = showing.placementId == "rewardedVideo";
    const double left = std::max(0.0, showing.duration - showing.elapsed);
    if (engine::Text* t = videoTitle.Get())
        t->SetText(rewarded ? "Rewarded video" : "Advertisement");
    if (engine::Text* t = countdownText.Get()) {
        // Rounded up: 4.2 seconds left reads as 5, and 0 appears only when no time remains.
        const int seconds = static_cast<int>(std::ceil(left));
        t->SetText(rewarded ? fmt::format("Reward in {}", seconds)
                            : fmt::format("Ad ends in {}", seconds));
    }
    // Three seconds into a twelve-second video fills a quarter; a duration of zero counts as full,
    // which avoids a division by zero.
    if (engine::Image* fill = progressFill.Get())
        fill->SetFillAmount(
            showing.duration > 0 ? static_cast<float>(showing.elapsed / showing.duration) : 1.0f);
}

void SimulatedAdDisplay::ShowPartnerBanner() {
    const platform::SimulatedPartnerBannerSdk* sdk = PartnerSdk();
    // Cleared before the search, so a banner that has gone leaves no placement behind for a later
    // tap.
    partnerPlacement_.clear();
    if (sdk) {
        for (const auto& view : sdk->Banners()) {
            if (!view.displayed) continue;
            partnerPlacement_ = view.placementId;
            if (engine::SceneObject* o = partnerBanner.Get()) {
                const glm::vec2 at = AnchorOf(view.position);
                // Read through the const face: a write there would wake a screen at rest.
                if (engine::RectLayout rect = std::as_const(*o).Rect(); rect.anchor != at) {
                    // Anchor and pivot move together: with {1, 1} the banner's own top right
                    // corner sits on the parent's, so it grows inwards.
                    rect.anchor = rect.pivot = at;
                    o->SetRect(rect);
                }
            }
            // There is one banner object to draw with, so the first displayed view wins.
            break;
        }
    }
    engine::SetShown(partnerBanner, !partnerPlacement_.empty());
}

void SimulatedAdDisplay::SkipAd() {
    if (platform::SimulatedAdSdk* sdk = MainSdk()) sdk->Skip();
}

void SimulatedAdDisplay::TapPartnerBanner() {
    if (platform::SimulatedPartnerBannerSdk* sdk = PartnerSdk(); sdk && !partnerPlacement_.empty())
        sdk->Tap(partnerPlacement_);
}

}  // namespace game
