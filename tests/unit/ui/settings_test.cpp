// The settings screen and the small popups as they ship, tapped as a player would and read
// from what is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/draw_list.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/ui/popup_controllers.h"
#include "platform/android.h"
#include "platform/files.h"
#include "tests/support/game_manager_access.h"
#include "tests/support/shipped_screens.h"

namespace {

using engine::DrawItem;

// These paths serve both for tapping and for lookups in the draw list, and each switch's knob is
// the child found by adding "/Knob".
constexpr const char* kSfxSwitch = "Canvas/Panel/SfxRow/Switch";
constexpr const char* kMusicSwitch = "Canvas/Panel/MusicRow/Switch";
constexpr const char* kVibrateSwitch = "Canvas/Panel/VibrateRow/Switch";

// Channels are bytes scaled to 0..1, so 0x2A (42) becomes about 0.165. The tests compare these
// with the colour a switch is actually drawn in.
const engine::Color kOn = {0x2A / 255.0f, 0x9D / 255.0f, 0x8F / 255.0f, 1};
const engine::Color kOff = {0xE6 / 255.0f, 0x39 / 255.0f, 0x46 / 255.0f, 1};

// The shipped game at its main menu, with a launcher that records links and a record of what
// the player's input was last told.
struct MenuGame : testing_support::ShippedScreens {
    // The launcher goes in before any link can be tapped. The signal is connected only once the
    // main menu has loaded, so whatever was sent during start-up is not recorded.
    MenuGame() {
        platform::Android::SetLauncher(launcher);
        EXPECT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
        inputConnection =
            Gm().SetPlayerActive.Sink().Connect([this](bool on) { playerInput = on; });
    }
    // The launcher is set through a static call, so it is taken out again here and does not carry
    // over into the next test.
    ~MenuGame() { platform::Android::SetLauncher(nullptr); }

    game::GameManager& Gm() { return *game::GameManager::Instance(); }
    void OpenSettings() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        ASSERT_TRUE(Tap("MainMenu", "Canvas/SettingsButton"));
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("Settings"); }));
        game.world.Step(2);
    }
    // Rebuilds the whole draw list on each call and keeps it in `drawn`, so the returned reference
    // holds only until the next call. An object that is not drawn throws, which ends the test
    // instead of handing back a null.
    const DrawItem& Drawn(const std::string& path) {
        drawn = engine::BuildDrawList(GetEngine());
        const DrawItem* item = engine::FindDrawItem(drawn, path);
        if (!item) throw std::runtime_error("not drawn: " + path);
        return *item;
    }
    // On when the knob sits right of its switch's middle, off when left of it.
    bool KnobOn(const std::string& switchPath) {
        // The knob's x is copied out first because the second Drawn call replaces the list it came
        // from. With the switch centred at 100, a knob at 110 reads as on; one exactly at 100
        // reads as off.
        const float knob = Drawn(switchPath + "/Knob").Center().x;
        return knob > Drawn(switchPath).Center().x;
    }
    float TimeScale() { return GetEngine().GetTime().timeScale; }

    std::shared_ptr<platform::DesktopAppLauncher> launcher =
        std::make_shared<platform::DesktopAppLauncher>();
    engine::ScopedConnection inputConnection;
    // Empty until the first signal after the connection, so comparing it with true or false also
    // fails when nothing was sent at all.
    std::optional<bool> playerInput;
    // Backs the reference Drawn returned last; a test may read further items of that same frame
    // from it.
    engine::DrawList drawn;
};

// Music and Vibrate are stored before the screen opens, since the test is about what it shows on
// opening. SFX is left unwritten and is expected to show as on.
TEST(SettingsTest, OpensPausedWithTheStoredStatesAndTheVersion) {
    MenuGame m;
    m.GetEngine().Settings().SetInt("Music", 0);
    m.GetEngine().Settings().SetInt("Vibrate", 7);  // not a state: the switch stays on
    m.OpenSettings();
    // Gives the knobs time to finish sliding before their positions are read.
    m.game.world.RunFor(0.5);
    EXPECT_EQ(m.TimeScale(), 0);
    EXPECT_EQ(m.playerInput, false);
    EXPECT_TRUE(m.KnobOn(kSfxSwitch));
    EXPECT_FALSE(m.KnobOn(kMusicSwitch));
    EXPECT_TRUE(m.KnobOn(kVibrateSwitch));
    EXPECT_EQ(m.Drawn(kSfxSwitch).color, kOn);
    EXPECT_EQ(m.Drawn(kMusicSwitch).color, kOff);
    const auto texts = engine::VisibleTexts(engine::BuildDrawList(m.GetEngine()));
    // The label is "1.0" with AppVersion() joined straight on, and one whole text on screen must
    // equal it.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1.0" + m.Gm().AppVersion()), texts.end());
}

