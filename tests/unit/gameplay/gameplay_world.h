/*
 * Builds a running game for gameplay tests: the constructor registers prefabs and database tables
 * under names, then loads an Economy scene whose managers refer to those names, so registration
 * has to come before the load. A test then loads its own level through Load, advances it through
 * World(), and reads wins and losses from Results(). The managers are reached through global
 * instances, so Gm() and Levels() are for use only while the world lives. PlayerObject returns
 * scene JSON meant to be handed to Load.
 */
#pragma once
// The managers a level needs (the boot scene's hub, the economy and the player's skins) over
// small inline tables, and a level scene built from the pieces a test names.
#include <string>

#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "tests/unit/core/boot/boot_world.h"
#include "tests/unit/core/save_test_support.h"

namespace gameplay_test {

// The ids tie the tables together: m_iconId names a row in gameIcons, while an item's own id in
// playerAssets or itemObjects gives it a look or a button. Only guard has a cooldown, and the
// cooldown test counts on its 2 seconds.
inline constexpr const char* kItems = R"({ "type": "ItemDatabase", "data": [
  { "id": "default", "m_name": "Gale", "m_type": "asset", "m_quantity": 1, "m_costType": "coins" },
  { "id": "ember", "m_name": "Ember", "m_type": "asset", "m_quantity": 1, "m_costType": "coins" },
  { "id": "boost", "m_name": "Boost", "m_type": "consumable", "m_quantity": 1, "m_costType": "coins", "m_iconId": "boostIcon" },
  { "id": "skin", "m_name": "Skin", "m_type": "asset", "m_quantity": 1, "m_costType": "coins" },
  { "id": "charm", "m_name": "Charm", "m_type": "powerUp", "m_quantity": 1, "m_costType": "coins", "m_iconId": "boostIcon" },
  { "id": "guard", "m_name": "Guard", "m_type": "consumable", "m_quantity": 1, "m_costType": "coins", "m_iconId": "boostIcon", "m_cooldown": 2 }
] })";

