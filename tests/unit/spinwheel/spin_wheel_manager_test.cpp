/*
 * Boots a small game world around the spin wheel manager and checks how spins are earned, spent,
 * saved and announced, and how jackpot rows are stored and drawn. The fixture reads the player
 * record in two ways, from the running manager and from the file on disk, so a change made in
 * memory can be told from one that was saved. Time stands still on a fixed clock unless a test
 * moves it, which makes the timer results exact. The final test skips the fixture and reads the
 * jackpot rows from a running backend emulator.
 */
#include "game/spinwheel/spin_wheel_manager.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "tests/unit/cloud/cloud_game.h"
#include "tests/unit/core/save_test_support.h"

namespace {

using game::PlayerSave;
using game::SpinWheelManager;
using game::WheelServerData;
using save_test::GameRun;
using save_test::TempDataFolder;

const platform::DateTime kNow = platform::DateTime::FromCivil(2026, 12, 23, 12, 0);

// The save test's boot scene with these SpinWheelManager settings.
std::string BootWith(const std::string& spinFields) {
    std::string scene = save_test::BootScene();
    // This must match the boot scene's text character for character: if it is not found, find
    // returns npos and replace throws std::out_of_range. Both settings are swapped out together,
    // so a caller that passes only spinTimer leaves startingSpinCount out of the scene.
    const std::string defaults = R"("startingSpinCount": 3, "spinTimer": 60)";
    return scene.replace(scene.find(defaults), defaults.size(), spinFields);
}

class SpinWheelManagerTest : public ::testing::Test {
protected:
    void Boot(const std::string& fields = R"("spinTimer": 60, "spinSoftCap": 5)") {
        // The old run is built on the old folder, so it has to go before the folder is replaced.
        // This matters in a test that boots more than once.
        run_.reset();
        folder_ = std::make_unique<TempDataFolder>();
        run_ = std::make_unique<GameRun>(*folder_, BootWith(fields));
        run_->Boot();
        spins_ = SpinWheelManager::Instance();
        // Connected after the boot, so updates sent while booting are not counted. Boot does not
        // reset notified_; a test that counts from a later point sets it to 0 itself.
        onSpins_ = spins_->OnSpinsUpdated.Sink().Connect([this] { ++notified_; });
    }
    PlayerSave& Record() { return spins_->PlayerSave(); }
    // Reads the file afresh on each call, so it shows what was last saved, whatever the live
    // record holds.
    PlayerSave Stored() { return *game::SaveManager::LoadFile<PlayerSave>("playerData", false); }

