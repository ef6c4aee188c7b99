// Objectives moving and touching the player, and the spawner's batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "game/economy/currency_manager.h"
#include "game/gameplay/collect_objective_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/visual_objective_controller.h"
#include "tests/unit/gameplay/gameplay_world.h"

using gameplay_test::GameplayWorld;
using gameplay_test::PlayerObject;

namespace {

// Builds the JSON of one objective with a trigger collider and a child sprite found by the path
// "name/Sprite". The caller's fields go in after a comma, so they must not be empty or end in a
// comma themselves. Every objective carries a score of 2 and 5 coins, the amounts the tests expect
// when one pays out.
std::string Objective(const std::string& name, const std::string& type, const std::string& fields,
                      float x, float y, float lifeSpan = 0) {
    return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0], "components": [ { "type": ")" + type + R"(", "sprite": ")" +
           name + R"(/Sprite", "lifeSpan": )" + std::to_string(lifeSpan) +
           R"(, "scoreVal": 2, "currencyVal": 5, )" + fields +
           R"( }, { "type": "CircleCollider", "isTrigger": true, "radius": 0.3 } ],
         "children": [ { "name": "Sprite", "components": [ { "type": "SpriteRenderer", "sprite": "player" } ] } ] })";
}

// Puts objectives and a player into one level. The score requirement of 100 is far above what
// these tests earn, so a payout of 2 does not win the level halfway through a test. The player
// starts with 3 health and 100 coins, which the expected values below build on.
struct ObjectiveTest : ::testing::Test {
    GameplayWorld game;
    // The objectives are appended after a comma, so at least one is needed; several are joined by
    // the caller with commas.
    void Load(const std::string& objectives) {
        game.Load(
            "Level1",
            R"({ "name": "Level", "components": [ { "type": "ScoreManager", "scoreReq": 100 } ] }, )" +
                PlayerObject() + ", " + objectives);
        game.World().Step();
    }
    int Coins() {
        return game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins);
    }
    float Health() { return game.Engine().FindObjectOfType<game::HealthController>()->CurrVal(); }
    float Score() { return game::ScoreManager::Instance()->Score(); }
    // Find returns a pointer, and null turns into false, so this tells whether the object is still
    // in the scene.
    bool Exists(const char* name) {
        return game.Engine().Scenes().GetSceneByName("Level1")->Find(name);
    }
};

TEST_F(ObjectiveTest, GoodOnesPayScoreAndCoinsAndBadOnesHurtOnContact) {
    // Both lie on the player's starting point or within 0.2 of it, so they touch without anything
    // being moved.
    Load(Objective("Good", "CollectObjectiveController", R"("isPositive": true)", 0, 0) + ", " +
         Objective("Bad", "CollectObjectiveController", R"("damage": 2)", 0, 0.2f));
    game.World().Step(3);
    EXPECT_FLOAT_EQ(Score(), 2);
    // 100 coins at the start plus 5; the health below is 3 - 2 = 1.
    EXPECT_EQ(Coins(), 105);
    EXPECT_FLOAT_EQ(Health(), 1);
    EXPECT_FALSE(Exists("Good"));
    EXPECT_FALSE(Exists("Bad"));
}

// A death stands: in the second before the loss is reported the hidden player still meets
// things, and a good one that would reach the score requirement must not win the level.
TEST_F(ObjectiveTest, TheDeadPlayerTouchesNothingSoTheDeathStands) {
    game.Results();
    // Loaded directly rather than through Load, because the requirement has to be 2: exactly what
    // the good objective pays, so a single payout to the dead player would win. The damage of 3
    // takes all the health at once, and the good one waits at (-2, 3), out of reach until the
    // player is moved there.
    game.Load(
        "Level1",
        R"({ "name": "Level", "components": [ { "type": "ScoreManager", "scoreReq": 2 } ] }, )" +
            PlayerObject() + ", " +
            Objective("Bad", "CollectObjectiveController", R"("damage": 3)", 0, 0) + ", " +
            Objective("Good", "CollectObjectiveController", R"("isPositive": true)", -2, 3));
    game.World().Step(3);
    // The rest proves something only if the player is already dead, so the test stops here
    // otherwise.
    ASSERT_TRUE(game.Engine().FindObjectOfType<game::HealthController>()->IsDead());
    game.Engine().Scenes().GetSceneByName("Level1")->Find("Player")->GetTransform().SetPosition(
        {-2, 3, 0});
    game.World().Step(3);
    EXPECT_FLOAT_EQ(Score(), 0) << "nothing paid the dead player";
    EXPECT_EQ(Coins(), 100);
    // Runs past the one second between the death and the report of the loss.
    game.World().RunFor(1.2);
    // Exactly one result, a loss. A win before or after it would make the list differ.
    EXPECT_EQ(game.Results(), std::vector<bool>{false});
}

