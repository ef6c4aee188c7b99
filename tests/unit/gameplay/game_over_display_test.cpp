// The game-over screen as it ships: the result, a retry paid in coins or by an ad, and the
// next level.
#include "game/gameplay/game_over_display.h"

#include <gtest/gtest.h>

#include "tests/unit/gameplay/end_screen_world.h"

using platform::ShowResult;
using testing_support::EndScreenWorld;

namespace {

constexpr const char* kScreen = "GameOver";

TEST(GameOverDisplayTest, ShowsTheResultAndHidesNextLevelOnTheLastLevel) {
    struct Case {
        int level;
        bool won;
        const char* result;
        bool nextShown;
    };
    for (const Case c : {Case{0, true, "You Won", true}, Case{0, false, "You Lost", true},
                         Case{6, true, "You Won", false}}) {
        EndScreenWorld w;
        w.StartLevel(c.level);
        w.EndLevel(c.won);
        ASSERT_TRUE(w.Loaded(kScreen));
        EXPECT_EQ(w.Text(kScreen, "Canvas/Result"), c.result);
        EXPECT_EQ(w.Shown(kScreen, "Canvas/WinDisplay"), c.won);
        EXPECT_EQ(w.Shown(kScreen, "Canvas/LoseDisplay"), !c.won);
        EXPECT_EQ(w.Shown(kScreen, "Canvas/Panel/NextLevelButton"), c.nextShown) << c.level;
        EXPECT_EQ(w.Text(kScreen, "Canvas/Panel/NextLevelButton/Label"), "Next Level");
        EXPECT_EQ(w.Text(kScreen, "Canvas/Panel/RetryButton/Cost"), "100");
        EXPECT_EQ(w.Object(kScreen, "Canvas/Panel/RetryButton/CostIcon")
                      .GetComponent<engine::Image>()
                      ->sprite.name,
                  "coinIcon");
    }
}

TEST(GameOverDisplayTest, ARetryWithCoinsPaysAndRestartsTheLevel) {
    EndScreenWorld w;
    w.StartLevel(1);
    w.EndLevel(false);
    ASSERT_EQ(w.Coins(), 250);
    w.world.RunFor(0.5);  // the banner holds the retry back at first
    w.Tap(kScreen, "Canvas/Panel/RetryButton");
    EXPECT_EQ(w.Coins(), 150);
    EXPECT_FALSE(w.Loaded(kScreen));
    EXPECT_TRUE(w.Loaded("L1"));
    EXPECT_EQ(w.Scenes().CurrScene(), "L1");
    EXPECT_EQ(w.Currency().GetAccumulated(game::CurrencyType::coins), 0)
        << "the earnings count from the retry";
}

TEST(GameOverDisplayTest, ARetryWithoutEnoughCoinsSaysSoAndChargesNothing) {
    EndScreenWorld w;
    w.StartLevel(0);
    w.Currency().UpdateCurrency(game::CurrencyType::coins, -200);
    w.EndLevel(false);
    w.world.RunFor(0.5);  // the banner holds the retry back at first
    w.Tap(kScreen, "Canvas/Panel/RetryButton");
    EXPECT_EQ(w.Text(kScreen, "Canvas/Panel/RetryButton/Label"), "Not enough coins!");
    EXPECT_EQ(w.Coins(), 50);
    EXPECT_TRUE(w.Loaded(kScreen));
}

TEST(GameOverDisplayTest, ARetryByAdHappensOnlyWhenItsOwnAdFinishes) {
    for (const ShowResult result :
         {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        EndScreenWorld w;
        w.StartLevel(0);
        w.EndLevel(false);
        w.NextAdsEnd(result);
        w.Tap(kScreen, "Canvas/Panel/RetryAdButton");
        w.WatchAd();
        EXPECT_EQ(w.Loaded("L0"), result == ShowResult::Finished) << static_cast<int>(result);
        EXPECT_EQ(w.Loaded(kScreen), result != ShowResult::Finished);
    }
}

// With ads turned off ("No Ads") no video can play: the free retry is not offered, and comes
// back once ads are on again.
TEST(GameOverDisplayTest, WithAdsOffTheFreeRetryIsHiddenAndPlaysNoVideo) {
    EndScreenWorld w;
    w.StartLevel(0);
    w.EndLevel(false);
    game::AdManager::Instance()->disableAds = true;
    w.world.RunFor(0.6);  // past the banner's hold
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/Panel/RetryAdButton"));
    w.GetEngine().FindObjectOfType<game::GameOverDisplay>()->RetryWithAd();
    w.WatchAd();
    EXPECT_TRUE(w.Ads().ShowRequests().empty());
    EXPECT_TRUE(w.Loaded(kScreen));
    game::AdManager::Instance()->disableAds = false;
    w.world.Step(2);
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/Panel/RetryAdButton"));
}

TEST(GameOverDisplayTest, AnotherScreensFinishedVideoDoesNotRetry) {
    EndScreenWorld w;
    w.StartLevel(0);
    w.EndLevel(false);
    game::AdManager::Instance()->ShowAd("rewardedVideo", true);  // somebody else's video
    w.WatchAd();
    EXPECT_TRUE(w.Loaded(kScreen));
    EXPECT_FALSE(w.Loaded("L0"));
}

TEST(GameOverDisplayTest, NextLevelShowsAnInterstitialThenLoadsTheNextLevel) {
    EndScreenWorld w;
    w.StartLevel(0);
    w.EndLevel(true);
    w.Tap(kScreen, "Canvas/Panel/NextLevelButton");
    EXPECT_EQ(w.Ads().ShowRequests(), std::vector<std::string>{"interstatial"});
    EXPECT_EQ(w.Levels().currLevel, 1);
    EXPECT_TRUE(w.Loaded("L1"));
    EXPECT_TRUE(w.Loaded("RatingPopup")) << "the first rating popup of a run is allowed";
}

}  // namespace
