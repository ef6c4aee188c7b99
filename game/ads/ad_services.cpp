/*
 * Checks the configuration's ad ids and simulation script, and holds the two ad SDKs as one engine
 * system. Settings are read first through FromConfig, then handed with the SDKs to AdServices,
 * which keeps them for the ad manager to apply. Of is the way in for game code and falls back to
 * simulated SDKs with default settings. From then on BeginFrame drives both SDKs forward by the
 * frame's time.
 */
#include "game/ads/ad_services.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"

namespace game {

namespace {

// A missing key is a success that leaves the output unset. A present one must be a string of
// exactly the given number of digits: for 7, "1234567" passes, while the bare number 1234567 and
// "123456" both fail.
bool ReadId(const platform::Json& ads, const char* key, size_t digits,
            std::optional<std::string>& out, std::string* error) {
    if (!ads.contains(key)) return true;
    const auto& v = ads[key];
    // The type is tested before the read because get throws on a value that is not a string.
    const std::string text = v.is_string() ? v.get<std::string>() : std::string();
    const bool ok =
        v.is_string() && text.size() == digits &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!ok) {
        if (error) *error = fmt::format("\"ads.{}\" is a string of {} digits", key, digits);
        return false;
    }
    out = text;
    return true;
}

}  // namespace

std::optional<AdSettings> AdSettings::FromConfig(const platform::Json& values, std::string* error) {
    AdSettings settings;
    if (!values.is_object() || !values.contains("ads")) return settings;
    const auto& ads = values["ads"];
    if (!ads.is_object()) {
        if (error) *error = "\"ads\" is an object";
        return std::nullopt;
    }
    if (!ReadId(ads, "googleId", 7, settings.googleId, error) ||
        !ReadId(ads, "partnerBannerAppId", 13, settings.partnerBannerAppId, error) ||
        !ReadId(ads, "partnerBannerPlacementId", 13, settings.partnerBannerPlacementId, error))
        return std::nullopt;
    // Without this key the script keeps its default values.
    if (ads.contains("simulation")) {
        std::string why;
        auto script = platform::SimulatedAdScript::FromJson(ads["simulation"], &why);
        if (!script) {
            if (error) *error = "ads." + why;
            return std::nullopt;
        }
        settings.simulation = std::move(*script);
    }
    return settings;
}

AdServices::AdServices(std::unique_ptr<platform::AdSdk> sdk,
                       std::unique_ptr<platform::PartnerBannerSdk> partnerSdk, AdSettings settings)
    : sdk_(std::move(sdk)), partnerSdk_(std::move(partnerSdk)), settings_(std::move(settings)) {}

std::unique_ptr<AdServices> AdServices::CreateSimulated(AdSettings settings) {
    // Both SDKs take the script from settings before the last line moves settings away, so that
    // move has to stay last.
    auto sdk = std::make_unique<platform::SimulatedAdSdk>(settings.simulation);
    auto partner = std::make_unique<platform::SimulatedPartnerBannerSdk>(settings.simulation);
    return std::make_unique<AdServices>(std::move(sdk), std::move(partner), std::move(settings));
}

AdServices& AdServices::Of(engine::Engine& engine) {
    if (auto* services = engine.GetSystem<AdServices>()) return *services;
    engine::Log::Info("AD: no ad services set up, using the simulated ones");
    // The engine takes ownership, so later calls find this same instance and the message is logged
    // once per engine.
    engine.AddSystem(CreateSimulated());
    return *engine.GetSystem<AdServices>();
}

platform::SimulatedAdSdk* AdServices::Simulated() const {
    return dynamic_cast<platform::SimulatedAdSdk*>(sdk_.get());
}

platform::SimulatedPartnerBannerSdk* AdServices::SimulatedPartner() const {
    return dynamic_cast<platform::SimulatedPartnerBannerSdk*>(partnerSdk_.get());
}

void AdServices::BeginFrame(engine::Engine& engine) {
    // Real time: an ad plays on while the game is paused.
    const double dt = engine.GetTime().unscaledDeltaTime;
    sdk_->Advance(dt);
    partnerSdk_->Advance(dt);
}

}  // namespace game
