// The game-over screen as it ships: the result, the run's score, stars and earnings, a retry
// paid in coins or by an ad, and the next level; the stars a level earned, kept in their save.
#include "game/gameplay/game_over_display.h"

#include <gtest/gtest.h>

#include "game/core/save_manager.h"
#include "game/foundations/currency_flight.h"
#include "game/gameplay/level_progress_manager.h"
#include "tests/unit/gameplay/end_screen_world.h"

using platform::ShowResult;
using testing_support::EndScreenWorld;

namespace {

// Finishes numbered levels in the shipped GameOver scene and checks the result, the retries, the
// way to the next level and the rewards. A test starts a level, changes coins or score while it
// runs, and then ends it, either through EndLevel or by scoring enough to win. The screen takes
// the place of the level's scene, so finding that scene loaded again is how a retry is recognised.
// Coins given before the end count as the run's earnings, and an ad's outcome has to be scripted
// before the tap that shows it.
constexpr const char* kScreen = "GameOver";

// Whether Next Level is offered depends on the level's place in the table, not on the result:
// level 0 has it even after a loss, while level 6, the last of seven, lacks it after a win.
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
        EXPECT_EQ(w.Shown(kScreen, "Canvas/Summary/WinDisplay"), c.won);
        EXPECT_EQ(w.Shown(kScreen, "Canvas/Summary/LoseDisplay"), !c.won);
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
    // The balance is checked before the tap, so that the 150 below can be put down to the retry
    // alone.
    ASSERT_EQ(w.Coins(), 250);
    w.world.RunFor(0.5);  // the banner holds the retry back at first
    w.Tap(kScreen, "Canvas/Panel/RetryButton");
    EXPECT_EQ(w.Coins(), 150);
    EXPECT_FALSE(w.Loaded(kScreen));
    EXPECT_TRUE(w.Loaded("L1"));
    EXPECT_EQ(w.Scenes().CurrScene(), "L1");
    // The 100 coins paid for the retry must not count against the new attempt, or this would read
    // -100.
    EXPECT_EQ(w.Currency().GetAccumulated(game::CurrencyType::coins), 0)
        << "the earnings count from the retry";
}

TEST(GameOverDisplayTest, ARetryWithoutEnoughCoinsSaysSoAndChargesNothing) {
    EndScreenWorld w;
    w.StartLevel(0);
    // Leaves 50 coins, half of what the retry costs.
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
        // Scripted before the tap, as the outcome belongs to the next video shown. For a failed ad
        // it also announces the error that will be logged.
        w.NextAdsEnd(result);
        w.Tap(kScreen, "Canvas/Panel/RetryAdButton");
        w.WatchAd();
        // The level's scene is gone while the screen is up, so L0 is loaded here only if the retry
        // brought it back.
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
    // Called directly because the hidden button is no way in: the method has to refuse by itself
    // while ads are off.
    w.GetEngine().FindObjectOfType<game::GameOverDisplay>()->RetryWithAd();
    w.WatchAd();
    EXPECT_TRUE(w.Ads().ShowRequests().empty());
    EXPECT_TRUE(w.Loaded(kScreen));
    game::AdManager::Instance()->disableAds = false;
    // Two steps are enough for the button to return, so the open screen keeps following the
    // setting and does not read it just once when it comes up.
    w.world.Step(2);
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/Panel/RetryAdButton"));
}

TEST(GameOverDisplayTest, AnotherScreensFinishedVideoDoesNotRetry) {
    EndScreenWorld w;
    w.StartLevel(0);
    w.EndLevel(false);
    // Uses the same placement as the retry's own ad, so the screen cannot go by the placement's
    // name alone.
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
    // The whole list is compared, so a second request, or one for another placement, would fail as
    // well.
    EXPECT_EQ(w.Ads().ShowRequests(), std::vector<std::string>{"interstatial"});
    EXPECT_EQ(w.Levels().currLevel, 1);
    // No WatchAd comes before this: the next level is loaded within the few steps that Tap runs.
    EXPECT_TRUE(w.Loaded("L1"));
    EXPECT_TRUE(w.Loaded("RatingPopup")) << "the first rating popup of a run is allowed";
}

// The stars shown on the screen, in slot order.
int StarsShown(EndScreenWorld& w) {
    // Shown needs the star and its parents active, so a hidden summary would count as no stars. A
    // bool adds 0 or 1 to the sum.
    int shown = 0;
    for (const char* slot : {"Slot1", "Slot2", "Slot3"})
        shown += w.Shown(kScreen, std::string("Canvas/Summary/Stars/") + slot + "/Star");
    return shown;
}

