/*
 * Walks LevelManager through a database of two levels and checks the names, counter and rating
 * requirements it gives out. The fixture builds the level asset and a Boot scene from JSON, loads
 * it, and takes the manager from its singleton, so each test starts with the counter at -1. From
 * there NextLevelName moves the counter, unless endless mode is on.
 */
#include "game/gameplay/level_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

struct LevelManagerTest : ::testing::Test {
    TestWorld world;
    game::LevelManager* levels = nullptr;
    void SetUp() override {
        world.AddAsset("levels", R"({ "type": "LevelDatabase", "data": [
            { "id": "0", "m_sceneName": "Level1", "m_rating": { "m_scoreReqs": [1, 2, 3] } },
            { "id": "1", "m_sceneName": "Level2" } ] })");
        world.AddScene("Boot", R"({ "objects": [ { "name": "Managers", "components": [
            { "type": "LevelManager", "levelList": "levels", "ratingReq": { "m_scoreReqs": [10] } } ] } ] })");
        world.LoadScene("Boot");
        levels = game::LevelManager::Instance();
        ASSERT_NE(levels, nullptr);
    }
};

TEST_F(LevelManagerTest, NextLevelNameAdvancesUpToTheLastLevel) {
    EXPECT_EQ(levels->currLevel, -1);
    EXPECT_FALSE(levels->ReachedMaxLevel());
    EXPECT_EQ(levels->NextLevelName(), "Level1");
    // These come from the entry the call above moved to, not from the manager's own ratingReq of
    // 10.
    EXPECT_EQ(levels->CurrRatingReq().ScoreReqs(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(levels->NextLevelName(), "Level2");
    EXPECT_TRUE(levels->ReachedMaxLevel());
    EXPECT_EQ(levels->NextLevelName(), "Level2") << "the last level is played again";
    EXPECT_EQ(levels->currLevel, 1);
}

TEST_F(LevelManagerTest, EndlessModeAlwaysNamesTheEndlessScene) {
    levels->ToggleEndless();
    EXPECT_EQ(levels->NextLevelName(), "GameScene");
    EXPECT_EQ(levels->CurrLevelName(), "GameScene");
    EXPECT_EQ(levels->currLevel, -1) << "endless mode does not move the level counter";
    // Endless mode uses the manager's own ratingReq instead.
    EXPECT_EQ(levels->CurrRatingReq().ScoreReqs(), std::vector<int>{10});
}

}  // namespace
