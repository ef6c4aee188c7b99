#pragma once
// A partner service stand-in on a free loopback port with fresh data and development
// credentials, and blocking helpers to call it from tests.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devservices/partner_service.h"
#include "platform/http.h"
#include "platform/json.h"
#include "tests/support/blocking_http.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

class RunningPartner {
public:
    static constexpr const char* kKey = "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK";
    static constexpr const char* kAppId = "1234567890123456";
    static std::string Secret() { return std::string(100, 's'); }

    /// Fresh data, or the data kept in `data`; `maxDatabasePages` above 0 makes the
    /// database refuse writes past that size, as a full disk does.
    explicit RunningPartner(std::filesystem::path data = {}, int64_t maxDatabasePages = 0,
                            std::chrono::milliseconds guessWindow = std::chrono::seconds(10)) {
        devservices::PartnerServiceOptions options;
        options.guessWindow = guessWindow;
        options.dataFolder = data.empty() ? folder_.Path() : data;
        options.maxDatabasePages = maxDatabasePages;
        options.key = kKey;
        options.secret = Secret();
        options.appId = kAppId;
        std::string error;
        service_ = devservices::PartnerService::Start(options, &error);
        EXPECT_TRUE(service_) << error;
    }
    devservices::PartnerService& Get() { return *service_; }
    const std::filesystem::path& DataFolder() const { return folder_.Path(); }

    /// A blocking request with the partner credentials and the admin token (or `headers`
    /// instead).
    platform::HttpResponse Call(
        platform::HttpMethod method, const std::string& path, const std::string& body = {},
        std::optional<std::vector<std::pair<std::string, std::string>>> headers = std::nullopt) {
        return CallAndWait(method, service_->BaseUrl() + path,
                           headers
                               ? *headers
                               : platform::HttpHeaders{{"key", kKey},
                                                       {"secret", Secret()},
                                                       {"X-Admin-Token", service_->AdminToken()}},
                           body);
    }
    platform::Json Json(platform::HttpMethod method, const std::string& path,
                        const platform::Json& body = nullptr) {
        const auto r = Call(method, path, body.is_null() ? std::string() : body.dump());
        return platform::Json::parse(r.body, nullptr, false);
    }
    /// Links a device; the account id used.
    std::string Link(const std::string& deviceId, const std::string& accountId = {}) {
        platform::Json body = {{"device_id", deviceId}};
        if (!accountId.empty()) body["account_id"] = accountId;
        return Json(platform::HttpMethod::Post, "/admin/devices", body).value("account_id", "");
    }
    void SetFault(const platform::Json& fault) {
        EXPECT_TRUE(Call(platform::HttpMethod::Post, "/admin/faults", fault.dump()).Ok())
            << fault.dump();
    }
    platform::Json Ledger() { return Json(platform::HttpMethod::Get, "/admin/ledger"); }
    /// The TVL the ledger holds, over every account.
    int PaidTVL() {
        double paid = 0;
        for (const platform::Json& entry : Ledger()) paid += entry.value("reward", 0.0);
        return static_cast<int>(paid);
    }

private:
    // Declared before service_, so the folder is destroyed after the service that keeps its data
    // there.
    TempFolder folder_;
    std::unique_ptr<devservices::PartnerService> service_;
};

}  // namespace testing_support
