#pragma once
// The view of a native (image) ad: a title, a text, an icon and a large promotional picture.
// The native-ad SDK fills it: it hands over the texts, downloads the two pictures through
// GetAdImageCR, and reports taps on the ad's touch area through SendAnalytics. Until the
// picture is up the view's buttons stay locked, so the ad cannot be skipped unseen.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/sprite.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"

namespace game {

/// One button a native ad view holds locked.
struct AdButton {
    engine::Ref<engine::Button> buttonToLock;
    engine::Button* ButtonToLock() const { return buttonToLock.Get(); }
};

class NativeAdController : public engine::Component {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> contextText;
    engine::Ref<engine::Image> iconImg;
    engine::Ref<engine::Image> promoImg;
    engine::Color unloadedColor{0.8f, 0.8f, 0.8f, 1.0f};
    int hitBoxHeight = 300;
    int heightOffSetFromCenter = 0;
    float buttonDelay = 1;
    std::vector<engine::Ref<engine::Button>> buttonsToLock;
    std::vector<AdButton> adButtonsToLock;
    std::string nativeAdLocation;
    /// Largest picture downloaded; a longer answer takes the download-error path.
    size_t maxImageBytes = 2 << 20;

    static void Register(engine::Registry& r);

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // What the native-ad SDK calls.
    void RegisterView(const engine::RgbaImage& texture);
    void UnregisterView(bool wasError);
    int GetViewHeight() const;
    void ResetState();
    /// Downloads `url` and shows it on `sourceImage` (the promotional picture also registers
    /// the view). Only https, or http to the machine itself, is fetched.
    engine::Routine GetAdImageCR(std::string url, engine::Ref<engine::Image> sourceImage,
                                 bool isIcon);
    void ActivateButtons();
    void SendAnalytics();

    /// Whether the promotional picture is up (the view is registered).
    bool IsRegistered() const { return registered_; }

private:
    engine::Routine ButtonDelayCR();
    void LockButtons(bool locked);
    void Tint(const engine::Color& color);
    std::string SpriteIdFor(bool isIcon) const;

    bool registered_ = false;
    int viewNumber_ = 0;  ///< names this view's downloaded sprites
};

}  // namespace game
