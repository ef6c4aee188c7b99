// The endless run's continue screen as it ships: the countdown, continuing by coins or by an
// ad, the game-over panel with stars and the best score, and doubling the run's earnings.
#include "game/gameplay/continue_display.h"

#include <gtest/gtest.h>

#include "game/core/save_manager.h"
#include "tests/unit/gameplay/end_screen_world.h"

using platform::ShowResult;
using testing_support::EndScreenWorld;

namespace {

// Plays endless runs to their end through the real Continue scene and checks what the player sees
// and pays. The fixture starts an endless run, Lose adds a score and ends it, and the screen then
// comes up with its countdown going. A test either continues from there, by coins or by an ad, or
// lets Expire carry it on to the game-over panel, whose buttons come after that. Order matters:
// coins or multipliers that should count for the run must be given after it starts and before the
// screen reads them.
constexpr const char* kScreen = "Continue";
// The waits and the expected timer fill are worked out from this, so it has to change together
// with the screen's own countdown.
constexpr float kCountdown = 5;  // authored on the screen

struct ContinueTest : ::testing::Test {
    EndScreenWorld w;
    int continues = 0;
    int respawns = 0;
    // Declared after the world and the counters, so they are destroyed first and no handler
    // outlives what it touches.
    engine::ScopedConnection onContinue, onRespawn;

