#pragma once
// The game's outside-service clients, plugged into the engine: the HTTP client, the hosted
// backend and the settings that name them. Its BeginFrame runs the network results that
// are waiting for the main loop, so game callbacks always run on the main thread.
//
//   auto* services = game::NetworkServices::Find();
//   services->Http().Send(request, [](const platform::HttpResponse& r) { ... });
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/backend.h"
#include "platform/http.h"

namespace game {

struct BackendSettings {
    std::string serviceUrl;     ///< the backend's sign-in, analytics and push address
    std::string databaseUrl;    ///< the realtime database's address
    std::string serverTimeUrl;  ///< the time function ("/GetTime")
    /// Sent with every request under serviceUrl (the per-run token of a stand-in the game
    /// runs itself).
    platform::HttpHeaders serviceHeaders;
    double requestTimeoutSeconds = 15;  ///< per request; tests shorten it
    double pushRetrySeconds = 2;        ///< first pause after a push request brought nothing
};

class NetworkServices : public engine::EngineSystem {
public:
    /// `http` must hand its results to `mainQueue`; `backend` may be null (no backend).
    NetworkServices(std::shared_ptr<platform::CompletionQueue> mainQueue,
                    std::unique_ptr<platform::HttpClient> http,
                    std::unique_ptr<platform::Backend> backend, BackendSettings settings);
    /// The desktop clients: libcurl for HTTP and the REST backend, remembering its user in
    /// `dataFolder`.
    static std::unique_ptr<NetworkServices> CreateDesktop(BackendSettings settings,
                                                          std::filesystem::path dataFolder);
    /// The services of the running engine, or nullptr when it has none.
    static NetworkServices* Find();

    void BeginFrame(engine::Engine&) override;

    platform::HttpClient& Http() { return *http_; }
    /// Adds a header to every request of Http() whose URL is under `baseUrl`: how a stand-in
    /// started by the game gets its per-run token. Only for clients made by CreateDesktop.
    void AddHeaderFor(const std::string& baseUrl, std::string name, std::string value);
    platform::Backend* Backend() { return backend_.get(); }
    const BackendSettings& Settings() const { return settings_; }
    /// Runs a task on the main thread at the start of the next frame (from any thread).
    void PostToMainThread(std::function<void()> task) { mainQueue_->Post(std::move(task)); }

private:
    std::shared_ptr<platform::CompletionQueue> mainQueue_;
    platform::HeaderAddingHttpClient* headers_ = nullptr;  ///< inside http_, when it is one
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::Backend> backend_;
    BackendSettings settings_;
};

}  // namespace game
