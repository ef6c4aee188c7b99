// How a level ends: the score, the clock and the health report to the game manager, which
// takes the first result of a run.
#include <gtest/gtest.h>

#include "game/core/scene_controller.h"
#include "game/gameplay/clock_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/score_manager.h"
#include "tests/unit/gameplay/gameplay_world.h"

using gameplay_test::GameplayWorld;
using gameplay_test::PlayerObject;

namespace {

// A requirement of 5 is small enough to reach in a few calls, yet cannot be hit exactly in steps
// of 2.
constexpr const char* kScore =
    R"({ "name": "Level", "components": [ { "type": "ScoreManager", "scoreReq": 5 } ] })";

TEST(ScoreTest, TheMultiplierAppliesAndTheRequirementWins) {
    GameplayWorld game;
    game.Load("Level1", kScore);
    auto* score = game::ScoreManager::Instance();
    std::vector<float> shown;
    engine::ScopedConnection onScore =
        score->UpdatedScore.Sink().Connect([&](float s) { shown.push_back(s); });
    score->SetScoreMultiplier(2);
    score->AddScore(1);
    score->AddScore(1);
    // This check also makes the connection to the game manager, so it has to stand before the
    // winning point.
    EXPECT_TRUE(game.Results().empty());
    score->AddScore(1);
    // Each point counts double, and the third takes the score from 4 to 6. Passing 5 without
    // landing on it is enough to win.
    EXPECT_EQ(shown, (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(game.Results(), std::vector<bool>{true});
    game.World().Step(2);
    EXPECT_TRUE(game.World().GetEngine().Scenes().IsLoaded("GameOver"));
}

TEST(ScoreTest, ReachingTheRequirementExactlyWins) {
    GameplayWorld game;
    game.Load("Level1", kScore);
    // Called for its side effect: it starts the recording before any score is added.
    game.Results();
    game::ScoreManager::Instance()->AddScore(4);
    EXPECT_TRUE(game.Results().empty());
    game::ScoreManager::Instance()->AddScore(1);
    EXPECT_EQ(game.Results(), std::vector<bool>{true}) << "5 of 5";
}

TEST(ScoreTest, EndlessModeNeverWins) {
    GameplayWorld game;
    // Endless mode is switched on before the level loads. The loop below then scores 1000 against
    // a requirement of 5.
    game.Levels().ToggleEndless();
    game.Load("GameScene", kScore);
    auto* score = game::ScoreManager::Instance();
    for (int i = 0; i < 100; ++i) score->AddScore(10);
    EXPECT_TRUE(game.Results().empty());
    EXPECT_FALSE(game.Gm().RunResolved());
}

TEST(ScoreTest, OverlappingMultipliersTakeTheNewOneAndTheFirstTimerEndsThem) {
    GameplayWorld game;
    game.Load("Level1", kScore);
    auto* score = game::ScoreManager::Instance();
    // This timer ends at 10 s. The second multiplier, set at 5 s, replaces the 2 instead of
    // multiplying it to 6, but does not move that end: 3 still holds at 9.9 s and is gone at 10.1
    // s, not at 15 s.
    score->SetScoreMultiplier(2, 10);
    game.World().RunFor(5.0);
    score->SetScoreMultiplier(3, 10);
    EXPECT_FLOAT_EQ(score->scoreMult, 3);
    game.World().RunFor(4.9);
    EXPECT_FLOAT_EQ(score->scoreMult, 3);
    game.World().RunFor(0.2);
    EXPECT_FLOAT_EQ(score->scoreMult, 1) << "the first timer resets to 1 at 10 s";
}

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique. The fields are pasted after a comma, so they cannot be empty.
struct ClockCase {
    const char* name;
    const char* fields;
    const char* shownAfterOneSecond;
    double lossAt;  // seconds after the clock starts
};

// The plain TESTs of the same name below do not use this class; the Clocks prefix keeps the
// parameterised suite apart from theirs.
class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, ReportsALossOneSecondAfterItsLimit) {
    const ClockCase& c = GetParam();
    GameplayWorld game;
    game.Load(
        "Level1",
        std::string(
            R"({ "name": "Clock", "children": [ { "name": "Text", "components": [ { "type": "Text" } ] } ],
        "components": [ { "type": "ClockController", "usingAnalogue": false, "clockText": "Clock/Text", )") +
            c.fields + " } ] }");
    auto* text = game.Engine()
                     .Scenes()
                     .GetSceneByName("Level1")
                     ->Find("Clock/Text")
                     ->GetComponent<engine::Text>();
    game.Results();
    game.Gm().ToggleTimerStart(true);
    const double start = game.Engine().GetTime().time;
    game.World().RunFor(1.05);
    EXPECT_EQ(text->text, c.shownAfterOneSecond);
    // The bound of lossAt + 5 makes a clock that never reports fail the checks below instead of
    // looping for ever.
    while (game.Results().empty() && game.Engine().GetTime().time - start < c.lossAt + 5)
        game.World().Step();
    // Each second may run a frame long (the excess is dropped), so "about" is 2 %.
    EXPECT_NEAR(game.Engine().GetTime().time - start, c.lossAt, 0.05 + c.lossAt * 0.02);
    EXPECT_EQ(game.Results(), std::vector<bool>{false}) << "running out of time always loses";
}

// The loss comes one second after the limit: 5 + 1 = 6, 60 + 30 + 1 = 91, 0 + 1 = 1 and 65 + 1 =
// 66. FromZero sets no limit, so its countdown already stands at 00:00.
INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockTest,
    ::testing::Values(
        ClockCase{"Countdown", R"("willCountdown": true, "secsLimit": 5)", "00:04", 6.0},
        ClockCase{"CountUp", R"("secsLimit": 30, "minsLimit": 1)", "00:01", 91.0},
        ClockCase{"FromZero", R"("willCountdown": true)", "00:00", 1.0},
        ClockCase{"CountdownOverAMinute",
                  R"("willCountdown": true, "secsLimit": 5, "minsLimit": 1)", "01:04", 66.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClockTest, CountsUpThroughTheMinute) {
    GameplayWorld game;
    game.Load(
        "Level1",
        R"({ "name": "Clock", "components": [ { "type": "ClockController", "secsLimit": 30, "minsLimit": 1 } ] })");
    auto* clock = game.Engine().FindObjectOfType<game::ClockController>();
    clock->SetTimerStart(true);
    // Single steps stop on the first frame that shows 00:59, so the 1.05 s that follow cover just
    // one more tick. The cap on the steps leaves a stuck clock to the ASSERT. The limit of 90 s is
    // still ahead, so the clock keeps running past the minute.
    for (int i = 0; i < 4000 && clock->ClockString() != "00:59"; ++i) game.World().Step();
    ASSERT_EQ(clock->ClockString(), "00:59");
    game.World().RunFor(1.05);
    EXPECT_EQ(clock->ClockString(), "01:00");
}

TEST(ClockTest, AContinueAfterTheTimeRanOutStartsTheClockAfresh) {
    GameplayWorld game;
    game.Levels().ToggleEndless();
    game.Load(
        "GameScene",
        R"({ "name": "Clock", "components": [ { "type": "ClockController", "willCountdown": true, "secsLimit": 3 } ] })");
    auto* clock = game.Engine().FindObjectOfType<game::ClockController>();
    game.Results();
    game.Gm().ToggleTimerStart(true);
    // A limit of 3 s reports its loss at about 4 s, so 4.2 s is just past it.
    game.World().RunFor(4.2);
    ASSERT_EQ(game.Results(), std::vector<bool>{false});
    game.Levels().ContinueGame();
    game.Gm().ToggleTimerStart(true);
    EXPECT_EQ(clock->ClockString(), "00:03");
    // A fresh clock needs about 4 s to lose again, so 2 s must bring no new result. One still
    // standing at zero would report a second loss in that time.
    game.World().RunFor(2.0);
    EXPECT_EQ(game.Results().size(), 1u) << "the continue is not wasted";
}

TEST(DeathTest, OneDeathRunsTheSequenceOnceAndReportsOneLoss) {
    GameplayWorld game;
    game.Levels().ToggleEndless();  // the level stays loaded: later touches reach the dead player
    // With a maximum of 1, a single hit is the passage to zero.
    game.Load("GameScene", PlayerObject(R"("inputMode": "Tap")", 1));
    game.World().Step();
    auto* health = game.Engine().FindObjectOfType<game::HealthController>();
    auto* model = game.Engine().Scenes().GetSceneByName("GameScene")->Find("Player/Model");
    game.Results();
    health->TakeDamage(1);
    EXPECT_TRUE(health->IsDead());
    game.World().Step();
    ASSERT_EQ(model->Children().size(), 1u);
    EXPECT_FALSE(model->Children()[0]->ActiveSelf()) << "hidden at once";
    // The five hits spread over 0.75 s, while the loss is due about 1 s after the death. If a
    // later hit restarted the sequence, the loss would not have arrived by 1.05 s, when it is
    // checked.
    for (int i = 0; i < 5; ++i) {
        health->TakeDamage(1);  // the hidden player keeps touching harmful things
        game.World().RunFor(0.15);
    }
    EXPECT_TRUE(game.Results().empty());
    game.World().RunFor(0.3);
    EXPECT_EQ(game.Results(), std::vector<bool>{false});
    // Time enough for any loss that the later hits had started to show up as a second entry.
    game.World().RunFor(2.0);
    EXPECT_EQ(game.Results(), std::vector<bool>{false}) << "one death, one loss";
    EXPECT_EQ(game.Gm().CurrDeathCount(), 1);

    game::SceneController::Instance()->CloseSceneAsync("Continue");
    game.Levels().ContinueGame();
    EXPECT_FALSE(health->IsDead());
    EXPECT_FLOAT_EQ(health->CurrVal(), 1);
    // This hit counts as a death only because the continue cleared the dead state and restored the
    // health to 1.
    health->TakeDamage(1);
    game.World().RunFor(1.1);
    EXPECT_EQ(game.Results(), (std::vector<bool>{false, false}))
        << "a death after the continue counts";
}

// A player whose health starts at 0 (a maximum of 0) is not killed by a touch: only the
// passage to zero is a death.
TEST(DeathTest, APlayerAlreadyAtZeroDoesNotDieAgain) {
    GameplayWorld game;
    game.Levels().ToggleEndless();
    game.Load("GameScene", PlayerObject(R"("inputMode": "Tap")", 0));
    game.World().Step();
    auto* health = game.Engine().FindObjectOfType<game::HealthController>();
    game.Results();
    health->TakeDamage(1);
    // Longer than the death sequence of about 1 s, so a loss reported late would still be caught.
    game.World().RunFor(1.5);
    EXPECT_FALSE(health->IsDead());
    EXPECT_TRUE(game.Results().empty());
}

// The heal of a continue is no hit: a shield the player holds stays, and health is full.
TEST(DeathTest, AContinueHealsFullyAndKeepsTheShield) {
    GameplayWorld game;
    game.Levels().ToggleEndless();
    game.Load("GameScene", PlayerObject(R"("inputMode": "Tap")", 3));
    game.World().Step();
    auto* health = game.Engine().FindObjectOfType<game::HealthController>();
    health->TakeDamage(3);
    ASSERT_TRUE(health->IsDead());
    // The charge is added after the death, since one held earlier would be spent on a hit. If the
    // heal went through the same path as damage, the charge would be gone at the end.
    health->AddShield(1);
    game.Levels().ContinueGame();
    EXPECT_FALSE(health->IsDead());
    EXPECT_FLOAT_EQ(health->CurrVal(), 3);
    EXPECT_EQ(health->ShieldCharges(), 1);
}

TEST(ResolveTest, TheFirstResultOfARunStands) {
    GameplayWorld game;
    game.Results();
    game.Gm().ResolveGame(true);
    // The refused loss leaves no trace: the result stays a win and the death count stays at 0.
    game.Gm().ResolveGame(false);
    EXPECT_EQ(game.Results(), std::vector<bool>{true});
    EXPECT_TRUE(game.Gm().IsWinResult());
    EXPECT_EQ(game.Gm().CurrDeathCount(), 0);
    game.World().Step(2);
    // Starting a game clears the resolved state, and only then is the next result accepted.
    game.Levels().GameDoStart();
    EXPECT_FALSE(game.Gm().RunResolved());
    game.Gm().ResolveGame(false);
    EXPECT_EQ(game.Results(), (std::vector<bool>{true, false}));
}

TEST(HealthTest, ValuesAreHeldBetweenZeroAndTheMaximum) {
    GameplayWorld game;
    game.Load(
        "Level1",
        R"({ "name": "R", "components": [ { "type": "ResourceController", "maxVal": 10 } ] })");
    auto* r = game.Engine().FindObjectOfType<game::ResourceController>();
    // Each pair is the value set and the value stored: one above the maximum of 10, one below
    // zero, and one in range that passes unchanged.
    const std::pair<float, float> cases[] = {{12, 10}, {-3, 0}, {4, 4}};
    for (auto [in, stored] : cases) {
        r->SetCurrVal(in);
        EXPECT_FLOAT_EQ(r->CurrVal(), stored) << in;
    }
    r->maxVal = 0;
    r->SetCurrVal(5);
    EXPECT_FLOAT_EQ(r->CurrVal(), 5) << "no upper limit without a maximum";
}

}  // namespace