// Two contacts of one objective in one frame (two colliders, or a touch and a re-touch) act once.
TEST_F(ObjectiveTest, OneObjectivePaysOrHurtsOnceWhateverTheContacts) {
    // Both are placed away from the player, so the calls below are the only contacts they get.
    Load(Objective("Good", "CollectObjectiveController", R"("isPositive": true)", 5, 5) + ", " +
         Objective("Bad", "CollectObjectiveController", R"("damage": 1)", 5, 6));
    auto* scene = game.Engine().Scenes().GetSceneByName("Level1");
    auto& player = *scene->Find("Player")->GetComponent<engine::Collider>();
    for (const char* name : {"Good", "Bad"}) {
        auto* objective = scene->Find(name)->GetComponent<game::ObjectiveController>();
        // No step runs between the two calls, so the second contact arrives in the same frame as
        // the first. Counted twice, the results would be 4 points, 110 coins and 1 health instead
        // of 2, 105 and 2.
        objective->OnTriggerEnter(player);
        objective->OnTriggerEnter(player);
    }
    game.World().Step();
    EXPECT_FLOAT_EQ(Score(), 2);
    EXPECT_EQ(Coins(), 105);
    EXPECT_FLOAT_EQ(Health(), 2);
}

// A grow objective smaller than the player makes it grow; a bigger one leaves it as it is.
TEST_F(ObjectiveTest, AGrowObjectiveSmallerThanThePlayerMakesItGrow) {
    Load(Objective("Small", "GrowObjectiveController",
                   R"("scale": [0.5, 0.5, 0.5], "growRate": [0.25, 0.25, 0])", 5, 5) +
         ", " +
         Objective("Big", "GrowObjectiveController",
                   R"("scale": [2, 2, 2], "growRate": [0.25, 0.25, 0])", 5, 7));
    // Both messages are logged as errors during a normal run of this test, so they are announced
    // beforehand.
    game.World().ExpectError("Grew");
    game.World().ExpectError("Player smaller");
    auto* scene = game.Engine().Scenes().GetSceneByName("Level1");
    engine::SceneObject* player = scene->Find("Player");
    // The objective already knows before any contact whether it is good: the player's scale of 1
    // lies between 0.5 and 2.
    EXPECT_TRUE(scene->Find("Small")->GetComponent<game::ObjectiveController>()->IsPositive());
    EXPECT_FALSE(scene->Find("Big")->GetComponent<game::ObjectiveController>()->IsPositive());
    player->GetTransform().SetPosition({5, 5, 0});
    game.World().Step(3);
    // 1 + 0.25 on x and y; the z rate of 0 leaves the depth scale at 1.
    EXPECT_EQ(player->GetTransform().LocalScale(), glm::vec3(1.25f, 1.25f, 1.0f));
    player->GetTransform().SetPosition({5, 7, 0});
    game.World().Step(3);
    // At 1.25 the player is still smaller than 2, so its scale stays. The big one is used up by
    // the contact all the same, as the last check shows.
    EXPECT_EQ(player->GetTransform().LocalScale(), glm::vec3(1.25f, 1.25f, 1.0f)) << "too big";
    EXPECT_FALSE(Exists("Small"));
    EXPECT_FALSE(Exists("Big"));
}

