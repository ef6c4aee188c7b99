#pragma once
// Draws what the simulated ad services have on screen, where real ads would sit: the bottom
// banner strip, a full-screen video with its countdown and a skip button, and the partner
// banner at its position. Lives on a canvas above every screen; with real SDKs (which draw
// their own ads) it shows nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class SimulatedAdDisplay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> bannerStrip;
    engine::Ref<engine::SceneObject> video;
    engine::Ref<engine::Text> videoTitle;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Image> progressFill;
    engine::Ref<engine::SceneObject> partnerBanner;

    static void Register(engine::Registry& r);

    void LateUpdate() override;

    // The player's taps.
    void SkipAd();
    void TapPartnerBanner();

private:
    void ShowVideo();
    void ShowPartnerBanner();

    std::string partnerPlacement_;  ///< the partner banner drawn now
};

}  // namespace game
