#pragma once
// A backend emulator on a free loopback port with its data in a fresh temporary folder,
// and small helpers to drive its admin endpoints from tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "devservices/backend_emulator.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "tests/support/blocking_http.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

inline std::filesystem::path SeedTablesFile() {
    return GALERUN_ASSETS_DIR "/server/tables.json";
}

class RunningEmulator {
public:
    explicit RunningEmulator(std::filesystem::path tables = SeedTablesFile(),
                             std::filesystem::path data = {}, std::string accessToken = {},
                             int64_t maxDatabasePages = 0) {
        devservices::BackendEmulatorOptions options;
        options.maxDatabasePages = maxDatabasePages;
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
        return CallAndWait(method, Url(path), *headers, body);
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

}  // namespace testing_support
