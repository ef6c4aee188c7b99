#pragma once
// The phone side of the partner flow: shared storage the game may read (a fresh folder, the
// permission given) where the Tavlo app leaves its device file, the game's settings for a
// partner stand-in, and a login as the Tavlo screen makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/cloud/cloud_manager.h"
#include "game/rewards/device/tvl_login.h"
#include "game/rewards/tvl_manager.h"
#include "game/rewards/tvl_service.h"
#include "platform/android.h"
#include "tests/support/running_partner.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

/// The game's partner settings for `partner`, with its development credentials.
inline game::TVLSettings PartnerSettings(RunningPartner& partner,
                                         std::string secret = RunningPartner::Secret()) {
    game::TVLSettings settings;
    settings.baseUrl = partner.Get().BaseUrl();
    settings.key = RunningPartner::kKey;
    settings.secret = std::move(secret);
    settings.appId = RunningPartner::kAppId;
    return settings;
}

class PartnerPhone {
public:
    PartnerPhone() {
        platform::Android::SetPermission(game::TVLHelper::Constants::READ_EXTERNAL_STORAGE, true);
        platform::Android::SetExternalStorageRoot(storage.Path());
    }
    ~PartnerPhone() { platform::Android::SetExternalStorageRoot({}); }
    PartnerPhone(const PartnerPhone&) = delete;
    PartnerPhone& operator=(const PartnerPhone&) = delete;

    /// What the Tavlo app leaves on a linked phone.
    void WriteDeviceFile(const std::string& deviceId) {
        std::filesystem::create_directories(storage.Path() / "Tavlo");
        std::ofstream(storage.Path() / "Tavlo" / "notes.txt")
            << R"({"generated":"tv_)" << deviceId << R"(_1"})";
    }
    /// Links `deviceId` at the partner, writes its file and logs in as the Tavlo screen would,
    /// stepping the game with `stepUntil` until the cloud load is done; the account id.
    template <class StepUntil>
    std::string LogIn(RunningPartner& partner, const std::string& deviceId, StepUntil stepUntil) {
        const std::string account = partner.Link(deviceId);
        WriteDeviceFile(deviceId);
        int loaded = 0;
        engine::ScopedConnection onLoaded =
            game::CloudManager::OnPlayerLoaded.Sink().Connect([&] { ++loaded; });
        game::TVLManager* tvl = game::TVLManager::Instance();
        tvl->loginRequested = true;
        tvl->DeviceLogin();
        EXPECT_TRUE(stepUntil([&] { return loaded > 0; }));
        onLoaded.Disconnect();
        EXPECT_TRUE(tvl->LoggedIn() && tvl->AccountID()->id == account);
        return account;
    }

    TempFolder storage;
};

}  // namespace testing_support