TEST(GameOverDisplayTest, AWinShowsScoreAgainstGoalItsStarsAndItsEarningsCountingUp) {
    EndScreenWorld w;
    w.StartLevel(0);  // goal 5, stars at 5, 8 and 12, a win bonus of 30
    w.Currency().UpdateCurrency(game::CurrencyType::coins, 12);  // what the pickups paid
    w.Scores().AddScore(9);                                      // wins the level
    // Reaching the goal of 5 resolves the level by itself, so the test just waits for the screen
    // and does not call EndLevel, which would resolve the game a second time.
    w.StepUntilLoaded(kScreen);
    EXPECT_EQ(w.Text(kScreen, "Canvas/Result"), "You Won");
    EXPECT_EQ(w.Text(kScreen, "Canvas/Summary/Score"), "Score 9 / Goal 5");
    // A score of 9 reaches 5 and 8 but not 12.
    EXPECT_EQ(StarsShown(w), 2);
    EXPECT_EQ(w.Text(kScreen, "Canvas/Cheer"), "Level cleared!");
    EXPECT_EQ(w.Coins(), 250 + 12 + 30) << "the win bonus is paid once, with the win";
    EXPECT_EQ(w.Text(kScreen, "Canvas/Summary/Earned/Coins"), "+0") << "it counts up";
    auto* flight = w.Object(kScreen, "Canvas").GetComponent<game::CurrencyFlight>();
    w.world.RunFor(0.6);
    // Read partway through the count. The checks ask for neither end value instead of an exact
    // one, so the pace can change a little without breaking them.
    const std::string midway = w.Text(kScreen, "Canvas/Summary/Earned/Coins");
    EXPECT_NE(midway, "+0");
    EXPECT_NE(midway, "+42");
    EXPECT_GT(flight->InFlight(), 0) << "coins fly to the currency bar";
    w.world.RunFor(1.5);
    // The earnings are 12 from the pickups and the win bonus of 30.
    EXPECT_EQ(w.Text(kScreen, "Canvas/Summary/Earned/Coins"), "+42");
    EXPECT_EQ(w.Text(kScreen, "Canvas/Summary/Earned/Gems"), "+0");
    EXPECT_EQ(flight->InFlight(), 0) << "and are gone once landed";
    // The balance was already 292 when the screen came up. The count and the flying coins are
    // display and must not add to it.
    EXPECT_EQ(w.Coins(), 292) << "the screen pays nothing more";
}

// Half of the goal of 5 is 2.5, so a score of 3 is close and 2 is not.
TEST(GameOverDisplayTest, ALossSaysSoCloseOnlyFromHalfTheGoal) {
    struct Case {
        int score;
        const char* line;
    };
    for (const Case c :
         {Case{3, "So close! Try again?"}, Case{2, "Catch the yellow, dodge the red!"},
          Case{0, "Catch the yellow, dodge the red!"}}) {
        EndScreenWorld w;
        w.StartLevel(0);
        w.Scores().AddScore(c.score);
        w.EndLevel(false);
        EXPECT_EQ(w.Text(kScreen, "Canvas/Cheer"), c.line) << c.score << " of 5";
        EXPECT_EQ(w.Text(kScreen, "Canvas/Summary/Score"),
                  "Score " + std::to_string(c.score) + " / Goal 5");
        EXPECT_EQ(StarsShown(w), 0);
        EXPECT_EQ(w.Coins(), 250) << "no bonus for a loss";
    }
}

TEST(GameOverDisplayTest, ALevelKeepsItsBestStarsInTheirOwnSave) {
    EndScreenWorld w;
    // Every round starts the level again, so its score counts from zero. A winning score ends the
    // level by itself, and EndLevel is needed just for a loss.
    auto playLevel0 = [&](int score, bool won) {
        w.StartLevel(0);
        w.Scores().AddScore(score);
        if (!won) w.EndLevel(false);
        w.StepUntilLoaded(kScreen);
    };
    auto saved = [] {
        auto stars = game::SaveManager::LoadFile<game::LevelStarsSave>("levelStars", true);
        // Gives -1 when there is no save or it lists no level, which keeps that apart from a level
        // saved with 0 stars. Entry 0 belongs to level 0.
        return stars && !stars->bestStars.empty() ? stars->bestStars[0] : -1;
    };
    EXPECT_FALSE(game::SaveManager::HasFile("levelStars")) << "no save before a win";
    playLevel0(9, true);
    EXPECT_EQ(saved(), 2);
    playLevel0(5, true);  // one star: the best stays
    EXPECT_EQ(saved(), 2);
    EXPECT_EQ(StarsShown(w), 1) << "the screen shows this run's stars";
    // 12 reaches the third threshold exactly, so the saved best rises from 2 to 3.
    playLevel0(12, true);
    EXPECT_EQ(saved(), 3);
    // The manager's own answer has to agree with the file, and level 1, never played, must not
    // have picked up level 0's stars.
    EXPECT_EQ(game::LevelProgressManager::Instance()->BestStars(0), 3);
    EXPECT_EQ(game::LevelProgressManager::Instance()->BestStars(1), 0);
}

}  // namespace