// An objective ends on its own after its lifespan; a good one that got away ends the row.
TEST_F(ObjectiveTest, AnObjectiveEndsAfterItsLifespanAndAMissedGoodOneEndsTheRow) {
    Load(Objective("Good", "CollectObjectiveController", R"("isPositive": true)", 5, 5) + ", " +
         Objective("Brief", "CollectObjectiveController", R"("isPositive": true)", 5, 9, 0.5f));
    // Declared before the connection, so it is destroyed after it: the handler writes to this
    // vector by reference and must not outlive it.
    std::vector<int> streaks;
    engine::ScopedConnection onStreak =
        game::ScoreManager::Instance()->UpdatedStreak.Sink().Connect(
            [&](int n) { streaks.push_back(n); });
    // Gives the row something to lose, so that the final 0 stands for a reset.
    game::ScoreManager::Instance()->AddToStreak();
    // The lifespan is 0.5 seconds: after 0.4 the object is still there, after 0.6 in total it has
    // gone.
    game.World().RunFor(0.4);
    EXPECT_TRUE(Exists("Brief"));
    game.World().RunFor(0.2);
    EXPECT_FALSE(Exists("Brief"));
    EXPECT_TRUE(Exists("Good")) << "a lifespan of 0 never ends";
    // Calling back() on an empty vector is undefined, so the test stops here if no update came.
    ASSERT_FALSE(streaks.empty());
    EXPECT_EQ(streaks.back(), 0) << "the row ended";
}

TEST_F(ObjectiveTest, FallsAtItsSpeedScaledByTheSpawnLevel) {
    Load(Objective("Falling", "CollectObjectiveController",
                   R"("direction": [0, -1, 0], "speed": [0, 4, 0], "speedScale": [0, 1, 0])", 3,
                   3));
    auto* o = game.Engine().FindObjectOfType<game::CollectObjectiveController>();
    o->LevelUp(3);
    // The base speed of 4 plus 3 levels times the scale of 1 gives 7, and the direction of -1
    // turns it downwards.
    EXPECT_FLOAT_EQ(o->GetSpeed("y"), -7.0f);
    game.World().ExpectError("Not valid input w! Returning 0");
    // An unknown axis name logs the error announced above and gives 0.
    EXPECT_FLOAT_EQ(o->GetSpeed("w"), 0.0f);
    const float before = o->GetTransform().Position().y;
    game.World().RunFor(0.5);
    // 7 units a second for half a second is 3.5 units. The tolerance of 0.15 is about the distance
    // covered in 0.02 seconds.
    EXPECT_NEAR(o->GetTransform().Position().y, before - 3.5f, 0.15f);
}

TEST_F(ObjectiveTest, AVisualObjectivePaysOnTheMatchingVariantAndHurtsOtherwise) {
    // The order along y matters: the switcher at 2 has to turn the player to "ember" first, so
    // that the next one matches and the "frost" one does not. They stand 1 unit apart, so the
    // player meets them one by one.
    Load(Objective("Switch", "VisualObjectiveController",
                   R"("isSwitcher": true, "variantType": "ember")", -2, 2) +
         ", " +
         Objective("Match", "VisualObjectiveController", R"("variantType": "ember")", -2, 3) +
         ", " + Objective("Miss", "VisualObjectiveController", R"("variantType": "frost")", -2, 4));
    auto* model = game.Engine().FindObjectOfType<game::PlayerModelController>();
    auto* player = game.Engine().Scenes().GetSceneByName("Level1")->Find("Player");
    // Moved onto each in turn, as a steering player would.
    for (float y : {2.0f, 3.0f, 4.0f}) {
        player->GetTransform().SetPosition({-2, y, 0});
        game.World().Step(3);
    }
    EXPECT_EQ(model->Variant(), "ember");
    // Only 2 points in total, so the switcher itself pays nothing.
    EXPECT_FLOAT_EQ(Score(), 2) << "the matching one paid";
    EXPECT_FLOAT_EQ(Health(), 2) << "the other one hurt";
}

