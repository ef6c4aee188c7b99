// The game scene's start, its instructions, the in-level items and the level's displays.
#include <gtest/gtest.h>

#include "engine/core/draw_list.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/game_scene_changer.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/instructions_controller.h"
#include "game/gameplay/item_controller.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/resource_display.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"
#include "tests/unit/gameplay/gameplay_world.h"

using gameplay_test::GameplayWorld;
using gameplay_test::PlayerObject;

namespace {

// The controller comes first in scene order: it posts the text from its Start, before the
// panel's own Start has run.
std::string GameScene(const char* hideType = "Time") {
    // Gives a comma-separated list of objects rather than a whole scene, with hideType spliced in
    // between two raw strings. ItemButton is anchored at the middle of the canvas, where the tests
    // press {540, 960}, so moving either means moving both. The panel and the doubler start
    // inactive: the first must be opened by the posted text, the second by a test.
    return R"({ "name": "Level", "components": [ { "type": "GameSceneController", "instructions": "Catch!" },
                   { "type": "ScoreManager" } ] },
        { "name": "Spawner", "components": [ { "type": "Spawner" } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Doubler", "active": false },
          { "name": "ItemButton", "rect": { "anchor": [0.5, 0.5], "size": [200, 200] }, "components": [
              { "type": "Image" }, { "type": "Button" }, { "type": "PlayerButtonBlocker" } ] },
          { "name": "Instructions", "components": [ { "type": "InstructionsController", "hideType": ")" +
           std::string(hideType) + R"(",
              "display": "Canvas/Instructions/Panel", "instructionText": "Canvas/Instructions/Panel/Text",
              "doubler": "Canvas/Doubler" } ],
            "children": [ { "name": "Panel", "active": false, "children": [
              { "name": "Text", "components": [ { "type": "Text" } ] } ] } ] } ] }, )" +
           PlayerObject(R"("inputMode": "Hold")");
}

// Holds a game that is not yet in a level. A test calls Load itself, which lets it choose how the
// panel hides or change the load type first. The accessors look their component up on every call
// and dereference the result, so they may be used only once the level is loaded.
struct GameSceneTest : ::testing::Test {
    GameplayWorld game;
    int starts = 0;
    engine::ScopedConnection onStart;
    void Load(const char* hideType = "Time") {
        // Connected before the level loads, so a start raised too early, while loading, would be
        // counted too.
        onStart = game.Levels().OnGameStart.Sink().Connect([this] { ++starts; });
        game.Load("Level1", GameScene(hideType));
    }
    game::PlayerController& Player() {
        return *game.Engine().FindObjectOfType<game::PlayerController>();
    }
    game::Spawner& Spawner() { return *game.Engine().FindObjectOfType<game::Spawner>(); }
    std::vector<std::string> Texts() {
        // Reads the texts from a draw list built at this moment, so it tells what is on screen now
        // rather than what the labels hold.
        return engine::VisibleTexts(engine::BuildDrawList(game.Engine()));
    }
};

TEST_F(GameSceneTest, TheInstructionsShowAndPlayStartsTwoSecondsLater) {
    Load();
    // One step lets the components start, which is when the text is posted and the panel's own
    // Start runs.
    game.World().Step();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Catch!"}) << "the text posted at start is shown";
    EXPECT_FALSE(Player().playerActive);
    // The two waits bracket the two seconds: after about 1.9 nothing may have begun, and by about
    // 2.1 the start, the player and the spawner must all be on.
    game.World().RunFor(1.9);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(Spawner().willSpawn);
    game.World().RunFor(0.2);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Player().playerActive);
    EXPECT_TRUE(Spawner().willSpawn);
    EXPECT_TRUE(Texts().empty()) << "the panel is gone";
}