    void SetUp() override {
        // Connected before the run starts, so a signal raised by the start itself would be counted
        // as well and break the exact counts below.
        onContinue = w.Levels().OnContinue.Sink().Connect([this] { ++continues; });
        onRespawn = game::GameManager::OnPlayerRespawn.Sink().Connect([this] { ++respawns; });
        w.StartLevel(-1);
    }
    // Loses the endless run with this score.
    void Lose(int score) {
        // The score has to be in before the run ends, as the stars, the best score and the panel's
        // texts come from it.
        w.Scores().AddScore(score);
        w.EndLevel(false);
        // A fatal assertion leaves just this helper, not the test that called it; a later look at
        // the missing screen then throws from Object.
        ASSERT_TRUE(w.Loaded(kScreen));
    }
    game::ContinueDisplay& Display() {
        return *w.Object(kScreen, "Canvas").GetComponent<game::ContinueDisplay>();
    }
    // The extra tenth of a second carries the clock past zero even when the steps do not add up to
    // exactly five seconds.
    void Expire() { w.world.RunFor(kCountdown + 0.1); }
};

// The thresholds are the endless ones of the boot scene's LevelManager: 5, 10 and 15. Reaching one
// exactly earns its star, so 5 gives one and 15 gives three, while 7 is still short of 10 and
// stays at one.
TEST(ContinueStarsTest, StarsShowTheThresholdsTheScoreReached) {
    struct Case {
        int score;
        std::vector<bool> stars;
    };
    const Case cases[] = {{4, {false, false, false}},
                          {5, {true, false, false}},
                          {7, {true, false, false}},
                          {15, {true, true, true}}};
    for (const Case& c : cases) {
        EndScreenWorld fresh;
        fresh.StartLevel(-1);
        fresh.Scores().AddScore(c.score);
        fresh.EndLevel(false);
        for (int i = 0; i < 3; ++i) {
            const std::string star =
                "Canvas/GameOverPanel/Stars/Slot" + std::to_string(i + 1) + "/Star";
            // ActiveSelf reads the star's own switch. The countdown has not run out here, and
            // Shown would also ask for active parents.
            EXPECT_EQ(fresh.Object(kScreen, star).ActiveSelf(), c.stars[i])
                << "score " << c.score << ", star " << i + 1;
        }
    }
}

TEST_F(ContinueTest, ANewBestIsSavedAndAnEqualScoreIsJustBest) {
    // The panel is filled in as soon as the run is lost, so its texts can be read before the
    // countdown ends.
    Lose(12);
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Best/Header"), "NEW Best");
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Best/Value"), "12");
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Score"), "12");
    EXPECT_TRUE(w.Object(kScreen, "Canvas/GameOverPanel/Best/NewBest").ActiveSelf());
    EXPECT_EQ(game::SaveManager::LoadFile<float>("highscore", false), 12.0f);

    // Play Again sits on the game-over panel, so the countdown has to run out before it can be
    // tapped.
    Expire();
    w.Tap(kScreen, "Canvas/GameOverPanel/PlayAgainButton");
    ASSERT_FALSE(w.Loaded(kScreen));
    // This also shows that the new run starts from zero: with the first 12 carried over it would
    // end at 24 and be a new best again.
    Lose(12);
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Best/Header"), "Best");
    EXPECT_FALSE(w.Object(kScreen, "Canvas/GameOverPanel/Best/NewBest").ActiveSelf());
}

TEST_F(ContinueTest, TheRunFreezesAndTheCountdownShowsTheTimeLeft) {
    // Starts as true, so a false afterwards can only have come from the signal.
    bool playerActive = true;
    engine::ScopedConnection c =
        w.Gm().SetPlayerActive.Sink().Connect([&](bool on) { playerActive = on; });
    Lose(3);
    EXPECT_FALSE(playerActive);
    EXPECT_EQ(w.Text(kScreen, "Canvas/ContinuePanel/CostButton/Label"), "Continue (100 coins)");
    w.world.RunFor(1.0);
    EXPECT_EQ(w.Text(kScreen, "Canvas/ContinuePanel/Timer/Digits"), "04");
    const float fill = w.Object(kScreen, "Canvas/ContinuePanel/Timer/Fill")
                           .GetComponent<engine::Image>()
                           ->fillAmount;
    // One second of five leaves 4 / 5 = 0.8. The tolerance of 0.01 allows for about 0.05 seconds
    // of extra steps.
    EXPECT_NEAR(fill, (kCountdown - 1.0f) / kCountdown, 0.01f);
}

TEST_F(ContinueTest, ContinuingWithCoinsPaysAndResumesTheRun) {
    Lose(3);
    // Connected after the loss and starting as false, so it misses the freeze and turns true only
    // if the player is given back.
    bool playerActive = false;
    engine::ScopedConnection c =
        w.Gm().SetPlayerActive.Sink().Connect([&](bool on) { playerActive = on; });
    w.Tap(kScreen, "Canvas/ContinuePanel/CostButton");
    // 250 to start with, less the price of 100.
    EXPECT_EQ(w.Coins(), 150);
    EXPECT_FALSE(w.Loaded(kScreen));
    EXPECT_EQ(continues, 1);
    EXPECT_EQ(respawns, 1);
    EXPECT_TRUE(playerActive) << "closing the screen gives the player back";
    EXPECT_EQ(w.Scores().Score(), 3.0f) << "the run keeps its score";
}

TEST_F(ContinueTest, ContinuingWithoutEnoughCoinsSaysSo) {
    // Leaves 50 of the 250 coins, below the price of 100.
    w.Currency().UpdateCurrency(game::CurrencyType::coins, -200);
    Lose(3);
    w.Tap(kScreen, "Canvas/ContinuePanel/CostButton");
    EXPECT_EQ(w.Text(kScreen, "Canvas/ContinuePanel/CostButton/Label"), "Not enough coins!");
    EXPECT_EQ(w.Coins(), 50);
    EXPECT_TRUE(w.Loaded(kScreen));
}

TEST(ContinueAdTest, AFinishedAdContinuesAndASkippedOrFailedOneResumesTheCountdown) {
    for (const ShowResult result :
         {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        EndScreenWorld fresh;
        fresh.StartLevel(-1);
        fresh.EndLevel(false);
        // Some time must be gone before the ad, or a countdown that started over at 5 could not be
        // told from one that resumed at about 3.8.
        fresh.world.RunFor(1.2);
        fresh.NextAdsEnd(result);
        ASSERT_TRUE(fresh.Tap(kScreen, "Canvas/ContinuePanel/AdButton"))
            << fresh.Text(kScreen, "Canvas/ContinuePanel/AdButton/Label");
        auto& display = *fresh.Object(kScreen, "Canvas").GetComponent<game::ContinueDisplay>();
        const float left = display.currTimer;
        EXPECT_NEAR(left, kCountdown - 1.2f, 0.05f);
        // Shorter than the simulated ad's half second, so the video is still playing at the check.
        fresh.world.RunFor(0.3);
        EXPECT_EQ(display.currTimer, left) << "paused while the ad plays";
        fresh.WatchAd();
        // Once the run continues the screen is unloaded and its component with it, so this case
        // must leave before `display` is read again.
        if (result == ShowResult::Finished) {
            EXPECT_FALSE(fresh.Loaded(kScreen));
            continue;
        }
        EXPECT_TRUE(display.isCounting) << static_cast<int>(result);
        EXPECT_LT(display.currTimer, left) << "counting on from where it paused";
        // 1.1 seconds have run since `left` was read. A countdown that ignored the ad would have
        // lost all of them and fallen below this bound.
        EXPECT_GT(display.currTimer, left - 1.0f);
    }
}

TEST_F(ContinueTest, TheCountdownRunsOutIntoTheGameOverPanel) {
    // Raises the multiplier from 1 to 2. The panel must still show x2 after the manager itself has
    // gone back to 1.
    w.Currency().AddMultiplier(1);
    Lose(7);
    Expire();
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/GameOverPanel"));
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/ContinuePanel"));
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/GameOverPanel/Multiplier"));
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Multiplier"), "x2");
    EXPECT_EQ(w.Scores().Score(), 0.0f);
    EXPECT_EQ(w.Currency().CurrencyMultiplier(), 1);
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Score"), "7")
        << "the panel keeps the run's score";

    // A rewarded video finishing now never continues the run.
    game::AdManager::Instance()->ShowAd("rewardedVideo", true);
    w.WatchAd();
    EXPECT_EQ(continues, 0);
    EXPECT_TRUE(w.Loaded(kScreen));
}

TEST_F(ContinueTest, DoublingPaysTheRunsEarningsOnce) {
    w.Currency().UpdateCurrency(game::CurrencyType::coins, 30);
    w.Currency().UpdateCurrency(game::CurrencyType::premium, 2);
    Lose(3);
    Expire();
    w.Tap(kScreen, "Canvas/GameOverPanel/DoubleButton");
    w.WatchAd();
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Doubled/Coins/Amount"), "60");
    EXPECT_EQ(w.Text(kScreen, "Canvas/GameOverPanel/Doubled/Gems/Amount"), "4");
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/GameOverPanel/Doubled/Coins"));
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/GameOverPanel/DoubleButton"));
    // The run's 30 were paid when they were earned, so doubling adds another 30, although the
    // panel shows the doubled total of 60.
    EXPECT_EQ(w.Coins(), 250 + 30 + 30);
    EXPECT_EQ(w.Currency().GetCurrency(game::CurrencyType::premium), 10 + 2 + 2);

    game::AdManager::Instance()->ShowAd("rewardedVideo", true);  // a later video
    w.WatchAd();
    EXPECT_EQ(w.Coins(), 310) << "paid once";
}

TEST_F(ContinueTest, ASkippedDoublingPaysNothingAndLaterVideosDoNotPayEither) {
    w.Currency().UpdateCurrency(game::CurrencyType::coins, 30);
    Lose(3);
    Expire();
    w.NextAdsEnd(ShowResult::Skipped);
    w.Tap(kScreen, "Canvas/GameOverPanel/DoubleButton");
    w.WatchAd();
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/GameOverPanel/DoubleButton")) << "the offer stays";
    // The later video has to finish, or its paying nothing would prove nothing.
    w.NextAdsEnd(ShowResult::Finished);
    game::AdManager::Instance()->ShowAd("rewardedVideo", true);
    w.WatchAd();
    EXPECT_EQ(w.Coins(), 280);
}

// Doubling nothing is no offer: a run that earned nothing, or whose continue cost more than it
// earned, shows no video to double it (and so never charges).
TEST_F(ContinueTest, ARunThatEarnedNothingIsNotOfferedDoubling) {
    Lose(3);
    Expire();
    EXPECT_TRUE(w.Shown(kScreen, "Canvas/GameOverPanel"));
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/GameOverPanel/DoubleButton")) << "0 coins, 0 gems";
}

TEST_F(ContinueTest, WithAdsOffARunThatEarnedIsNotOfferedAVideo) {
    // These coins would bring up the offer, which leaves the ad setting as the reason it is
    // hidden.
    w.Currency().UpdateCurrency(game::CurrencyType::coins, 30);
    Lose(3);
    game::AdManager::Instance()->disableAds = true;
    Expire();
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/GameOverPanel/DoubleButton"));
}

TEST_F(ContinueTest, DoublingAfterAPaidContinueNeverCharges) {
    w.Currency().UpdateCurrency(game::CurrencyType::coins, 30);
    Lose(3);
    w.Tap(kScreen, "Canvas/ContinuePanel/CostButton");  // -100 in the run
    // A continued run is still the same run: its 30 earned and 100 spent both count, which makes
    // -70.
    Lose(1);
    Expire();
    EXPECT_FALSE(w.Shown(kScreen, "Canvas/GameOverPanel/DoubleButton")) << "the run is 70 short";
    EXPECT_EQ(w.Coins(), 180);
}

}  // namespace
