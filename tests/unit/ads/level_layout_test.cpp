// The shipped levels under the bottom banner: the banner covers ground only, never the item
// buttons or the player, as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/scene_object.h"
#include "game/ads/ad_services.h"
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
        game::LevelManager* manager = game::LevelManager::Instance();
        if (id < 0) {
            manager->ToggleEndless();
        } else {
            manager->SetCurrLevel(id);
        }
        manager->RetryLevel();
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded(scene); }));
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

}  // namespace