TEST_F(GameSceneTest, TapsStartPlayOnceAndNotWhileTheDoublerIsOpen) {
    Load("Tap");
    auto* instructions = game.Engine().FindObjectOfType<game::InstructionsController>();
    auto* doubler = game.Engine().Scenes().GetSceneByName("Level1")->Find("Canvas/Doubler");
    // Longer than the two seconds after which a timed panel would have started play.
    game.World().RunFor(3.0);
    EXPECT_EQ(starts, 0) << "a tap panel waits";
    // With the doubler open, a tap must be dropped and not kept for later: starts is still 0 after
    // the steps.
    doubler->SetActive(true);
    instructions->TapHide(0);
    game.World().Step(3);
    EXPECT_EQ(starts, 0);
    doubler->SetActive(false);
    instructions->TapHide(0.1f);
    // This second tap comes before any step has run, while the first is still being handled, and
    // must not start play again.
    instructions->TapHide(0.1f);
    game.World().RunFor(0.5);
    EXPECT_EQ(starts, 1);
}

TEST_F(GameSceneTest, BootedStraightIntoALevelThePlayerWaitsForTheStartOverlay) {
    game.Gm().ToggleLoadType();  // on: the scene leaves it off
    Load();
    // Past the two seconds of the instructions. Play and the spawner start as usual, and only the
    // player is held back until the displays are toggled on.
    game.World().RunFor(2.2);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(Spawner().willSpawn);
    EXPECT_FALSE(Player().playerActive);
    game::GameSceneController::Instance()->ToggleDisplays(true);
    EXPECT_TRUE(Player().playerActive);
}

// A button over the play area freezes the player while held; its release frees only a player
// it froze: not one the instructions, a death or the start overlay still hold.
TEST_F(GameSceneTest, ReleasingAButtonFreesOnlyThePlayerItFroze) {
    Load();
    engine::Input& input = game.Engine().GetInput();
    // One full press and release, with two steps after each so that the blocker sees the button go
    // down and come up. The coordinates are the middle of ItemButton.
    auto tapButton = [&](bool expectFrozenWhileHeld) {
        input.PointerPress({540, 960});
        game.World().Step(2);
        if (expectFrozenWhileHeld) {
            EXPECT_FALSE(Player().playerActive) << "held: frozen";
        }
        input.PointerRelease({540, 960});
        game.World().Step(2);
    };
    // Only half a second in, so the instructions have about 1.5 seconds left and the player was
    // inactive before the press.
    game.World().RunFor(0.5);
    tapButton(true);
    EXPECT_FALSE(Player().playerActive) << "the instructions still hold the player";
    // Brings the time past two seconds, so play has started and the next press freezes a player
    // who was really active.
    game.World().RunFor(2.0);
    ASSERT_TRUE(Player().playerActive);
    tapButton(true);
    EXPECT_TRUE(Player().playerActive) << "the player it froze steers again";

    // Pressed by hand and not through tapButton, because the death has to fall between the press
    // and the release. The button did freeze this player, yet its release may not bring back a
    // dead one.
    input.PointerPress({540, 960});
    game.World().Step(2);
    game.Engine().FindObjectOfType<game::HealthController>()->TakeDamage(3);  // dies while held
    input.PointerRelease({540, 960});
    game.World().Step(2);
    EXPECT_FALSE(Player().playerActive) << "a death stands";
    // Now the player is already dead when the press begins, so the release finds nothing of its
    // own to undo.
    tapButton(true);
    EXPECT_FALSE(Player().playerActive);
}

TEST_F(GameSceneTest, BootedStraightIntoALevelAButtonDoesNotFreeThePlayerBehindTheOverlay) {
    game.Gm().ToggleLoadType();  // on: the scene leaves it off
    Load();
    game.World().RunFor(2.2);
    // The instructions are over by now, so the start overlay alone holds the player, and a full
    // press and release must leave that hold in place.
    game.Engine().GetInput().PointerPress({540, 960});
    game.World().Step(2);
    game.Engine().GetInput().PointerRelease({540, 960});
    game.World().Step(2);
    EXPECT_FALSE(Player().playerActive);
}

