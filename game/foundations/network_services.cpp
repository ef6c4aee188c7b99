/*
 * Builds the HTTP client and the backend around their settings, and drains the queue of finished
 * work once per frame. CreateDesktop wires the concrete clients together; the constructor takes
 * whatever clients it is given, and then no header can be added later through AddHeaderFor.
 */
#include "game/foundations/network_services.h"

namespace game {

NetworkServices::NetworkServices(std::shared_ptr<platform::CompletionQueue> mainQueue,
                                 std::unique_ptr<platform::HttpClient> http,
                                 std::unique_ptr<platform::Backend> backend,
                                 BackendSettings settings)
    : mainQueue_(std::move(mainQueue)),
      http_(std::move(http)),
      backend_(std::move(backend)),
      settings_(std::move(settings)) {}

std::unique_ptr<NetworkServices> NetworkServices::CreateDesktop(BackendSettings settings,
                                                                std::filesystem::path dataFolder) {
    auto queue = std::make_shared<platform::CompletionQueue>();
    // The callback shares ownership of the queue, so a result posted late still has a live queue
    // to land in.
    auto http = std::make_unique<platform::HeaderAddingHttpClient>(
        std::make_unique<platform::CurlHttpClient>(
            [queue](std::function<void()> task) { queue->Post(std::move(task)); }));
    // Taken before `http` is moved away below. Moving a unique_ptr leaves the object where it is,
    // so this pointer stays valid for as long as the services own the client.
    auto* headers = http.get();
    platform::RestBackendSettings backendSettings;
    backendSettings.serviceUrl = settings.serviceUrl;
    backendSettings.dataFolder = std::move(dataFolder);
    backendSettings.headers = settings.serviceHeaders;
    backendSettings.requestTimeoutSeconds = settings.requestTimeoutSeconds;
    backendSettings.pushRetrySeconds = settings.pushRetrySeconds;
    // `settings` is copied from up to here and moved only into the constructor below, so any new
    // use of it must come before that move.
    for (const auto& [name, value] : settings.serviceHeaders)
        headers->AddHeaderFor(settings.serviceUrl, name, value);
    auto backend = std::make_unique<platform::RestBackend>(std::move(backendSettings));
    auto services = std::make_unique<NetworkServices>(std::move(queue), std::move(http),
                                                      std::move(backend), std::move(settings));
    services->headers_ = headers;
    return services;
}

NetworkServices* NetworkServices::Find() {
    // HasCurrent is asked first, so a call with no engine running gives nullptr.
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSystem<NetworkServices>()
                                        : nullptr;
}

void NetworkServices::AddHeaderFor(const std::string& baseUrl, std::string name,
                                   std::string value) {
    if (headers_) headers_->AddHeaderFor(baseUrl, std::move(name), std::move(value));
}

void NetworkServices::BeginFrame(engine::Engine&) {
    mainQueue_->Drain();
}

}  // namespace game
