#pragma once
// A small boot scene with the managers the scene flow and the game manager need, every scene
// they open (empty), and a fake server-time endpoint: the time fetch answers as the test says,
// and the backend never gets ready, so the version check waits and nothing else happens unasked.
#include <memory>
#include <string>

#include "game/ads/ad_services.h"
#include "game/cloud/network_services.h"
#include "platform/http.h"
#include "tests/support/test_world.h"

namespace testing_support {

/// Answers every request with the same response, on the main loop's queue.
class FakeHttp : public platform::HttpClient {
public:
    FakeHttp(std::shared_ptr<platform::CompletionQueue> queue, platform::HttpResponse answer)
        : queue_(std::move(queue)), answer_(std::move(answer)) {}
    void Send(platform::HttpRequest request, platform::HttpCallback callback) override {
        lastUrl = request.url;
        queue_->Post([callback, answer = answer_] { callback(answer); });
    }
    std::string lastUrl;

private:
    std::shared_ptr<platform::CompletionQueue> queue_;
    platform::HttpResponse answer_;
};

/// A backend still checking its dependencies: it never gets ready, and never fails.
class PendingBackend : public platform::Backend {
public:
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)>) override {}
    void SetDatabaseUrl(std::string) override {}
    std::optional<std::string> CurrentUserId() const override { return std::nullopt; }
    void SignInAnonymously(std::function<void(const platform::SignInResult&)>) override {}
    void GetValue(const platform::DatabaseReference&,
                  std::function<void(const platform::DatabaseResult&)>) override {}
    void SetRawJsonValue(const platform::DatabaseReference&, std::string,
                         std::function<void(const platform::DatabaseResult&)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string, platform::PushData) override {}
    void SetPushHandlers(TokenHandler, MessageHandler) override {}
    void SubscribeTopic(std::string) override {}
};

inline platform::HttpResponse TimeAnswer(std::string body) {
    platform::HttpResponse r;
    r.outcome = platform::HttpResponse::Outcome::Success;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

class BootWorld {
public:
    /// `managers` is JSON for extra fields: { "GameManager": {...}, "AdManager": {...} }.
    explicit BootWorld(platform::HttpResponse timeAnswer = TimeAnswer("2026-12-23T13:45:07Z"),
                       const std::string& gameManagerFields = "",
                       const std::string& adManagerFields = "") {
        auto queue = std::make_shared<platform::CompletionQueue>();
        auto http = std::make_unique<FakeHttp>(queue, std::move(timeAnswer));
        httpClient = http.get();
        game::BackendSettings settings;
        settings.serverTimeUrl = "https://time.example.com/GetTime";
        world.GetEngine().AddSystem(std::make_unique<game::NetworkServices>(
            queue, std::move(http), std::make_unique<PendingBackend>(), settings));
        world.GetEngine().AddSystem(game::AdServices::CreateSimulated());
        world.AddAsset(
            "icons",
            R"({ "type": "IconDatabase", "data": [ { "id": "checkIcon", "m_iconSprite": "checkIcon" } ] })");
        world.AddAsset("version", R"({ "type": "AppVersionData", "bundleId": "12" })");
        world.AddAsset("levels", R"({ "type": "LevelDatabase", "data": [
            { "id": "0", "m_sceneName": "Level1" }, { "id": "1", "m_sceneName": "Level2" } ] })");
        for (const char* name : {"LoadingScreen", "MainMenu", "Settings", "GameOver", "Continue",
                                 "Level1", "Level2", "MessagePopup", "RatingPopup", "ExitPopup",
                                 "NoConnectionPopup", "LoadingSpinnerScene"}) {
            world.AddScene(name, R"({ "objects": [] })");
        }
        world.AddScene("Boot", R"({ "objects": [
            { "name": "Cam", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
            { "name": "Managers", "components": [
              { "type": "GameManager", "mainCam": "Cam", "iconDB": "icons", "appVersion": "version" )" +
                                   gameManagerFields + R"( },
              { "type": "CheatManager" }, { "type": "SceneController" },
              { "type": "LevelManager", "levelList": "levels" },
              { "type": "AudioManager" }, { "type": "CloudManager" },
              { "type": "AdManager", "googleId": "1234567" )" +
                                   adManagerFields + R"( } ] } ] })");
        world.LoadScene("Boot");
    }

    engine::Engine& GetEngine() { return world.GetEngine(); }
    bool Loaded(const char* scene) { return world.GetEngine().Scenes().IsLoaded(scene); }

    TestWorld world;
    FakeHttp* httpClient = nullptr;
};

}  // namespace testing_support
