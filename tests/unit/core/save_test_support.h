#pragma once
// Shared by the save and economy tests: a private data folder per test, and a boot scene with
// the managers that share the player record, over small inline tables.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/core/save_manager.h"
#include "game/foundations/network_services.h"
#include "game/foundations/reference_clock.h"
#include "platform/files.h"
#include "tests/support/game_config.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace save_test {

namespace fs = std::filesystem;

/// The test support's temporary folder, once the queued save writes have reached it.
class TempDataFolder : public testing_support::TempFolder {
public:
    ~TempDataFolder() { game::SaveManager::FlushWrites(); }
    fs::path File(const std::string& name) const { return Path() / name; }
};

inline engine::EngineConfig ConfigFor(const fs::path& dataFolder) {
    return testing_support::DataConfig(dataFolder);
}
inline engine::EngineConfig ConfigFor(const TempDataFolder& folder) {
    return ConfigFor(folder.Path());
}

/// The plain text inside a save file ("" when it is missing or does not decrypt).
inline std::string PlainText(const TempDataFolder& folder, const std::string& key) {
    game::SaveManager::FlushWrites();
    const auto bytes = platform::ReadFile(folder.File(key + ".sav"));
    return bytes ? game::Crypto::DecryptStringFromBytes(*bytes) : std::string();
}

inline constexpr const char* kItems = R"({ "type": "ItemDatabase", "data": [
  { "id": "default", "m_name": "Gale", "m_type": "asset", "m_quantity": 1, "m_cost": 0, "m_costType": "coins" },
  { "id": "ember", "m_name": "Ember", "m_type": "asset", "m_quantity": 1, "m_cost": 500, "m_costType": "coins" },
  { "id": "frost", "m_name": "Frost", "m_type": "asset", "m_quantity": 1, "m_cost": 80, "m_costType": "premium" },
  { "id": "shield", "m_name": "Shield", "m_type": "consumable", "m_quantity": 3, "m_itemLevel": 1,
    "m_cost": 150, "m_costType": "coins", "m_iconId": "shieldIcon" },
  { "id": "magnet", "m_name": "Magnet", "m_type": "powerUp", "m_quantity": 2, "m_cost": 200, "m_costType": "coins" },
  { "id": "retry", "m_name": "Continue", "m_type": "game", "m_quantity": 1, "m_cost": 10, "m_costType": "coins" }
] })";
inline constexpr const char* kAssets = R"({ "type": "PlayerAssetDatabase", "data": [
  { "id": "default", "m_is2d": true }, { "id": "ember" }, { "id": "frost" } ] })";
inline constexpr const char* kIcons = R"({ "type": "IconDatabase", "data": [
  { "id": "coinIcon", "m_iconSprite": "coin" }, { "id": "gemIcon", "m_iconSprite": "gem" },
  { "id": "shieldIcon", "m_iconSprite": "shield" }, { "id": "noSprite" },
  { "id": "giftIcon", "m_iconSprite": "gift" }, { "id": "tavloIcon", "m_iconSprite": "tavlo" } ] })";

inline constexpr const char* kStartingItems =
    R"([ { "id": "default", "quantity": 1 }, { "id": "shield", "quantity": 2 } ])";

/// The managers of the start-up gate: the game manager (whose time fetch the run answers) and
/// what it asks for. The backend never gets ready, so the gate stops at the version check.
inline constexpr const char* kGateManagers = R"(,
      { "name": "GameManager", "components": [ { "type": "GameManager", "iconDB": "icons" },
          { "type": "CheatManager" }, { "type": "SceneController" }, { "type": "AudioManager" },
          { "type": "CloudManager" } ] })";

/// The boot scene's managers, with the starting items and amounts these tests expect; `more`
/// adds objects (kGateManagers for a boot with the start-up gate).
inline std::string BootScene(const std::string& startingItems = kStartingItems,
                             const std::string& defaultAsset = "default",
                             const std::string& more = "") {
    return R"({ "objects": [
      { "name": "SaveManager", "components": [ { "type": "SaveManager" } ] },
      { "name": "CurrencyManager", "components": [ { "type": "CurrencyManager", "startingCoins": 100, "startingPremium": 5 } ] },
      { "name": "SpinWheelManager", "components": [ { "type": "SpinWheelManager", "startingSpinCount": 3, "spinTimer": 60 } ] },
      { "name": "ItemManager", "components": [ { "type": "ItemManager", "itemDB": "items", "playerAssetDB": "playerAssets",
          "iconDB": "icons", "defaultPlayerAsset": ")" +
           defaultAsset + R"(", "startingItems": )" + startingItems + R"( } ] },
      { "name": "TVLManager", "components": [ { "type": "TVLManager" } ] })" +
           more + " ] }";
}

/// The tables the player record's owners read: items, player assets and icons.
inline void AddRecordTables(testing_support::TestWorld& world) {
    world.AddAsset("items", kItems);
    world.AddAsset("playerAssets", kAssets);
    world.AddAsset("icons", kIcons);
}

/// One run of the game over a data folder: the boot scene loaded and started. A game manager
/// in the scene is told `serverTime` by its time fetch.
class GameRun {
public:
    /// The screens the boot may open, each an empty scene here.
    using Screens = std::initializer_list<const char*>;

    explicit GameRun(const TempDataFolder& folder, const std::string& scene = BootScene(),
                     const std::string& serverTime = "2026-12-23T13:45:07Z")
        : GameRun(folder.Path(), scene, serverTime) {}
    explicit GameRun(const fs::path& dataFolder, const std::string& scene = BootScene(),
                     const std::string& serverTime = "2026-12-23T13:45:07Z")
        : GameRun(dataFolder, scene,
                  testing_support::OfflineServices(testing_support::TimeAnswer(serverTime)),
                  {"NoConnectionPopup", "LoadingScreen"}) {}
    /// A run over `services` (the stand-ins, say) that the boot may open `screens` in.
    GameRun(const fs::path& dataFolder, const std::string& scene,
            std::unique_ptr<game::NetworkServices> services, Screens screens)
        : world_(std::make_unique<testing_support::TestWorld>(ConfigFor(dataFolder))) {
        world_->GetEngine().AddSystem(std::move(services));
        AddRecordTables(*world_);
        for (const char* screen : screens) world_->AddScene(screen, R"({ "objects": [] })");
        world_->AddScene("Boot", scene);
    }

    /// Loads the boot scene and runs the frame in which the managers start.
    void Boot() {
        world_->LoadScene("Boot");
        world_->Step();
    }
    testing_support::TestWorld& World() { return *world_; }

private:
    std::unique_ptr<testing_support::TestWorld> world_;
};

}  // namespace save_test
