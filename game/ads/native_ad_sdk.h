#pragma once
// The native-ad SDK: it finds the native ad views on screen, asks the ad network for an ad
// for each, hands the view its texts and has it download the pictures (GetAdImageCR), and
// turns a tap on a view's touch area into a click (SendAnalytics, then the ad's store link).
// A view that goes off screen and comes back is reset and gets a fresh ad.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

class NativeAdController;

/// One ad of the network's answer, read by checked type: a field that is missing or not text
/// is empty.
struct NativeAd {
    std::string id, title, body, iconUrl, imageUrl, clickUrl;
};
/// The ad in an answer's body, or nothing when the body is not a JSON object (within the
/// JSON limits).
std::optional<NativeAd> DecodeNativeAd(std::string_view body);

class NativeAdSdk final : public engine::EngineSystem {
public:
    /// `networkUrl`: the ad network (the stand-in's base URL).
    explicit NativeAdSdk(std::string networkUrl);

    void LateFrame(engine::Engine& engine) override;

    /// The ad a view shows now: its network id, or empty.
    std::string AdShownBy(const NativeAdController& view) const;
    /// Clicks sent so far, in order (the ads' ids).
    const std::vector<std::string>& Clicks() const { return clicks_; }

private:
    struct Fill {
        engine::Ref<NativeAdController> view;
        bool onScreen = false;
        bool requested = false;        ///< an ad was asked for since it came on screen
        std::shared_ptr<int> request;  ///< the request in flight; reset to drop its answer
        std::string adId, clickUrl;
    };
    void FindViews(engine::Engine& engine);
    void Request(Fill& fill);
    void TakeTaps(engine::Engine& engine);

    std::string networkUrl_;
    std::vector<Fill> fills_;
    double nextScan_ = 0;
    std::vector<std::string> clicks_;
};

}  // namespace game