TEST_F(ObjectiveTest, ASlalomTurnsAtItsRangeAndAtTheScreenEdge) {
    // The first swings 1 unit to either side of its start at x = 0. The second starts at x = 50,
    // far beyond the edge of the screen, where the edge and not the range decides its turns.
    Load(
        Objective(
            "Slalom", "CollectObjectiveController",
            R"("moveType": "Slalom", "slalomRange": 1, "direction": [1, 0, 0], "speed": [2, 0, 0])",
            0, 3) +
        ", " +
        Objective("Outside", "CollectObjectiveController",
                  R"("moveType": "Slalom", "direction": [1, 0, 0], "speed": [1, 0, 0])", 50, 3));
    auto* scene = game.Engine().Scenes().GetSceneByName("Level1");
    auto* slalom = scene->Find("Slalom")->GetComponent<game::ObjectiveController>();
    auto* outside = scene->Find("Outside")->GetComponent<game::ObjectiveController>();
    float low = 0, high = 0;
    float previousDirection = outside->direction.x;
    int flips = 0;
    // The run has to be long enough for both ends of the swing: from -1 to 1 and back is 4 units,
    // or 2 seconds at speed 2. The flips are counted in the first 10 steps only.
    for (int i = 0; i < 200; ++i) {
        game.World().Step();
        low = std::min(low, slalom->GetTransform().Position().x);
        high = std::max(high, slalom->GetTransform().Position().x);
        if (i < 10) {
            flips += outside->direction.x != previousDirection;
            previousDirection = outside->direction.x;
        }
    }
    EXPECT_NEAR(high, 1.0f, 0.1f);
    EXPECT_NEAR(low, -1.0f, 0.1f);
    // Ten steps could give up to ten flips; the bound leaves some slack.
    EXPECT_GE(flips, 5) << "off screen it flips on every step";
}

// Loads a level with one spawner and an inactive banner for its bonus display. The spawned prefab
// has a lifespan of 0, so its objects do not end on their own and the counts change only through
// the spawner.
struct SpawnerTest : ::testing::Test {
    GameplayWorld game;
    game::Spawner* spawner = nullptr;
    // The extra fields follow the list directly, so they have to begin with a comma.
    void Load(const std::string& list, const std::string& fields = "") {
        game.World().AddPrefab(
            "Thing",
            R"({ "name": "Thing", "components": [ { "type": "CollectObjectiveController", "lifeSpan": 0 } ] })");
        game.Load("Level1",
                  R"({ "name": "Spawner", "components": [ { "type": "Spawner", "spawnList": )" +
                      list + fields + R"( } ] }, { "name": "Banner", "active": false })");
        game.World().Step();
        spawner = game.Engine().FindObjectOfType<game::Spawner>();
        ASSERT_NE(spawner, nullptr);
    }
};

TEST_F(SpawnerTest, WeightsOneAndThreeAreDrawnAQuarterAndThreeQuartersOfTheTime) {
    // The same two weights in both orders: the share must not depend on how the list is written.
    for (
        const char* list :
        {R"([ { "weight": 1, "isPositive": true, "prefab": "Thing" }, { "weight": 3, "prefab": "Thing" } ])",
         R"([ { "weight": 3, "prefab": "Thing" }, { "weight": 1, "isPositive": true, "prefab": "Thing" } ])"}) {
        GameplayWorld fresh;
        fresh.World().AddPrefab(
            "Thing",
            R"({ "name": "Thing", "components": [ { "type": "CollectObjectiveController" } ] })");
        fresh.Load(
            "Level1",
            std::string(
                R"({ "name": "Spawner", "components": [ { "type": "Spawner", "spawnList": )") +
                list + " } ] }");
        auto* s = fresh.Engine().FindObjectOfType<game::Spawner>();
        s->StartSpawn();  // sorts by weight
        // A fixed seed makes the draws the same on every run.
        engine::Random::Global().Seed(7);
        int light = 0;
        constexpr int kDraws = 8000;
        // The positive entry is the one of weight 1, so adding the flag counts the light draws.
        for (int i = 0; i < kDraws; ++i) light += s->RandomizeSpawn()->isPositive;
        // 1 / (1 + 3) = 0.25. Over 8000 draws the standard error is about 0.005, so 0.02 is some
        // four times that.
        EXPECT_NEAR(light / double(kDraws), 0.25, 0.02) << list;
    }
}