TEST(SettingsTest, FlippingSoundAndMusicSilencesAtOnceAndIsStored) {
    MenuGame m;
    m.OpenSettings();
    game::AudioManager& audio = *game::AudioManager::Instance();
    // Full volume to begin with, so the -80 below can only come from the tap.
    ASSERT_EQ(audio.Mixer().GroupDecibels(engine::MixerGroup::SFX), 0);
    m.Tap("Settings", kSfxSwitch);
    EXPECT_EQ(audio.Mixer().GroupDecibels(engine::MixerGroup::SFX), -80) << "at once";
    // The fallback is 1, so a tap that stored nothing would read as on and fail here.
    EXPECT_EQ(m.GetEngine().Settings().GetInt("SFX", 1), 0);
    EXPECT_EQ(m.Drawn(kSfxSwitch).color, kOff);
    m.game.world.RunFor(0.5);  // the knob slides in real time while the game is paused
    EXPECT_FALSE(m.KnobOn(kSfxSwitch));

    m.Tap("Settings", kMusicSwitch);
    EXPECT_EQ(audio.Mixer().GroupDecibels(engine::MixerGroup::Music), -80);
    // The second tap puts music back on, which is why the saved file is expected to hold 1 for it
    // while the other two hold 0.
    m.Tap("Settings", kMusicSwitch);
    EXPECT_EQ(audio.Mixer().GroupDecibels(engine::MixerGroup::Music), 0) << "on again";
    m.Tap("Settings", kVibrateSwitch);
    EXPECT_EQ(m.GetEngine().Settings().GetInt("Vibrate", 1), 0);

    m.Tap("Settings", "Canvas/Panel/CloseButton");
    EXPECT_TRUE(m.game.StepUntil([&] { return !m.game.SceneLoaded("Settings"); }));
    // Writes the settings out before the file is read straight from disk.
    m.GetEngine().Settings().Flush();
    const auto file = platform::ReadFile(m.game.world.DataFolder() / "settings.json");
    ASSERT_TRUE(file);
    const auto saved = platform::Json::parse(*file);
    // The -1 fallback makes a missing key fail. Music's fallback is 1, so for that one an absent
    // key counts as on.
    EXPECT_EQ(saved.value("SFX", -1), 0);
    EXPECT_EQ(saved.value("Music", 1), 1);
    EXPECT_EQ(saved.value("Vibrate", -1), 0);
    EXPECT_EQ(audio.Mixer().GroupDecibels(engine::MixerGroup::SFX), -80) << "applied on close";
}

