// The shipped levels as drawn: the bottom banner covers ground only, never the item buttons or
// the player; falling objects appear whole on screen and pass behind the HUD; the item bar has
// no gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/scene_object.h"
#include "game/ads/ad_services.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/level_manager.h"
#include "tests/support/shipped_game.h"

namespace {

using engine::DrawItem;
using engine::ScreenRect;

struct Layout {
    ScreenRect banner, ground, player;
    std::vector<ScreenRect> items;
};

// Where the banner, and the scene's ground, player and item buttons are drawn.
Layout Measure(engine::Engine& engine, const std::string& scene) {
    Layout layout;
    bool playerSeen = false;
    for (const DrawItem& item : engine::BuildDrawList(engine)) {
        if (item.kind != DrawItem::Kind::Sprite || !item.object) continue;
        const engine::SceneObject& o = *item.object;
        const std::string path = o.Path();
        if (path == "AdOverlay/Banner") layout.banner = item.Bounds();
        if (o.GetScene()->Name() != scene) continue;  // the level before may still be closing
        if (path == "Ground") layout.ground = item.Bounds();
        if (path.starts_with("Player/Model/") && !playerSeen) {
            layout.player = item.Bounds();
            playerSeen = true;
        }
        if (o.Parent() && o.Parent()->Path() == "Canvas/Inventory")
            layout.items.push_back(item.Bounds());
    }
    EXPECT_TRUE(playerSeen) << "the player is drawn";
    return layout;
}

// Starts a shipped level (or endless, id -1) from the main menu and waits for its scene.
void StartLevel(testing_support::ShippedGame& game, int id, const char* scene) {
    game::LevelManager* manager = game::LevelManager::Instance();
    if (id < 0) {
        manager->ToggleEndless();
    } else {
        manager->SetCurrLevel(id);
    }
    manager->RetryLevel();
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded(scene); }));
}

TEST(LevelLayoutTest, TheBannerCoversOnlyGround) {
    testing_support::ShippedGame game;
    game::AdSettings quick;
    quick.simulation.initSeconds = 0.1;
    quick.simulation.defaults.loadSeconds = 0.1;
    engine::Engine& engine = game.world.GetEngine();
    engine.AddSystem(game::AdServices::CreateSimulated(std::move(quick)));
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));

    // One level of each area and the endless run.
    const std::vector<std::pair<int, const char*>> levels = {
        {0, "Level0"}, {4, "Level4"}, {8, "Level8"}, {-1, "GameScene"}};
    for (const auto& [id, scene] : levels) {
        SCOPED_TRACE(scene);
        StartLevel(game, id, scene);
        game.world.RunFor(0.5);  // the banner is up
        const Layout l = Measure(engine, scene);
        const float bannerTop = l.banner.Max().y;
        ASSERT_GT(bannerTop, 100.0f) << "the banner is drawn";
        ASSERT_FALSE(l.items.empty()) << "the starting inventory's buttons";
        for (const ScreenRect& item : l.items) EXPECT_GE(item.min.y, bannerTop);
        EXPECT_GE(l.player.min.y, bannerTop);
        // The ground runs on under the banner to the foot of the screen, and shows above it.
        EXPECT_LE(l.ground.min.y, 0.0f);
        EXPECT_GT(l.ground.Max().y, bannerTop);
    }
}

bool IsFallingObject(const engine::SceneObject& o) {
    const engine::SceneObject* holder = o.Parent() ? o.Parent()->Parent() : nullptr;
    return o.Name() == "Sprite" && holder && holder->Name().ends_with("Spawner");
}

TEST(LevelLayoutTest, ObjectsAppearWholeOnScreenAndPassBehindTheHud) {
    testing_support::ShippedGame game;
    engine::Engine& engine = game.world.GetEngine();
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    const float width = static_cast<float>(engine.ScreenSize().x);
    const std::vector<std::pair<int, const char*>> levels = {
        {0, "Level0"}, {4, "Level4"}, {8, "Level8"}, {-1, "GameScene"}};
    for (const auto& [id, scene] : levels) {
        SCOPED_TRACE(scene);
        StartLevel(game, id, scene);
        int seen = 0;
        // Past the instructions and through a few batches, with no input: nothing is caught.
        for (int step = 0; step < 60; ++step) {
            game.world.RunFor(0.15);
            if (game.SceneLoaded("GameOver") || game.SceneLoaded("Continue")) break;
            const engine::DrawList list = engine::BuildDrawList(engine);
            const auto hud = std::find_if(list.begin(), list.end(), [](const engine::DrawItem& i) {
                return i.object && i.object->Path().starts_with("Canvas/TopBar");
            });
            ASSERT_NE(hud, list.end()) << "the HUD is drawn";
            for (auto item = list.begin(); item != list.end(); ++item) {
                if (!item->object || !IsFallingObject(*item->object)) continue;
                ++seen;
                // Its own width about its centre: the art is round, however the quad turns.
                const float half = glm::length(item->corners[1] - item->corners[0]) / 2;
                EXPECT_GE(item->Center().x - half, -0.5f) << item->object->Path();
                EXPECT_LE(item->Center().x + half, width + 0.5f) << item->object->Path();
                EXPECT_LT(item - list.begin(), hud - list.begin()) << "drawn before the HUD";
            }
        }
        EXPECT_GT(seen, 10) << "objects fell";
    }
}

TEST(LevelLayoutTest, TheItemBarHasNoGapForAnItemNotOwned) {
    testing_support::ShippedGame game;
    engine::Engine& engine = game.world.GetEngine();
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    game::ItemManager* items = game::ItemManager::Instance();
    std::vector<const game::ItemData*> usable;
    for (const game::ItemData* item : items->CurrInventory()) {
        if (item->Type() == game::ItemType::consumable || item->Type() == game::ItemType::powerUp)
            usable.push_back(item);
    }
    ASSERT_GE(usable.size(), 3u) << "the starting inventory holds items for the bar";
    // The second one is used up.
    items->DeductItem(usable[1]->ID(), usable[1]->Quantity());
    StartLevel(game, 0, "Level0");
    game.world.RunFor(0.5);

    std::vector<engine::ScreenRect> buttons;
    for (const engine::DrawItem& item : engine::BuildDrawList(engine)) {
        if (item.kind == engine::DrawItem::Kind::Sprite && item.object && item.object->Parent() &&
            item.object->Parent()->Path() == "Canvas/Inventory")
            buttons.push_back(item.Bounds());
    }
    ASSERT_EQ(buttons.size(), usable.size() - 1);
    std::sort(buttons.begin(), buttons.end(),
              [](const auto& a, const auto& b) { return a.min.x < b.min.x; });
    // Evenly spaced with no room for a button between two, and the row centred on the screen.
    const float gap = buttons[1].min.x - buttons[0].Max().x;
    EXPECT_GT(gap, 0.0f);
    EXPECT_LT(gap, buttons[0].size.x);
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_NEAR(buttons[i].min.x - buttons[i - 1].Max().x, gap, 1.0f);
    const float middle = (buttons.front().min.x + buttons.back().Max().x) / 2;
    EXPECT_NEAR(middle, static_cast<float>(engine.ScreenSize().x) / 2, 1.0f);
}

}  // namespace