    std::unique_ptr<TempDataFolder> folder_;  // a fresh player per boot
    // Members are destroyed in reverse order: the connection goes first, then the run, and the
    // folder last.
    std::unique_ptr<GameRun> run_;
    SpinWheelManager* spins_ = nullptr;
    engine::ScopedConnection onSpins_;
    game::FixedClock clock_{kNow};
    // Must stay below clock_, which has to be constructed before it is handed over here and has to
    // outlive this.
    game::ScopedClock installedClock_{clock_};
    int notified_ = 0;
};

// Free spins earned while the game was closed, with one spin per 60 minutes and a soft cap of 5.
TEST_F(SpinWheelManagerTest, LoadingARecordAccruesOneSpinPerWholeIntervalAfterTheFirst) {
    Boot();
    struct Case {
        const char* name;
        int spins;
        double minutesAway;  ///< 0: never spun
        int expected;
        // Whether loading moves lastSpin to the clock's time. In these rows that happens exactly
        // when a spin was added, so a player at the cap keeps the old time.
        bool timerRestarted;
    };
    // An interval counts only once time has run past its end: 150 minutes lie beyond 60 and 120,
    // so 2 spins become 4; exactly 120 lie beyond 60 alone and give 3; exactly 60 give nothing.
    // 600 minutes would add nine, but the cap stops at 5.
    const Case cases[] = {
        {"two and a half intervals", 2, 150, 4, true},
        {"exactly two intervals", 2, 120, 3, true},
        {"one interval", 2, 60, 2, false},
        {"never spun", 2, 0, 2, false},
        {"at the soft cap", 5, 600, 5, false},
        {"ten intervals stop at the cap", 2, 600, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSave record;
        record.spins = c.spins;
        // The offset is negative, in seconds: 150 minutes away puts lastSpin 9000 seconds before
        // kNow.
        if (c.minutesAway > 0) record.lastSpin = kNow.AddSeconds(-c.minutesAway * 60).ToText();
        // Loading alone triggers the accrual and also writes it to disk, hence the check of both
        // copies below.
        game::SaveManager::Instance()->LoadPlayer(record);
        EXPECT_EQ(Record().spins, c.expected);
        EXPECT_EQ(Stored().spins, c.expected);
        EXPECT_EQ(Record().lastSpin == kNow.ToText(), c.timerRestarted);
    }
}

TEST_F(SpinWheelManagerTest, TheSoftCapHoldsOnlyOnTheTimerPath) {
    Boot();
    Record().spins = 5;
    notified_ = 0;
    // The second argument selects the timer path, which respects the cap; the third asks for a
    // save. An add refused by the cap sends no notification either.
    spins_->AddSpin(1, true, true);  // the free-spin timer
    EXPECT_EQ(Record().spins, 5);
    EXPECT_EQ(notified_, 0);
    spins_->AddSpin(3, false, true);  // a spin reward or a purchase
    EXPECT_EQ(Record().spins, 8);
    EXPECT_EQ(Stored().spins, 8);
    EXPECT_EQ(notified_, 1);

    // Below the cap, the next free spin is due one interval after the one just added.
    Record().spins = 1;
    spins_->AddSpin(1, true, false);
    EXPECT_EQ(Record().spins, 2);
    // The clock still stands at kNow, so the last spin time now lies one interval, 60 * 60
    // seconds, in the future.
    EXPECT_EQ(spins_->LastSpinTime(), kNow.AddSeconds(3600));
    // The 8 is what the uncapped add above wrote, while the live record already says 2.
    EXPECT_EQ(Stored().spins, 8);  // not saved
}

TEST_F(SpinWheelManagerTest, UsingASpinAtZeroStaysAtZeroButStillCountsRestartsTheTimerAndSaves) {
    Boot();
    Record().spins = 0;
    // Moved off kNow so that a restarted timer can be told from the time of the boot.
    clock_.SetCurrTime(kNow.AddSeconds(90));
    spins_->UseSpin();
    EXPECT_EQ(Record().spins, 0);
    EXPECT_EQ(spins_->SpinsThisSession(), 1);
    EXPECT_EQ(spins_->LastSpinTime(), clock_.CurrTime());
    EXPECT_EQ(Stored().lastSpin, clock_.CurrTime().ToText());
    EXPECT_EQ(Stored().spins, 0);
    EXPECT_EQ(notified_, 1);

    Record().spins = 2;
    spins_->UseSpin();
    EXPECT_EQ(Stored().spins, 1);
    EXPECT_EQ(spins_->SpinsThisSession(), 2);
    // The clock has not moved since the second use, so the next spin is due at kNow plus 90 plus
    // 3600 seconds.
    EXPECT_EQ(spins_->NextSpinTime(), clock_.CurrTime().AddSeconds(3600));
}

TEST_F(SpinWheelManagerTest, TheSpinAdIsDueOnEveryMultipleOfItsRhythm) {
    struct Case {
        int spinsTilAd;
        std::vector<bool> dueAfterSpins;  ///< index: spins used this run
    };
    const Case cases[] = {
        {5, {true, false, false, false, false, true, false, false, false, false, true}},
        {1, {true, true, true}},
        {-1, {false, false, false, false, false, false}},
        {0, {false, false, false}},  // not a valid rhythm: no ads, never a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spinsTilAd);
        // A new boot per case starts the session count at 0 again.
        Boot(R"("spinsTilAd": )" + std::to_string(c.spinsTilAd));
        if (c.spinsTilAd == 0)
            run_->World().ExpectWarning("spinsTilAd 0 is not -1 or positive: no ads after spins");
        for (size_t used = 0; used < c.dueAfterSpins.size(); ++used) {
            // Asked before the spin is used, so index 0 is the state with no spins used. Zero is a
            // multiple too: a rhythm of 5 is due at 0, 5 and 10. UseSpin counts even when no spins
            // are left, so the loop may outrun the player's supply.
            EXPECT_EQ(spins_->WillPlaySpinAd(), c.dueAfterSpins[used]) << used;
            spins_->UseSpin();
        }
    }
}

TEST_F(SpinWheelManagerTest, JackpotRowsReadAgainReplaceTheirEarlierCopy) {
    Boot();
    EXPECT_FALSE(spins_->GetJackpot());  // an empty table draws nothing
    EXPECT_TRUE(spins_->AddJackpotRow(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":0.1})"));
    EXPECT_TRUE(spins_->AddJackpotRow(R"({"id":"coins","maxVal":1000,"minVal":200,"chance":0.9})"));
    EXPECT_TRUE(spins_->AddJackpotRow(R"({"id":"tvl","maxVal":60,"minVal":20,"chance":0.2})"));
    ASSERT_EQ(spins_->WheelJackpot().size(), 2u);
    EXPECT_EQ(spins_->GetReward("tvl"), (WheelServerData{"tvl", 60, 20, 0.2f}));
    EXPECT_EQ(spins_->GetReward("coins")->maxVal, 1000);
    EXPECT_FALSE(spins_->GetReward("gems"));

    // Three ways to fail: valid JSON that is no row, a field of the wrong type, and text that does
    // not parse. Clearing the log before each one makes the count of one line apply to that row
    // alone.
    for (const char* bad : {"null", R"({"id":"tvl","maxVal":"lots"})", "not json"}) {
        run_->World().LogCapture().Clear();
        EXPECT_FALSE(spins_->AddJackpotRow(bad)) << bad;
        EXPECT_EQ(run_->World().LogCapture().Lines().size(), 1u) << bad;
        run_->World().ExpectWarning(run_->World().LogCapture().Lines().back().text);
    }
    EXPECT_EQ(spins_->WheelJackpot().size(), 2u);
}

TEST_F(SpinWheelManagerTest, TheJackpotIsDrawnByWeightAndASeedReplaysTheDraws) {
    Boot();
    spins_->AddJackpotRow(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":1})");
    spins_->AddJackpotRow(R"({"id":"coins","maxVal":1000,"minVal":200,"chance":3})");
    // Reseeds the shared generator, then records each draw as the first letter of its id, which is
    // enough to tell "tvl" from "coins".
    auto draw = [&](uint64_t seed, int n) {
        engine::Random::Global().Seed(seed);
        std::string ids;
        for (int i = 0; i < n; ++i) ids += spins_->GetJackpot()->id[0];
        return ids;
    };
    const std::string first = draw(42, 4000);
    EXPECT_EQ(draw(42, 4000), first);
    const auto coins = std::count(first.begin(), first.end(), 'c');
    const auto tvl = std::count(first.begin(), first.end(), 't');
    EXPECT_EQ(coins + tvl, 4000);
    // The weights 1 and 3 need not add up to 1; they mean about 1000 tvl to 3000 coins. The
    // tolerance allows ratios from 2.7 to 3.3, which is 2919 to 3069 coins out of 4000.
    EXPECT_NEAR(static_cast<double>(coins) / tvl, 3.0, 0.3);
}

TEST(SpinWheelJackpotServerTest, ReadsBothRowsFromTheBackendAndKeepsOneOfEachWhenAskedAgain) {
    testing_support::RunningEmulator emulator;
    testing_support::TempFolder data;
    testing_support::CloudGame game(emulator, data.Path());
    save_test::AddRecordTables(game.world);
    game.world.AddScene("Spins", BootWith(R"("spinTimer": 60)"));
    game.world.LoadScene("Spins");
    ASSERT_TRUE(game.StepUntil([&] { return game.cloud->IsBackendReady(); }));
    SpinWheelManager* spins = SpinWheelManager::Instance();
    // Waits until no read is out and each of the two rows has been seen exactly this many times.
    auto answered = [&](int times) {
        return game.StepUntil([&] {
            return !spins->ReadingJackpots() &&
                   game.CountStartingWith(R"({"id":"coins")") == times &&
                   game.CountStartingWith(R"({"id":"tvl")") == times;
        });
    };
    // A second ask while the first is out sends nothing, so no late answer can follow.
    spins->GetJackpotServer();
    spins->GetJackpotServer();
    EXPECT_TRUE(spins->ReadingJackpots());
    ASSERT_TRUE(answered(1));
    spins->GetJackpotServer();
    ASSERT_TRUE(answered(2));
    game.world.Step();
    // Two full reads delivered four rows, yet each id is held once.
    ASSERT_EQ(spins->WheelJackpot().size(), 2u);
    EXPECT_EQ(spins->GetReward("tvl"), (WheelServerData{"tvl", 50, 10, 0.1f}));
    EXPECT_EQ(spins->GetReward("coins"), (WheelServerData{"coins", 1000, 200, 0.9f}));
}

}  // namespace