/// The hub (game manager, scenes, levels, audio, ads) and the economy, started; 2D look.
class GameplayWorld {
public:
    // startingItems is pasted into the ItemManager's fields as it is, so it must be a complete
    // JSON array. A list passed in replaces the default one, so a test that adds an item has to
    // repeat the "default" look.
    explicit GameplayWorld(
        const std::string& startingItems = R"([ { "id": "default", "quantity": 1 } ])")
        : boot_(testing_support::TimeAnswer("2026-12-23T13:45:07Z"), R"(, "use2D": true)") {
        auto& w = boot_.world;
        w.AddPrefab(
            "Look",
            R"({ "name": "Look", "components": [ { "type": "SpriteRenderer", "sprite": "player" } ] })");
        w.AddPrefab(
            "EmberLook",
            R"({ "name": "EmberLook", "components": [ { "type": "SpriteRenderer", "sprite": "player" } ] })");
        w.AddPrefab(
            "Poof",
            R"({ "name": "Poof", "components": [ { "type": "ParticleSystem", "duration": 1.5 } ] })");
        w.AddAsset("items", kItems);
        w.AddAsset("playerAssets", R"({ "type": "PlayerAssetDatabase", "data": [
            { "id": "default", "m_prefabReference": "Look", "m_deathPrefab": "Poof", "m_is2d": true },
            { "id": "ember", "m_prefabReference": "EmberLook", "m_deathPrefab": "Poof", "m_is2d": true } ] })");
        w.AddAsset(
            "gameIcons",
            R"({ "type": "IconDatabase", "data": [ { "id": "boostIcon", "m_iconSprite": "coinIcon" } ] })");
        w.AddPrefab("BoostButton", R"({ "name": "BoostButton", "components": [
            { "type": "Image" }, { "type": "ScoreMultiplierItem" },
            { "type": "ItemController", "itemImage": ".", "quantityText": "Count", "itemEffect": "." } ],
            "children": [ { "name": "Count", "components": [ { "type": "Text" } ] } ] })");
        w.AddPrefab("CharmButton", R"({ "name": "CharmButton", "components": [
            { "type": "ItemController", "quantityText": "Count" } ],
            "children": [ { "name": "Count", "components": [ { "type": "Text" } ] } ] })");
        // Path fields start at the button: "." is the button's own object and "Shade" its child,
        // whose radial fill shows the cooldown.
        w.AddPrefab("GuardButton", R"({ "name": "GuardButton", "components": [
            { "type": "ShieldItem" }, { "type": "ItemController", "itemEffect": ".", "cooldownFill": "Shade" } ],
            "children": [ { "name": "Shade", "components": [ { "type": "Image", "fillMethod": "Radial360" } ] } ] })");
        w.AddAsset("itemObjects", R"({ "type": "ItemObjectDatabase", "data": [
            { "id": "boost", "m_itemPrefab": "BoostButton" }, { "id": "charm", "m_itemPrefab": "CharmButton" },
            { "id": "guard", "m_itemPrefab": "GuardButton" } ] })");
        w.AddScene("Economy", R"({ "objects": [
            { "name": "SaveManager", "components": [ { "type": "SaveManager" } ] },
            { "name": "CurrencyManager", "components": [ { "type": "CurrencyManager", "startingCoins": 100 } ] },
            { "name": "SpinWheelManager", "components": [ { "type": "SpinWheelManager" } ] },
            { "name": "TVLManager", "components": [ { "type": "TVLManager" } ] },
            { "name": "ItemManager", "components": [ { "type": "ItemManager", "itemDB": "items",
                "playerAssetDB": "playerAssets", "iconDB": "gameIcons", "itemObjDB": "itemObjects",
                "defaultPlayerAsset": "default", "startingItems": )" +
                                  startingItems + R"( } ] } ] })");
        w.LoadScene("Economy");
        w.Step();
    }

    testing_support::TestWorld& World() { return boot_.world; }
    engine::Engine& Engine() { return boot_.world.GetEngine(); }
    game::GameManager& Gm() { return *game::GameManager::Instance(); }
    game::LevelManager& Levels() { return *game::LevelManager::Instance(); }

    /// Adds a scene of the given objects (JSON list members) and loads it.
    engine::Scene& Load(const std::string& name, const std::string& objects) {
        // The objects are joined into the list unchanged: no enclosing brackets, no trailing
        // comma, and commas between several.
        World().AddScene(name, R"({ "objects": [ )" + objects + " ] }");
        return World().LoadScene(name);
    }
    /// Results reported through the game manager, in order.
    std::vector<bool>& Results() {
        // The first call makes the connection and results reported before it are not recorded, so
        // tests call Results() once before the action they watch. The handler captures this, so
        // the world must stay where it is from then on.
        if (!onGameEnd_)
            onGameEnd_ =
                Gm().OnGameEnd.Sink().Connect([this](bool won) { results_.push_back(won); });
        return results_;
    }

private:
    // Members are destroyed in reverse order: the connection first, then the vector its handler
    // writes to, then the world with the game manager.
    testing_support::BootWorld boot_;
    std::vector<bool> results_;
    engine::ScopedConnection onGameEnd_;
};

/// A player on a body without gravity (grounded from the start), with health and a model.
inline std::string PlayerObject(const std::string& controllerFields = R"("inputMode": "Tap")",
                                float maxHealth = 3) {
    // controllerFields follows a comma inside the PlayerController, so it needs at least one
    // field. The sprite and parent paths begin with "Player", so renaming an object here means
    // changing them as well.
    return R"({ "name": "Player", "tag": "Player", "components": [
        { "type": "Rigidbody", "useGravity": false },
        { "type": "CircleCollider", "radius": 0.5 },
        { "type": "TapMove", "rb": "." },
        { "type": "HealthController", "maxVal": )" +
           std::to_string(maxHealth) + R"(, "deathSoundId": "poof" },
        { "type": "PlayerModelController", "sprite": "Player/Model/Sprite", "parent": "Player/Model",
          "healthController": "." },
        { "type": "PlayerController", "rb": ".", )" +
           controllerFields + R"( } ],
      "children": [ { "name": "Model", "children": [ { "name": "Sprite", "components": [
          { "type": "SpriteRenderer", "sprite": "player" } ] } ] } ] })";
}

}  // namespace gameplay_test
