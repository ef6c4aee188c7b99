// The testers' debug panel as it ships: there only with the developer setting, opened from the
// settings screen, its actions tapped as a tester would and followed by their log lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "game/ads/ad_manager.h"
#include "game/core/cheat_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "game/ui/debug_button_func.h"
#include "game/ui/developer_content.h"
#include "tests/support/shipped_screens.h"

namespace {

// Joined with an action's object name to form its path. As a plain char pointer it can be added to
// a std::string, but not to a literal, hence the std::string(kActions) further down.
constexpr const char* kActions = "Canvas/DebugPanel/Panel/Actions/";

// Holds the global developer flag for its lifetime. The destructor sets it to false rather than to
// its former value, so two of these must not overlap.
struct DeveloperSetting {
    explicit DeveloperSetting(bool on) { game::DeveloperContent::enabled = on; }
    ~DeveloperSetting() { game::DeveloperContent::enabled = false; }
};

// The shipped game at its main menu with the settings screen open.
struct SettingsOpen : DeveloperSetting, testing_support::ShippedScreens {
    explicit SettingsOpen(bool developer) : DeveloperSetting(developer) {
        EXPECT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
        OpenPopup("Settings");
    }
    void OpenPanel() {
        // A failed ASSERT returns from this helper only; the calling test carries on and fails at
        // its next check.
        ASSERT_TRUE(Tap("Settings", "Canvas/Panel/DeveloperSlot/DebugButton"));
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("DebugPanel"); }));
        game.world.Step(2);
    }
    // Taps an action and counts the info lines equal to `line` logged meanwhile (the menu's
    // own reads may log beside it).
    int Logged(const std::string& action, const std::string& line) {
        // Drops what was logged before the tap, including lines from the boot, so only this
        // action's lines are counted.
        log->Clear();
        EXPECT_TRUE(Tap("DebugPanel", kActions + action)) << action;
        int n = 0;
        // The comparison yields 1 or 0, so n grows by one for each Info line whose whole text
        // matches.
        for (const auto& l : log->Lines()) n += l.level == engine::LogLevel::Info && l.text == line;
        return n;
    }
    // The same for a line that starts with `prefix`.
    int LoggedStarting(const std::string& action, const std::string& prefix) {
        // Needed for lines whose end varies, such as one that carries a time after the date.
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        log->Clear();
        EXPECT_TRUE(Tap("DebugPanel", kActions + action)) << action;
        int n = 0;
        for (const auto& l : log->Lines())
            n += l.level == engine::LogLevel::Info && l.text.rfind(prefix, 0) == 0;
        return n;
    }
    int Balance(game::CurrencyType type) {
        return game::CurrencyManager::Instance()->GetCurrency(type);
    }

    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    // Declared after log, which it is given, and so removed before the test lets go of log.
    engine::ScopedLogSink capture{log};
};

TEST(DebugPanelTest, WithoutTheDeveloperSettingNoneOfItExists) {
    SettingsOpen s(false);
    EXPECT_FALSE(s.Shows("Debug"));
    // The slot object itself ships either way; without the setting it just stays empty.
    EXPECT_EQ(s.Find("Settings", "Canvas/Panel/DeveloperSlot")->Children().size(), 0u);
    // Not even when its scene is opened by name.
    s.OpenPopup("DebugPanel");
    // The scene loads, but its canvas gets no children and no action component exists that could
    // be called.
    EXPECT_EQ(s.GetEngine().FindObjectOfType<game::DebugButtonFunc>(), nullptr);
    EXPECT_EQ(s.Find("DebugPanel", "Canvas")->Children().size(), 0u);
}

TEST(DebugPanelTest, OpensFromTheSettingsAndShowsTheDisplayAndTheAccount) {
    SettingsOpen s(true);
    ASSERT_TRUE(s.Shows("Debug"));
    s.OpenPanel();
    EXPECT_TRUE(s.Shows("W:1080 H:1920 DPI:440")) << "headless: the canvas and the set density";
    EXPECT_TRUE(s.Shows("none")) << "not logged in to Tavlo";
    s.Tap("DebugPanel", "Canvas/DebugPanel/Panel/CloseButton");
    EXPECT_TRUE(s.game.StepUntil([&] { return !s.game.SceneLoaded("DebugPanel"); }));
    EXPECT_TRUE(s.game.SceneLoaded("Settings")) << "the settings stay open beneath";
}

