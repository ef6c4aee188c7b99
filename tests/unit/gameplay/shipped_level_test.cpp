// The shipped levels as a player meets them, read from what is drawn. Steering through the
// pointer as a finger drives it: the player follows the finger's x within about a tenth of a
// second, turns back with it at once, and the arrow keys steer it too. A pickup's "+N" reads at
// phone size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/draw_list.h"
#include "engine/core/scene_object.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/gameplay/collect_objective_controller.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/player_controller.h"
#include "tests/support/shipped_game.h"

namespace {

constexpr float kFrame = testing_support::TestWorld::kFrameTime;

struct ShippedLevelTest : ::testing::Test {
    testing_support::ShippedGame game;
    engine::Engine& engine = game.world.GetEngine();

    void SetUp() override {
        // Until the menu's first server reads are in and its spinner is gone: a slow answer
        // would leave the spinner over the level, and a press on it is no steering.
        ASSERT_TRUE(game.StepUntil([&] {
            const auto* scenes = game::SceneController::Instance();
            const auto* gm = game::GameManager::Instance();
            return scenes && scenes->CurrScene() == "MainMenu" && game.SceneLoaded("MainMenu") &&
                   gm && gm->RetrievedServerData() && !scenes->IsSceneOpen("LoadingSpinnerScene") &&
                   !game.SceneLoaded("LoadingSpinnerScene");
        }));
        game::LevelManager* levels = game::LevelManager::Instance();
        levels->SetCurrLevel(0);
        levels->RetryLevel();
        ASSERT_TRUE(game.StepUntil([&] { return !game.SceneLoaded("MainMenu"); }));
        game.world.RunFor(2.5);  // the instructions hide and play starts
        const auto* player = engine.FindObjectOfType<game::PlayerController>();
        ASSERT_TRUE(player && player->playerActive);
    }
    /// The screen x of the player's drawn model (the skin worn replaces the scene's own).
    float DrawnX() {
        for (const engine::DrawItem& item : engine::BuildDrawList(engine)) {
            if (item.kind == engine::DrawItem::Kind::Sprite && item.object &&
                item.object->Path().starts_with("Player/Model/"))
                return item.Center().x;
        }
        ADD_FAILURE() << "the player is not drawn";
        return NAN;
    }
    /// Frames until the drawn player is within `tolerance` px of `x`, stepping one at a time.
    std::optional<int> FramesToReach(float x, float tolerance, int limit = 60) {
        for (int frame = 1; frame <= limit; ++frame) {
            game.world.Step();
            if (std::abs(DrawnX() - x) <= tolerance) return frame;
        }
        return std::nullopt;
    }
    glm::vec2 AbovePlayer(float screenX) { return {screenX, 500.0f}; }
};

TEST_F(ShippedLevelTest, ThePlayerReachesTheFingerInATenthOfASecondAndTurnsBackAtOnce) {
    engine::Input& input = engine.GetInput();
    const float start = DrawnX();
    input.PointerPress(AbovePlayer(start));
    game.world.Step(10);
    // A drag of 130 canvas px: 65 px in the 540-px-wide window.
    const float right = start + 130;
    input.PointerMove(AbovePlayer(right));
    const auto reached = FramesToReach(right, 13);  // 90 % of the way
    ASSERT_TRUE(reached) << "the player never reached the finger";
    EXPECT_LE(*reached * kFrame, 0.11f) << *reached << " frames";
    const auto settled = FramesToReach(right, 1);
    ASSERT_TRUE(settled);
    for (int i = 0; i < 20; ++i) {
        game.world.Step();
        EXPECT_NEAR(DrawnX(), right, 1.0f) << "critically damped: no overshoot, no drift";
    }

    // A finger half way there turns back: the player turns with it, not after a stop.
    input.PointerMove(AbovePlayer(start));
    game.world.Step(3);
    const float halfWay = DrawnX();
    ASSERT_LT(halfWay, right - 20);
    input.PointerMove(AbovePlayer(right));
    float previous = halfWay;
    int framesBeforeTurning = 0;
    for (int i = 0; i < 4; ++i) {
        game.world.Step();
        const float x = DrawnX();
        if (x > previous + 0.5f) break;
        ++framesBeforeTurning;
        previous = x;
    }
    EXPECT_LE(framesBeforeTurning, 2) << "dead time on a reversal";
}

TEST_F(ShippedLevelTest, TheArrowKeysSteerWithoutAFinger) {
    engine::Input& input = engine.GetInput();
    const float start = DrawnX();
    input.KeyPress(engine::Key::Right);
    game.world.RunFor(0.5);
    input.KeyRelease(engine::Key::Right);
    game.world.RunFor(0.5);
    const float right = DrawnX();
    EXPECT_GT(right, start + 200) << "half a second of the right arrow";
    game.world.RunFor(0.5);
    EXPECT_NEAR(DrawnX(), right, 2.0f) << "it stops soon after the key is let go";
    input.KeyPress(engine::Key::A);
    game.world.RunFor(0.5);
    input.KeyRelease(engine::Key::A);
    EXPECT_LT(DrawnX(), right - 200);
}

TEST_F(ShippedLevelTest, AFrozenPlayerIgnoresTheFingerAndStartsAgainFromWhereItStands) {
    engine::Input& input = engine.GetInput();
    const float start = DrawnX();
    input.PointerPress(AbovePlayer(start));
    game.world.Step(5);
    game::GameManager::Instance()->TogglePlayerActive(false);
    input.PointerMove(AbovePlayer(start + 300));
    game.world.RunFor(0.5);
    EXPECT_NEAR(DrawnX(), start, 1.0f) << "frozen, as between a death and a continue";
    game::GameManager::Instance()->TogglePlayerActive(true);
    game.world.RunFor(0.3);
    EXPECT_NEAR(DrawnX(), start + 300, 2.0f) << "the held finger takes it again";
}

TEST_F(ShippedLevelTest, APickupsPopupIsOutlinedAndNoSmallerThanTheHudsSmallestText) {
    // A good orb dropped onto the player, where the spawner puts what it makes: caught at once.
    auto* player = engine.FindObjectOfType<game::PlayerController>();
    engine::SceneObject* spawner = engine.Scenes().GetSceneByName("Level0")->Find("Spawner");
    ASSERT_NE(spawner, nullptr);
    engine::SceneObject* orb = engine.Instantiate(engine.Content().GetPrefab("GoodOrbMeadow"),
                                                  spawner, player->GetTransform().Position());
    ASSERT_NE(orb, nullptr);
    orb->GetComponent<game::CollectObjectiveController>()->SetIsPositive(true);  // as spawned
    game.world.Step(3);
    const engine::DrawList list = engine::BuildDrawList(engine);
    const engine::DrawItem* popup = nullptr;
    float hudSmallest = 1e9f;
    for (const engine::DrawItem& item : list) {
        if (item.kind != engine::DrawItem::Kind::Text || !item.object) continue;
        if (item.text == "+1") popup = &item;
        if (item.object->Path().starts_with("Canvas/TopBar/"))
            hudSmallest = std::min(hudSmallest, item.fontPixels);
    }
    ASSERT_NE(popup, nullptr) << "the catch shows its +1";
    ASSERT_LT(hudSmallest, 1e9f) << "the HUD's texts are drawn";
    EXPECT_GE(popup->fontPixels * popup->Scale().y, hudSmallest);
    EXPECT_GT(popup->outlinePixels, 0.0f);
}

}  // namespace
