#pragma once
// A backend emulator on a free loopback port with its data in a fresh temporary folder,
// and small helpers to drive its admin endpoints from tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "devservices/backend_emulator.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

inline std::filesystem::path SeedTablesFile() {
    return GALERUN_ASSETS_DIR "/server/tables.json";
}

class RunningEmulator {
public:
    explicit RunningEmulator(std::filesystem::path tables = SeedTablesFile(),
                             std::filesystem::path data = {}, std::string accessToken = {}) {
        devservices::BackendEmulatorOptions options;
        options.dataFolder = data.empty() ? folder_.Path() : data;
        options.serverTables = std::move(tables);
        options.accessToken = accessToken;
        accessToken_ = std::move(accessToken);
        std::string error;
        emulator_ = devservices::BackendEmulator::Start(options, &error);
        EXPECT_TRUE(emulator_) << error;
    }
    devservices::BackendEmulator& Get() { return *emulator_; }
    std::string Url(const std::string& path) const { return emulator_->BaseUrl() + path; }

    /// A blocking request for test set-up and checks (never used by game code); it carries
    /// the admin token (and the access token when there is one) unless `headers` are given.
    platform::HttpResponse Call(platform::HttpMethod method, const std::string& path,
                                const std::string& body = {},
                                std::optional<platform::HttpHeaders> headers = std::nullopt) {
        if (!headers) {
            headers = platform::HttpHeaders{{"X-Admin-Token", emulator_->AdminToken()}};
            if (!accessToken_.empty()) headers->emplace_back("X-Galerun-Token", accessToken_);
        }
        platform::CompletionQueue queue;
        platform::CurlHttpClient client(
            [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        platform::HttpResponse result;
        bool done = false;
        client.Send({method, Url(path), *headers, body, 2, 5},
                    [&](const platform::HttpResponse& r) {
                        result = r;
                        done = true;
                    });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << "no answer from " << path;
        return result;
    }
    void SetFault(const platform::Json& fault) {
        EXPECT_TRUE(Call(platform::HttpMethod::Post, "/admin/faults", fault.dump()).Ok())
            << fault.dump();
    }
    platform::Json Json(const std::string& path) {
        return platform::Json::parse(Call(platform::HttpMethod::Get, path).body, nullptr, false);
    }

private:
    TempFolder folder_;
    std::string accessToken_;
    std::unique_ptr<devservices::BackendEmulator> emulator_;
};

/// Drains `queue` until `done` holds or `seconds` pass; false on time-out.
template <class Pred>
bool DrainUntil(platform::CompletionQueue& queue, Pred done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (queue.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_support