TEST(DebugPanelTest, EachActionChangesItsManagerAndLogsItsLine) {
    SettingsOpen s(true);
    s.OpenPanel();
    using game::CurrencyType;
    // Balances are compared with what was there before, so the test does not depend on what a new
    // player starts with.
    const int coins = s.Balance(CurrencyType::coins);
    EXPECT_EQ(s.Logged("AddStandardCurrency", "added coins"), 1);
    EXPECT_EQ(s.Balance(CurrencyType::coins), coins + 100);
    const int premium = s.Balance(CurrencyType::premium);
    EXPECT_EQ(s.Logged("AddPremiumCurrency", "added premium"), 1);
    EXPECT_EQ(s.Balance(CurrencyType::premium), premium + 100);
    EXPECT_EQ(s.Logged("ClearCurrency", "Cleared currency"), 1);
    // Clearing sets both currencies to 0, not back to the amounts held before the two adds.
    EXPECT_EQ(s.Balance(CurrencyType::coins), 0);
    EXPECT_EQ(s.Balance(CurrencyType::premium), 0);

    const int spins = game::SaveManager::Instance()->PlayerSave().spins;
    EXPECT_EQ(s.Logged("AddSpin", "Added spin"), 1);
    EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().spins, spins + 1);

    EXPECT_EQ(s.Logged("ToggleAds", "Ads disabled: True"), 1);
    EXPECT_TRUE(game::AdManager::Instance()->disableAds);
    // The second tap turns ads on again and shows that the line reports the new state, not the old
    // one.
    EXPECT_EQ(s.Logged("ToggleAds", "Ads disabled: False"), 1);
    EXPECT_EQ(s.Logged("HideBannerAds", "Hide banner ad"), 1);
    EXPECT_FALSE(game::AdManager::Instance()->BannerVisible());
    EXPECT_EQ(s.Logged("ToggleSpinRewardCheat", "Cheat wheel reward: True"), 1);
    EXPECT_TRUE(game::SpinWheelManager::Instance()->cheatReward);
    EXPECT_EQ(s.Logged("AddFakeTVL", "Added Unclaimed TVL"), 1);
    EXPECT_EQ(game::TVLManager::Instance()->SavedTVL().Get(), 1);

    // The first ten characters of the text are its date. Comparing just those keeps the time of
    // day, which moves on during the test, out of the result.
    const auto yesterday =
        game::GameManager::Instance()->CurrTime().AddDays(-1).ToText().substr(0, 10);
    EXPECT_EQ(s.LoggedStarting("CheatDailyPrev", "Changed last break " + yesterday), 1);
    // A reference to the live record, so the change made by CheatDailyNext is visible through it
    // as well.
    game::PlayerSave& record = game::SaveManager::Instance()->PlayerSave();
    EXPECT_EQ(record.lastBreak.substr(0, 10), yesterday) << "the record's break day moved";
    EXPECT_FALSE(game::ItemManager::Instance()->ClaimedBank()) << "yesterday's: breakable";
    const auto tomorrow =
        game::GameManager::Instance()->CurrTime().AddDays(1).ToText().substr(0, 10);
    EXPECT_TRUE(s.Tap("DebugPanel", std::string(kActions) + "CheatDailyNext"));
    // The days are counted from the current time, not from the stored value: the record stood at
    // yesterday, and one day on from there would only be today.
    EXPECT_EQ(record.lastBreak.substr(0, 10), tomorrow);

    game::CheatManager* cheats = game::CheatManager::Instance();
    ASSERT_NE(cheats, nullptr);
    // The starting state is read rather than assumed; the tap has to flip it whichever way it was.
    const bool ignoring = cheats->ignoreRatingCooldown;
    EXPECT_TRUE(s.Tap("DebugPanel", std::string(kActions) + "ToggleRatingCooldown"));
    EXPECT_NE(cheats->ignoreRatingCooldown, ignoring);
    const bool endless = game::LevelManager::Instance()->IsEndless();
    EXPECT_TRUE(s.Tap("DebugPanel", std::string(kActions) + "ToggleEndlessGameMode"));
    EXPECT_NE(game::LevelManager::Instance()->IsEndless(), endless);
    // Flipped back so that the remaining steps run in the mode the game started in.
    EXPECT_TRUE(s.Tap("DebugPanel", std::string(kActions) + "ToggleEndlessGameMode"));

    // With the pool switched off the balance answers at once: the popup tells the threshold.
    EXPECT_EQ(s.Logged("ToggleNoTVL", "Test no TVL: True"), 1);
    EXPECT_TRUE(game::TVLManager::Instance()->testNoTVL);
    s.Tap("DebugPanel", std::string(kActions) + "TestTVLThreshold");
    ASSERT_TRUE(s.game.StepUntil([&] { return s.game.SceneLoaded("MessagePopup"); }));
    s.game.world.Step(2);
    EXPECT_TRUE(s.Shows("Debug"));
    // False is the answer to the balance check, and 5000 is the threshold it was checked against.
    EXPECT_TRUE(s.Shows("Is balance above: False 5000"));
}

TEST(DebugPanelTest, ShowRatingOpensThePopupOnce) {
    SettingsOpen s(true);
    s.OpenPanel();
    s.Tap("DebugPanel", std::string(kActions) + "ShowRating");
    ASSERT_TRUE(s.game.StepUntil([&] { return s.game.SceneLoaded("RatingPopup"); }));
    // Announced before the second tap, which must leave the open popup in place and warn rather
    // than load another.
    s.game.world.ExpectWarning("RatingPopup is already active!");
    s.Tap("DebugPanel", std::string(kActions) + "ShowRating");
    s.game.world.Step(3);
    EXPECT_TRUE(s.game.SceneLoaded("RatingPopup"));
}

}  // namespace