// The scene changer cycles the variants once play has started: each switch turns the variant's
// own spawner on and the others' off and dresses the player in the variant's look (for the
// level only); while the player is hidden (dead) the cycle waits.
TEST(GameSceneChangerTest, EachPeriodSwitchesTheVariantItsSpawnerAndThePlayersLook) {
    GameplayWorld game;
    game.World().AddPrefab("Thing", R"({ "name": "Thing", "components": [
        { "type": "CollectObjectiveController", "lifeSpan": 0 } ] })");
    // Both variants get an identical spawner, so willSpawn is what tells them apart.
    const std::string spawner =
        R"("components": [ { "type": "Spawner", "spawnList": [ { "weight": 1, "prefab": "Thing" } ] } ] })";
    // Only the night variant names a player look. The period is 2 seconds, which the waits below
    // are measured against.
    game.Load("Level1", R"({ "name": "Day", )" + spawner + R"(, { "name": "Night", )" + spawner +
                            R"(, { "name": "Changer", "components": [ { "type": "GameSceneChanger",
                "sceneDuration": 2, "sceneVariants": [
                  { "id": "day", "spawner": "Day" },
                  { "id": "night", "spawner": "Night", "playerId": "ember" } ] } ] }, )" +
                            PlayerObject());
    game.World().Step();
    auto* scene = game.Engine().Scenes().GetSceneByName("Level1");
    auto* changer = scene->Find("Changer")->GetComponent<game::GameSceneChanger>();
    // Looks the spawner up by its object's name, as the scene has two and a search by type could
    // return either.
    auto willSpawn = [&](const char* name) {
        return scene->Find(name)->GetComponent<game::Spawner>()->willSpawn;
    };
    auto* model = game.Engine().FindObjectOfType<game::PlayerModelController>();
    // Longer than one period, so a cycle that did not wait for the start of play would already
    // have moved on to night.
    game.World().RunFor(3);
    EXPECT_EQ(changer->CurrSceneVariant(), "day") << "no cycle before play starts";
    game.Levels().GameDoStart();
    // Just past one period and well short of a second, so exactly one switch is expected.
    game.World().RunFor(2.1);
    EXPECT_EQ(changer->CurrSceneVariant(), "night");
    EXPECT_TRUE(willSpawn("Night"));
    EXPECT_FALSE(willSpawn("Day"));
    // rfind from position 0 is a starts-with test: the name has to begin with EmberLook, and
    // whatever follows it is ignored.
    EXPECT_EQ(model->AssetInUse()->Name().rfind("EmberLook", 0), 0u);
    // The look is worn without being equipped: the inventory's own choice must still be the
    // default one.
    EXPECT_EQ(game::ItemManager::Instance()->CurrPlayerAsset()->ID(), "default") << "equipped";
    game.Gm().TogglePlayerModel(false);
    // Again more than a full period. A cycle that kept running would have come round to day.
    game.World().RunFor(3);
    EXPECT_EQ(changer->CurrSceneVariant(), "night") << "the cycle waits while the player is hidden";
    game.Gm().TogglePlayerModel(true);
    // Enough for the switch whether the period goes on from where it stopped or begins anew, and
    // too short for a second switch in either case.
    game.World().RunFor(2.1);
    EXPECT_EQ(changer->CurrSceneVariant(), "day");
    EXPECT_TRUE(willSpawn("Day"));
    EXPECT_FALSE(willSpawn("Night"));
}

