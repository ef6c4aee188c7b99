/*
 * Follows a press or drag until it moves the player, and checks which look the player wears.
 * HoldMove is tested alone, its steps called by hand with chosen time slices. PlayerController and
 * TapMove run in a loaded level: a test sets pointer or axis input on the engine, steps the world
 * so that it is read, and then checks the target or the position. The last tests compare the model
 * in the level with the skin that ItemManager keeps as equipped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/hold_move.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/tap_move.h"
#include "tests/unit/gameplay/gameplay_world.h"

using gameplay_test::GameplayWorld;
using gameplay_test::PlayerObject;

namespace {

constexpr float kStep = 0.02f;

// The rates of 2 and 4 and the cap of 3 are the numbers that the expected speeds below are worked
// out from.
struct HoldMoveTest : ::testing::Test {
    GameplayWorld game;
    game::HoldMove* hold = nullptr;
    void SetUp() override {
        game.Load("Level", R"({ "name": "Mover", "components": [
            { "type": "HoldMove", "accelerationRate": 2, "deccelerationRate": 4, "maxSpeedX": 3 } ] })");
        hold = game.Engine().FindObjectOfType<game::HoldMove>();
        ASSERT_NE(hold, nullptr);
        hold->SetEnabled(false);  // steps are run by hand
    }
};

TEST_F(HoldMoveTest, AcceleratesTowardsTheTargetUpToTheCapAndBrakesToExactlyZero) {
    hold->OnTapUpdate({10, 0, 0});  // direction.x = 10: +20 units/s each second
    hold->Step(0.1f);
    EXPECT_FLOAT_EQ(hold->speedX, 2.0f);
    // 2 + 2 x 10 x 0.1 would be 4, so the cap cuts it to 3.
    hold->Step(0.1f);
    EXPECT_FLOAT_EQ(hold->speedX, 3.0f) << "capped at maxSpeedX";
    // Releasing keeps the last direction, whose 10 still scales the braking below.
    hold->OnRelease();
    hold->Step(0.05f);  // brakes by 4 x 10 x 0.05 = 2
    EXPECT_FLOAT_EQ(hold->speedX, 1.0f);
    // Another 2 would take the speed from 1 to -1; it ends at 0 instead.
    hold->Step(0.05f);
    EXPECT_FLOAT_EQ(hold->speedX, 0.0f) << "braking stops at 0, never reverses";
    hold->Step(0.05f);
    EXPECT_FLOAT_EQ(hold->speedX, 0.0f);

    hold->OnTapUpdate({-10, 0, 0});
    // 50 steps make one second, enough to reach -20 without the cap.
    for (int i = 0; i < 50; ++i) hold->Step(kStep);
    EXPECT_FLOAT_EQ(hold->speedX, -3.0f) << "the cap holds in both directions";
}

TEST_F(HoldMoveTest, BrakesWithinStopSensitivityAndAcceleratesAgainFartherAway) {
    hold->OnTapUpdate({0.9f, 0, 0});  // inside the default 1.0: reached at once
    // Set by hand so that there is a speed to brake: 0.5 - 0.36 = 0.14.
    hold->speedX = 0.5f;
    hold->Step(0.1f);
    EXPECT_TRUE(hold->reachedPos);
    EXPECT_FLOAT_EQ(hold->speedX, 0.5f - 4 * 0.9f * 0.1f) << "brakes although still held";
    hold->OnTapUpdate({1.0f, 0, 0});  // exactly 1.0 away is not reached
    // At exactly 1.0 the mover speeds up again, by 2 x 1 x 0.1, from 0.14 to 0.34. The limit
    // itself therefore counts as outside.
    hold->Step(0.1f);
    EXPECT_FALSE(hold->reachedPos);
    EXPECT_GT(hold->speedX, 0.5f - 4 * 0.9f * 0.1f);
}

struct ControllerTest : ::testing::Test {
    GameplayWorld game;
    game::PlayerController* player = nullptr;
    game::TapMove* tap = nullptr;
    // The fields are passed on to the player object. The pointers belong to the level loaded here,
    // so Load has to come first in a test.
    void Load(const std::string& fields) {
        game.Load("Level", PlayerObject(fields));
        game.World().Step();
        player = game.Engine().FindObjectOfType<game::PlayerController>();
        tap = game.Engine().FindObjectOfType<game::TapMove>();
        ASSERT_TRUE(player && tap);
    }
    // Lets the tests name world positions for the pointer. It goes through the main camera, so a
    // level must be loaded.
    glm::vec2 ScreenOf(glm::vec3 world) {
        const glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

TEST_F(ControllerTest, HoldModeIgnoresPressesUntilTheGameManagerActivatesThePlayer) {
    Load(R"("inputMode": "Hold")");
    engine::Input& input = game.Engine().GetInput();
    // The pointer is not released in this test, so it is still down when the player becomes
    // active.
    input.PointerPress(ScreenOf({1, 1, 0}));
    game.World().Step(3);
    EXPECT_FALSE(player->selected);
    EXPECT_TRUE(tap->released);
    game.Gm().TogglePlayerActive(true);
    game.World().Step();
    EXPECT_TRUE(player->selected) << "the held pointer starts the press once active";
}

TEST_F(ControllerTest, TapMoveKeepsTheOffsetOfThePressAndNeverOvershoots) {
    Load(R"("inputMode": "Tap", "lockPosition": [0, -2, 0])");
    engine::Input& input = game.Engine().GetInput();
    input.PointerPress(ScreenOf({1, -1, 0}));  // the finger 1 right and 1 above the player
    game.World().Step();
    // The offset is player minus finger: (0, -2) - (1, -1) = (-1, -1). Added to the finger at (2,
    // 0) it gives the target (1, -1).
    EXPECT_NEAR(tap->offsetPos.x, -1.0f, 1e-3f);
    EXPECT_NEAR(tap->offsetPos.y, -1.0f, 1e-3f);
    player->Move();  // a drag to (2, 0): the player heads for (1, -1)
    input.PointerMove(ScreenOf({2, 0, 0}));
    game.World().Step();
    player->Move();
    EXPECT_NEAR(tap->finalPos.x, 1.0f, 1e-3f);
    EXPECT_NEAR(tap->finalPos.y, -1.0f, 1e-3f);
    // Long enough to arrive and stay there, so running past the target would show in the position.
    game.World().RunFor(2.0);
    const glm::vec3 at = player->GetTransform().Position();
    EXPECT_NEAR(at.x, 1.0f, 1e-3f);
    EXPECT_NEAR(at.y, -1.0f, 1e-3f);

    input.PointerRelease(ScreenOf({2, 0, 0}));
    game.World().Step();
    EXPECT_TRUE(tap->released);
    // Cleared on release, so the next press measures its own offset.
    EXPECT_EQ(tap->offsetPos, glm::vec3(0.0f));
}

TEST_F(ControllerTest, TargetsLieInsideTheViewAndHonourTheAxisLocks) {
    Load(R"("inputMode": "Tap", "lockY": true, "lockPosition": [0, -3, 0])");
    engine::Input& input = game.Engine().GetInput();
    input.PointerPress({5000, 100000});  // far outside the screen
    game.World().Step();
    const glm::vec3 target = player->GetTargetPos();
    // The locked axis takes its value from lockPosition, whatever the pointer's height.
    EXPECT_FLOAT_EQ(target.y, -3.0f);
    const glm::vec3 viewport = engine::Camera::Main()->WorldToViewportPoint(target);
    // 1.0 is the right edge of the view: x is held there although the pointer is far beyond it.
    EXPECT_NEAR(viewport.x, 1.0f, 1e-4f);
}

TEST_F(ControllerTest, TheHorizontalAxisDrivesMovesOnlyBeyondHalf) {
    Load(R"("inputMode": "Tap")");
    engine::Input& input = game.Engine().GetInput();
    input.PointerPress(ScreenOf({0, 0, 0}));
    game.World().Step();
    input.PointerMove(ScreenOf({2, 0, 0}));
    // The pointer is already at x = 2, so a final position of 0 shows that the axis held the move
    // back, in both directions.
    for (float axis : {0.5f, -0.5f}) {
        input.SetAxisOverride("Horizontal", axis);
        game.World().Step();
        EXPECT_EQ(tap->finalPos, glm::vec3(0.0f)) << "an axis of exactly " << axis << " is ignored";
    }
    input.SetAxisOverride("Horizontal", 0.6f);
    game.World().Step();
    // The axis only starts the move. The target is where the pointer is, not scaled by 0.6.
    EXPECT_NEAR(tap->finalPos.x, 2.0f, 1e-3f);
}

TEST(PlayerControllerTest, AMissingCommandOrHealthIsLoggedAndThePlayerIgnoresInputAndDamage) {
    GameplayWorld game;
    // Announced before the load, since the errors can be logged as soon as the player comes up.
    game.World().ExpectError("No interface IInputCommand found!");
    game.World().ExpectError("No interface IDamageable found!");
    game.Load(
        "Level",
        R"({ "name": "Player", "components": [ { "type": "PlayerController", "inputMode": "Tap" } ] })");
    game.World().Step();
    auto* player = game.Engine().FindObjectOfType<game::PlayerController>();
    game.Engine().GetInput().PointerPress({10, 10});
    game.World().Step();
    // There is no health component to pass the damage to, so the call has to come back without
    // one.
    player->TakeDamage(1);
    EXPECT_FALSE(player->selected);
}

TEST(PlayerModelTest, AnEmptySkinKeepsTheSceneModelAndKeepsACopyOfItAsDefault) {
    GameplayWorld game;
    auto* items = game::ItemManager::Instance();
    // An asset with an ID but no prefab, equipped before the level loads so that the player comes
    // up with it.
    items->SetNewPlayerAsset(game::PlayerAssetData("empty", {}, true));
    game.World().ExpectError("No valid death prefab found!");  // "empty" brings no death effect
    game.Load("Level1", PlayerObject());
    game.World().Step();
    engine::SceneObject* sceneModel =
        game.Engine().Scenes().GetSceneByName("Level1")->Find("Player/Model/Sprite");
    auto* model = game.Engine().FindObjectOfType<game::PlayerModelController>();
    EXPECT_EQ(model->AssetInUse().Get(), sceneModel) << "the scene's own model stays in use";

    const game::PlayerAssetData* current = items->CurrPlayerAsset();
    ASSERT_NE(current, nullptr);
    // The equipped skin is now "default", made from the scene's own model, and the save names it
    // too.
    EXPECT_EQ(current->ID(), "default");
    EXPECT_TRUE(current->Is2D());
    EXPECT_NE(items->SavedInventoryJson().find(R"("savedEquipped":"default")"), std::string::npos);
    // The copy must exist without showing: two sprites named "player" would mean that both are
    // drawn.
    const engine::DrawList shown = engine::BuildDrawList(game.Engine());
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const engine::DrawItem& item) { return item.sprite == "player"; }),
              1)
        << "the copy is not drawn";
    // The copy is kept aside: changing the scene's model afterwards does not reach it.
    sceneModel->GetComponent<engine::SpriteRenderer>()->sprite = {"coinIcon"};
    // A fresh object made from the kept copy still has the old sprite, although the scene's model
    // now shows another.
    engine::SceneObject* copy = game.Engine().Instantiate(current->PrefabReference());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->sprite.name, "player");
}

// A look changed inside a level (a switcher's variant, the reset after a death) is the level's
// only: the skin the player equipped stays equipped, in memory and in the save.
TEST(PlayerModelTest, ALookChangedInTheLevelLeavesTheEquippedSkin) {
    // Each row changes the look in its own way: by picking a variant, or by taking all 3 health
    // and running past the reset.
    const std::pair<const char*, void (*)(GameplayWorld&)> rows[] = {
        {"a switcher's variant",
         [](GameplayWorld& g) {
             g.Engine().FindObjectOfType<game::PlayerModelController>()->ChangeVariant("default");
             g.World().Step();
         }},
        {"the reset after a death", [](GameplayWorld& g) {
             g.Engine().FindObjectOfType<game::HealthController>()->TakeDamage(3);
             g.World().RunFor(1.5);
         }}};
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        // The inventory holds both skins, so "ember" can be equipped before the level loads.
        GameplayWorld game(
            R"([ { "id": "default", "quantity": 1 }, { "id": "ember", "quantity": 1 } ])");
        auto* items = game::ItemManager::Instance();
        items->SetNewPlayerAsset("ember");
        game.Levels().ToggleEndless();  // a death keeps the level loaded
        game.Load("GameScene", PlayerObject());
        game.World().Step();
        auto* model = game.Engine().FindObjectOfType<game::PlayerModelController>();
        // rfind with position 0 tests for a prefix. "EmberLook" does not pass the later check for
        // "Look", because that has to match at the very start.
        ASSERT_EQ(model->AssetInUse()->Name().rfind("EmberLook", 0), 0u) << "the level wears it";
        change(game);
        EXPECT_EQ(model->AssetInUse()->Name().rfind("Look", 0), 0u) << "the level's new look";
        EXPECT_EQ(items->CurrPlayerAsset()->ID(), "ember");
        EXPECT_NE(items->SavedInventoryJson().find(R"("savedEquipped":"ember")"), std::string::npos)
            << items->SavedInventoryJson();
    }
}

}  // namespace