TEST_F(SpawnerTest, BatchesGrowWithTheSpawnLevelThenTheBonusPhaseAndBackToOne) {
    Load(
        R"([ { "weight": 1, "prefab": "Thing" }, { "batch": 3, "weight": 1, "prefab": "Thing" }, { "batch": -1, "weight": 1, "prefab": "Thing" } ])",
        R"(, "bonusDisplay": "Banner", "minSpawnCount": 2, "maxSpawnCount": 3, "maxSpawnLevel": 4)");
    auto* banner = game.Engine().Scenes().GetSceneByName("Level1")->Find("Banner");
    // Expected state after each call. Levels 1 to 3 stay at the maximum count of 3; the fourth
    // call would reach maxSpawnLevel and gives the bonus level -1 instead. After it the level is 0
    // with a count of 1, then 1 with a count of 2, and the banner is still up for both.
    const struct {
        int level, count;
        bool bonus;
    } steps[] = {{1, 3, false}, {2, 3, false}, {3, 3, false},
                 {-1, 3, true}, {0, 1, true},  {1, 2, true}};
    for (const auto& step : steps) {
        spawner->UpscaleProgression(1);
        EXPECT_EQ(spawner->currLevel, step.level);
        EXPECT_EQ(spawner->currSpawnCount, step.count) << "at level " << step.level;
        EXPECT_EQ(banner->ActiveSelf(), step.bonus) << "at level " << step.level;
        if (step.level == -1) {
            engine::Random::Global().Seed(3);
            // The entries of batch 3 and of the default batch have the same weight as the bonus
            // one, so 50 draws would almost surely show them if they were still allowed.
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(spawner->RandomizeSpawn()->batch, -1) << "only bonus entries";
        }
    }
}

TEST_F(SpawnerTest, TheFirstObjectComesAfterTheCooldownAndARestartKeepsOneLoop) {
    Load(R"([ { "weight": 1, "prefab": "Thing" } ])", R"(, "maxSpawnCount": 1)");
    spawner->StartSpawn();
    // The cooldown is one second: nothing after 0.99, one object after 1.24.
    game.World().RunFor(0.99);
    EXPECT_EQ(spawner->SpawnedCount(), 0);
    game.World().RunFor(0.25);
    EXPECT_EQ(spawner->SpawnedCount(), 1);
    for (int i = 0; i < 5; ++i) spawner->StartSpawn();  // a scene changer restarting it
    game.World().RunFor(10.0);
    // Six loops side by side would bring about 60 objects in these ten seconds.
    EXPECT_LE(spawner->SpawnedCount(), 1 + 10) << "one loop: about one object a second";
    spawner->ToggleSpawn(false, false);
    const int kept = spawner->SpawnedCount();
    game.World().Step(2);
    EXPECT_EQ(spawner->SpawnedCount(), kept) << "stopping without removing leaves them in play";
    // With the second argument left out, stopping also removes what was spawned; the steps after
    // it let the removal take effect.
    spawner->ToggleSpawn(false);
    game.World().Step(2);
    EXPECT_EQ(spawner->SpawnedCount(), 0);
}

// Objects that end (here by their lifespan) leave the list of the spawner that made them, also
// when another spawner is the registered one: the lists stay as long as what is in play.
TEST(SpawnerListTest, EachSpawnersListStaysFlatOverALongRun) {
    GameplayWorld game;
    game.World().AddPrefab("Brief", R"({ "name": "Brief", "components": [
        { "type": "CollectObjectiveController", "lifeSpan": 0.3 } ] })");
    // Holds the end of an object, closing brace included, so each spawner below only adds its own
    // name in front.
    const std::string spawner =
        R"("components": [ { "type": "Spawner", "spawnList": [ { "weight": 1, "prefab": "Brief" } ], "maxSpawnCount": 1 } ] })";
    game.Load("Level1", R"({ "name": "First", )" + spawner + R"(, { "name": "Second", )" + spawner);
    game.World().Step();
    const auto spawners = game.Engine().FindObjectsOfType<game::Spawner>();
    // The loops below index both the spawners and the array of two, so the count must be exact.
    ASSERT_EQ(spawners.size(), 2u);
    for (game::Spawner* s : spawners) s->StartSpawn();
    // Tracks the longest list seen per spawner, sampled every half second over 120 rounds, which
    // is 60 seconds of play.
    size_t most[2] = {0, 0};
    for (int second = 0; second < 120; ++second) {
        game.World().RunFor(0.5);
        for (size_t i = 0; i < 2; ++i)
            most[i] = std::max(most[i], spawners[i]->spawnedObjects.size());
    }
    for (size_t i = 0; i < 2; ++i) {
        // Without this lower bound the test would also pass if nothing had ever spawned.
        EXPECT_GE(most[i], 1u) << "it spawned";
        // Objects live 0.3 seconds and come about once a second, so one or two at a time is the
        // most to expect. A list that kept ended objects would grow to about 60.
        EXPECT_LE(most[i], 2u) << spawners[i]->GetObject().Name();
    }
}

}  // namespace