TEST(ItemTest, TheBarListsUsableItemsAndEachUseIsSavedAtOnce) {
    // Covers a usable item in stock, one with none left, and a look that is no usable item. The
    // one with quantity 0 still gets its place in the bar.
    GameplayWorld game(R"([ { "id": "default", "quantity": 1 }, { "id": "boost", "quantity": 2 },
                            { "id": "skin", "quantity": 1 }, { "id": "charm", "quantity": 0 } ])");
    game.Load("Level1", R"({ "name": "Level", "components": [ { "type": "ScoreManager" } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "InventoryController" } ] })");
    game.World().Step();
    auto controllers = game.Engine().FindObjectsOfType<game::ItemController>();
    ASSERT_EQ(controllers.size(), 2u) << "boost and charm, not the skin";
    // The order in which the controllers are found is not relied on: the item's id decides which
    // is boost, and the other one must be charm.
    game::ItemController* boost =
        controllers[0]->itemData->ID() == "boost" ? controllers[0] : controllers[1];
    game::ItemController* charm = boost == controllers[0] ? controllers[1] : controllers[0];
    auto* score = game::ScoreManager::Instance();
    auto countShown = [](game::ItemController* c) { return c->quantityText->text; };
    EXPECT_EQ(countShown(boost), "2");
    boost->UseItem();
    EXPECT_FLOAT_EQ(score->scoreMult, 2);
    boost->UseItem();
    EXPECT_EQ(countShown(boost), "0");
    // Both uses here have nothing to spend: boost went from 2 to 0 above and charm began at 0. The
    // quantity has to stop at 0 and not go negative.
    boost->UseItem();
    charm->UseItem();
    EXPECT_EQ(boost->itemData->Quantity(), 0) << "nothing is left to use";
    // The check reads the file and not the manager's memory, so writes still waiting have to be
    // finished first.
    game::SaveManager::FlushWrites();
    const auto saved = game::SaveManager::LoadFile<game::SaveInventory>("playerInventory", false);
    ASSERT_TRUE(saved);
    // Without this flag a save that lacks boost altogether would run through the loop with no
    // check made and pass.
    bool found = false;
    for (const auto& entry : saved->savedInventory) {
        if (entry.ID() == "boost") {
            found = true;
            EXPECT_EQ(entry.Quanitity(), 0) << "saved after each use";
        }
    }
    EXPECT_TRUE(found);
}

TEST(DisplayTest, HealthIconsAndTheScoreLabel) {
    GameplayWorld game;
    game.World().AddPrefab("Heart", R"({ "name": "Heart", "components": [ { "type": "Image" },
        { "type": "ResourceIconController", "icon": ".", "emptyIcon": "offIcon", "filledIcon": "coinIcon" } ] })");
    game.Load("Level1", R"({ "name": "Level", "components": [ { "type": "ScoreManager" } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Score", "components": [ { "type": "Text" }, { "type": "ScoreDisplay", "scoreText": "Canvas/Score" } ] },
          { "name": "Health", "components": [ { "type": "ResourceDisplay", "displayType": "icon", "showEmptyIcon": true,
              "iconPrefab": "Heart", "iconParent": "Canvas/Health" } ] } ] })");
    auto* display = game.Engine().FindObjectOfType<game::ResourceDisplay>();
    display->DisplayResource(2.5f, 5);
    display->DisplayResource(2.5f, 5);  // a refresh replaces the icons
    game.World().Step();
    int filled = 0, empty = 0;
    for (const auto& icon : display->icons) {
        // The sprite tells the two kinds apart: coinIcon is the prefab's filled icon, and anything
        // else is counted as empty.
        const auto* image = icon->GetComponent<engine::Image>();
        (image->sprite.name == "coinIcon" ? filled : empty) += 1;
    }
    // Both parts round up: 2.5 held draws 3 filled icons and the 2.5 missing draw 3 empty ones.
    // Had the second call added to the first, there would be 6 of each.
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(empty, 3);

    auto* score = game::ScoreManager::Instance();
    score->AddScore(3);
    // The multiplier applies to what is added from here on and leaves the 3 already scored alone:
    // 3 + 1 * 0.5 = 3.5.
    score->SetScoreMultiplier(0.5f);
    score->AddScore(1);
    EXPECT_EQ(engine::VisibleTexts(engine::BuildDrawList(game.Engine())),
              std::vector<std::string>{"3"})
        << "the whole part of 3.5";
    // Turns off the label's object, which holds the ScoreDisplay, while the ScoreManager's object
    // stays active. The score must go back to 0 from that alone.
    game.Engine().Scenes().GetSceneByName("Level1")->Find("Canvas/Score")->SetActive(false);
    EXPECT_FLOAT_EQ(score->Score(), 0) << "leaving the level resets the score";
}

}  // namespace
