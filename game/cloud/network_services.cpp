/*
 * Owns the HTTP client, the backend, their settings and the queue that brings finished work back
 * to the game. CreateDesktop wires them together, with the HTTP client posting its tasks to the
 * queue. BeginFrame drains that queue, so the posted tasks run at that point of the frame.
 */
#include "game/cloud/network_services.h"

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
    // The lambda holds its own shared reference to the queue, so a post still has a live queue
    // even if the services object has released its own.
    auto http = std::make_unique<platform::CurlHttpClient>(
        [queue](std::function<void()> task) { queue->Post(std::move(task)); });
    platform::RestBackendSettings backendSettings;
    // The URL is copied, not moved, because the whole settings object is still handed to the new
    // instance below.
    backendSettings.serviceUrl = settings.serviceUrl;
    backendSettings.dataFolder = std::move(dataFolder);
    auto backend = std::make_unique<platform::RestBackend>(std::move(backendSettings));
    return std::make_unique<NetworkServices>(std::move(queue), std::move(http), std::move(backend),
                                             std::move(settings));
}

NetworkServices* NetworkServices::Find() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSystem<NetworkServices>()
                                        : nullptr;
}

void NetworkServices::BeginFrame(engine::Engine&) {
    mainQueue_->Drain();
}

}  // namespace game
