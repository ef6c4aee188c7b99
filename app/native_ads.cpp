#include "app/native_ads.h"

#include "devservices/native_ad_source.h"
#include "devservices/service_server.h"
#include "engine/log.h"
#include "game/ads/native_ad_sdk.h"
#include "game/foundations/network_services.h"

namespace app {

bool StartNativeAds(engine::Engine& engine, const Config& config,
                    std::unique_ptr<devservices::NativeAdSource>& standIn) {
    const platform::Json& values = config.values;
    std::string url;
    if (values.contains("nativeAdUrl")) {
        if (!values["nativeAdUrl"].is_string()) {
            engine::Log::Error("The configuration's \"nativeAdUrl\" is a URL in a string");
            return false;
        }
        url = values["nativeAdUrl"].get<std::string>();
    } else {
        devservices::NativeAdSourceOptions options;
        // As for the other stand-ins: a token per run, known only to this process.
        options.accessToken = devservices::MakeAccessToken();
        options.workers = devservices::kGameStandInWorkers;
        std::string error;
        standIn = devservices::NativeAdSource::Start(options, &error);
        if (standIn) {
            url = standIn->BaseUrl();
            // Registered before the SDK is added, so the token is in place for the SDK's first
            // request.
            if (auto* network = game::NetworkServices::Find())
                network->AddHeaderFor(url, devservices::ServiceServer::kAccessHeader,
                                      options.accessToken);
            engine::Log::Info("Native ad stand-in serving at {}", url);
        } else {
            // Not fatal: url stays empty, the SDK is still added and the function returns true.
            engine::Log::Error("The native ad stand-in cannot start: {}", error);
        }
    }
    engine.AddSystem(std::make_unique<game::NativeAdSdk>(url));
    return true;
}

}  // namespace app
