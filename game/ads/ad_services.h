#pragma once
// The run's ad SDKs and the ids of the game's ad accounts. The SDKs are pumped at the start
// of every frame, so whatever they report reaches the game on the main thread, between
// frames of game logic, and never inside the call that caused it.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "platform/ads.h"
#include "platform/json.h"

namespace game {

/// The configuration's "ads" object. Ids that it leaves out keep the values authored on the
/// ad manager.
struct AdSettings {
    std::optional<std::string> googleId;                  ///< 7 digits
    std::optional<std::string> partnerBannerAppId;        ///< 13 digits
    std::optional<std::string> partnerBannerPlacementId;  ///< 13 digits
    platform::SimulatedAdScript simulation;  ///< "simulation": how the stand-ins behave

    /// Reads `values["ads"]` (absent: nothing set). Nothing, with the reason, when malformed.
    static std::optional<AdSettings> FromConfig(const platform::Json& values, std::string* error);
};

class AdServices final : public engine::EngineSystem {
public:
    AdServices(std::unique_ptr<platform::AdSdk> sdk,
               std::unique_ptr<platform::PartnerBannerSdk> partnerSdk, AdSettings settings);
    /// The desktop services: both SDKs simulated, following `settings.simulation`.
    static std::unique_ptr<AdServices> CreateSimulated(AdSettings settings = {});
    /// The engine's ad services; simulated ones are added when none were set up.
    static AdServices& Of(engine::Engine& engine);

    platform::AdSdk& Sdk() { return *sdk_; }
    platform::PartnerBannerSdk& PartnerSdk() { return *partnerSdk_; }
    const AdSettings& Settings() const { return settings_; }
    /// The simulated SDKs (nullptr for real ones): what a window layer draws and skips.
    platform::SimulatedAdSdk* Simulated() const;
    platform::SimulatedPartnerBannerSdk* SimulatedPartner() const;

    void BeginFrame(engine::Engine& engine) override;

private:
    std::unique_ptr<platform::AdSdk> sdk_;
    std::unique_ptr<platform::PartnerBannerSdk> partnerSdk_;
    AdSettings settings_;
};

}  // namespace game