TEST(SettingsTest, EveryWayOutRestoresTimeAndInput) {
    const std::vector<std::pair<const char*, std::function<void(MenuGame&)>>> ways = {
        {"close button", [](MenuGame& m) { m.Tap("Settings", "Canvas/Panel/CloseButton"); }},
        {"back key",
         [](MenuGame& m) {
             // The press is held for one frame so that a frame sees it, then released, with three
             // more frames for the screen to react.
             m.GetEngine().GetInput().KeyPress(engine::Key::Escape);
             m.game.world.Step();
             m.GetEngine().GetInput().KeyRelease(engine::Key::Escape);
             m.game.world.Step(3);
         }},
        {"scene close", [](MenuGame& m) { m.Close("Settings"); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // A fresh game for each way out, so time and input restored by one way cannot make the
        // next one pass.
        MenuGame m;
        m.OpenSettings();
        // Shows the game really was paused; otherwise the time scale of 1 expected below would
        // prove nothing.
        ASSERT_EQ(m.TimeScale(), 0);
        close(m);
        EXPECT_TRUE(m.game.StepUntil([&] { return !m.game.SceneLoaded("Settings"); }));
        EXPECT_EQ(m.TimeScale(), 1);
        EXPECT_EQ(m.playerInput, true);
        EXPECT_FALSE(m.game.SceneLoaded("ExitPopup")) << "back closed only the settings";
    }
}

// Quitting with the screen open tears it down after the managers: quietly, with no error line
// (the test world fails on any it did not expect).
TEST(SettingsTest, QuittingWithTheScreenOpenLogsNoError) {
    MenuGame m;
    m.OpenSettings();
    m.GetEngine().Quit();
    m.game.world.Step();
    EXPECT_FALSE(m.GetEngine().IsRunning());
    m.game.world.CheckLog();
}

TEST(SettingsTest, TheLinksOpenTheTermsAndPrivacyPages) {
    MenuGame m;
    m.OpenSettings();
    m.Tap("Settings", "Canvas/Panel/TermsButton");
    m.Tap("Settings", "Canvas/Panel/PrivacyButton");
    // The whole list is compared, so the order of the two taps counts and an extra link fails the
    // test.
    EXPECT_EQ(m.launcher->OpenedUrls(),
              (std::vector<std::string>{"https://galerun.example/terms",
                                        "https://galerun.example/privacy"}));
}

TEST(RatingPopupTest, EachAnswerIsKeptAndOnlyRatingOpensTheStore) {
    struct Case {
        const char* button;
        // The value expected in the "rateState" file: 0 after rating, 1 after later, 2 after
        // never.
        int state;
        // True after never as well as after rating, so HasRated() alone does not tell whether the
        // store was opened.
        bool hasRated;
        bool storeOpened;
    };
    for (const Case c : {Case{"RateButton", 0, true, true}, Case{"LaterButton", 1, false, false},
                         Case{"NeverButton", 2, true, false}}) {
        SCOPED_TRACE(c.button);
        MenuGame m;
        m.OpenPopup("RatingPopup");
        m.Tap("RatingPopup", std::string("Canvas/Panel/") + c.button);
        EXPECT_TRUE(m.game.StepUntil([&] { return !m.game.SceneLoaded("RatingPopup"); }));
        EXPECT_EQ(m.Gm().HasRated(), c.hasRated);
        EXPECT_EQ(static_cast<int>(game::SaveManager::LoadFile<int>("rateState", false)), c.state);
        EXPECT_EQ(m.launcher->OpenedUrls().size(), c.storeOpened ? 1u : 0u);
        if (c.storeOpened) {
            EXPECT_EQ(m.launcher->OpenedUrls()[0], game::GameManager::GoogleGameLink());
        }
    }
}

TEST(MessagePopupTest, ANamedIconShowsUnturnedAndDefaultKeepsTheScenesIcon) {
    MenuGame m;
    m.Gm().SetMsgPopup("Saved", "Your progress is safe.", "checkIcon");
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("MessagePopup"); }));
    m.game.world.Step(2);
    // Points into m.drawn, so the texts read from there below belong to the same frame as the
    // icon.
    const DrawItem& check = m.Drawn("Canvas/Panel/Icon");
    EXPECT_EQ(check.sprite, "checkIcon");
    EXPECT_NEAR(check.AngleDegrees(), 0, 0.01);
    const auto texts = engine::VisibleTexts(m.drawn);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Saved"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Your progress is safe."), texts.end());
    // The first message has to be gone before the second is set, because the popup does not open
    // again while it is already active.
    m.Close("MessagePopup");

    m.Gm().SetMsgPopup("ERROR", "Something went wrong", "default");
    ASSERT_TRUE(m.game.StepUntil([&] { return m.game.SceneLoaded("MessagePopup"); }));
    m.game.world.Step(2);
    const DrawItem& own = m.Drawn("Canvas/Panel/Icon");
    EXPECT_EQ(own.sprite, "defaultIcon");
    EXPECT_NEAR(own.AngleDegrees(), 12, 0.01) << "the scene's own tilt";
}

TEST(NoConnectionPopupTest, ShowsTheViewOfTheAppState) {
    struct Case {
        game::AppState state;
        bool noConnect;
        bool update;
    };
    // One game serves all three states, so the popup is closed at the end of each round and opened
    // afresh under the next state.
    MenuGame m;
    for (const Case c :
         {Case{game::AppState::NoNet, true, false}, Case{game::AppState::Outdated, false, true},
          Case{game::AppState::Valid, false, false}}) {
        SCOPED_TRACE(game::AppStateName(c.state));
        // Sets the state directly, before the popup opens, so no real network loss or outdated
        // version is needed.
        game::GameManagerTestAccess::SetAppState(m.Gm(), c.state);
        m.OpenPopup("NoConnectionPopup");
        const auto texts = engine::VisibleTexts(engine::BuildDrawList(m.GetEngine()));
        // Matches a whole text, not a part of one. In the Valid state neither title may be on
        // screen.
        auto shown = [&](const char* t) {
            return std::find(texts.begin(), texts.end(), t) != texts.end();
        };
        EXPECT_EQ(shown("No Connection"), c.noConnect);
        EXPECT_EQ(shown("Update Required"), c.update);
        m.Close("NoConnectionPopup");
    }
    // The loop ended on Valid, which shows no update view, so the state is set back to Outdated to
    // get a button to tap.
    game::GameManagerTestAccess::SetAppState(m.Gm(), game::AppState::Outdated);
    m.OpenPopup("NoConnectionPopup");
    m.Tap("NoConnectionPopup", "Canvas/Panel/ForceUpdateDisplay/UpdateButton");
    EXPECT_EQ(m.launcher->OpenedUrls(),
              std::vector<std::string>{game::GameManager::GoogleGameLink()});
    game::GameManagerTestAccess::SetAppState(m.Gm(), game::AppState::Valid);
}

}  // namespace
