// The game manager: the start-up gate, the reference clock, the rating cooldown, the back key,
// the end of a level, the player's settings and the icon lookup.
#include "game/core/game_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/core/cheat_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/gameplay/level_manager.h"
#include "tests/support/game_manager_access.h"
#include "tests/support/shipped_game.h"
#include "tests/unit/core/boot/boot_world.h"

using game::AppState;
using game::GameManager;
using testing_support::BootWorld;
using testing_support::ShippedGame;

namespace {

// Looks the instance up on each call, because every test builds its own world and a kept reference
// would outlive it. A world must exist when this is called.
GameManager& Gm() {
    return *GameManager::Instance();
}

TEST(GameManagerTest, TheTimeFetchSetsTheReferenceClock) {
    BootWorld boot;
    EXPECT_FALSE(game::ReferenceClock::Get().HasServerTime()) << "before the answer";
    // The cast gives the address of the base part of the game manager, so equality shows that the
    // global clock is the manager itself and not a copy.
    EXPECT_EQ(&game::ReferenceClock::Get(), static_cast<game::ReferenceClock*>(&Gm()));
    boot.world.Step(3);
    EXPECT_TRUE(game::ReferenceClock::Get().HasServerTime());
    EXPECT_EQ(boot.httpClient->lastUrl, "https://time.example.com/GetTime");
    EXPECT_EQ(Gm().ServerTimeStart(), platform::DateTime::FromCivil(2026, 12, 23, 13, 45, 7));
    const double started = boot.GetEngine().GetTime().realtimeSinceStartup;
    boot.world.RunFor(10);
    const double elapsed = boot.GetEngine().GetTime().realtimeSinceStartup;
    // Counted from the app's start: the manager woke within the first frames.
    EXPECT_NEAR(Gm().CurrTime().SecondsSince(Gm().ServerTimeStart()), elapsed, 0.05);
    // Confirms that RunFor moved the engine's clock by the full 10 s, without which the check
    // above would say little about a running clock.
    EXPECT_NEAR(elapsed - started, 10.0, 1e-3);
    EXPECT_EQ(game::ReferenceClock::Get().CurrTime(), Gm().CurrTime());
    // Valid is also the state while the version check waits, so this shows that nothing has
    // failed, not that the gate has finished.
    EXPECT_EQ(Gm().CurrAppState(), AppState::Valid);
}

// A backend that never gets ready (it accepts connections and never answers): the version check
// gives up after its wait and the player sees the no-connection popup.
TEST(GameManagerTest, TheVersionCheckGivesUpOnABackendThatNeverGetsReady) {
    // Because the field is named here, WaitsForever leaves the text alone and does not put its own
    // 1e9 in front.
    BootWorld boot(testing_support::TimeAnswer("2026-12-23T13:45:07Z"),
                   R"(, "backendWaitSeconds": 10)");
    boot.world.Step(3);
    // The few frames plus 9.5 s stay under the 10 s limit; one more second takes the wait to about
    // 10.5 s and past it.
    boot.world.RunFor(9.5);
    EXPECT_EQ(Gm().CurrAppState(), AppState::Valid) << "still waiting";
    EXPECT_FALSE(boot.Loaded("NoConnectionPopup"));
    boot.world.ExpectError("The backend was not ready within 10 s");
    boot.world.RunFor(1);
    EXPECT_EQ(Gm().CurrAppState(), AppState::NoNet);
    EXPECT_TRUE(boot.Loaded("NoConnectionPopup"));
    EXPECT_TRUE(boot.world.LogCapture().Contains(
        engine::LogLevel::Info, "The start stopped: no connection to the game's services"));
}

TEST(GameManagerTest, ATimeBodyEndingItsLineIsRead) {
    // The answer ends in CR LF, which has to be gone both from the parsed time and from the logged
    // text.
    BootWorld boot(testing_support::TimeAnswer("2026-12-23T13:45:07Z\r\n"));
    boot.world.Step(3);
    EXPECT_EQ(Gm().ServerTimeStart(), platform::DateTime::FromCivil(2026, 12, 23, 13, 45, 7));
    EXPECT_TRUE(boot.world.LogCapture().Contains(engine::LogLevel::Info,
                                                 "Time received (UTC): 2026-12-23T13:45:07Z"));
    EXPECT_EQ(Gm().CurrAppState(), AppState::Valid);
}

TEST(GameManagerTest, ATimeThatDoesNotParseFailsTheGate) {
    BootWorld boot(testing_support::TimeAnswer("soon"));
    // One bad body logs two errors, and both have to be announced before the frames that read the
    // answer.
    boot.world.ExpectError("Unable to parse soon");
    boot.world.ExpectError("Unable to parse dateTime");
    boot.world.Step(3);
    EXPECT_EQ(Gm().CurrAppState(), AppState::NoNet);
    EXPECT_TRUE(boot.Loaded("NoConnectionPopup"));
}

TEST(GameManagerTest, AnUnreachableTimeServerFailsTheGate) {
    // Only the error text is filled in, which stands for a request that got no answer at all,
    // unlike a body that fails to parse.
    platform::HttpResponse down;
    down.error = "Couldn't connect to server";
    BootWorld boot(down);
    boot.world.ExpectError("Couldn't connect to server");
    boot.world.Step(3);
    EXPECT_EQ(Gm().CurrAppState(), AppState::NoNet);
    EXPECT_TRUE(boot.Loaded("NoConnectionPopup"));
    EXPECT_FALSE(boot.Loaded("LoadingScreen"));
}

// One row of the version gate. The test body also compares name with "ReadFails" and
// "TimeFunctionFails" to choose a fault, so renaming one of those rows drops its fault.
struct GateCase {
    const char* name;
    const char* serverTables;  // seeds the stand-in
    const char* bundleId;      // nullptr: no version asset
    AppState state;
    const char* opened;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GateCase; without it a failure would print the struct's raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(VersionGateTest, EndsInTheLoadingScreenOrTheNoConnectionPopup) {
    const GateCase& c = GetParam();
    // Declared before the game, so it is destroyed after it and the tables file outlasts its
    // reader.
    testing_support::TempFolder folder;
    const auto tables = folder.Path() / "tables.json";
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before ShippedGame opens it.
    std::ofstream(tables) << c.serverTables;
    ShippedGame game(tables);
    // The gate runs from the game manager's first frame: set the version before it.
    GameManager* gm = game.world.GetEngine().FindObjectOfType<GameManager>();
    // Static because the manager is given its address and the game is destroyed after the locals
    // declared below it. The cases share the object, so bundleId is written anew each time.
    static game::AppVersionData version;
    version.bundleId = c.bundleId ? c.bundleId : "";
    game::GameManagerTestAccess::SetAppVersion(*gm, c.bundleId ? &version : nullptr);
    const std::string name = c.name;
    if (name == "ReadFails") {
        // Set before the first frame is stepped, so the request made by the gate already meets the
        // fault.
        game.emulator.SetFault({{"prefix", "/db/appVersion"}, {"status", 500}});
        game.world.ExpectError(
            "Backend failed to get data minVal in appVersion: HTTP status 500: injected fault");
    }
    if (name == "TimeFunctionFails") {
        game.emulator.SetFault({{"prefix", "/GetTime"}, {"status", 503}, {"body", "down"}});
        game.world.ExpectError("HTTP status 503");
    }
    // Waits for the scene first and compares the state afterwards, since the gate needs several
    // frames; a fatal failure here names the scene that did not open.
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded(c.opened); })) << c.opened;
    EXPECT_EQ(gm->CurrAppState(), c.state);
}

// A version passes when it is at least minVal: 12 against 12 passes and 11 does not. 1.5 against
// 1.5 would fail if the version were cut to 1. The last two rows have version 12 against 1, so it
// is the fault that stops them.
const GateCase kGates[] = {
    {"SameVersionPasses", R"({ "appVersion": { "minVal": 12 } })", "12", AppState::Valid,
     "LoadingScreen"},
    {"OlderVersionIsOutdated", R"({ "appVersion": { "minVal": 12 } })", "11", AppState::Outdated,
     "NoConnectionPopup"},
    {"FractionalMinimum", R"({ "appVersion": { "minVal": 1.5 } })", "1.5", AppState::Valid,
     "LoadingScreen"},
    {"MissingVersionIsOutdated", R"({ "appVersion": { "minVal": 1 } })", nullptr,
     AppState::Outdated, "NoConnectionPopup"},
    {"ReadFails", R"({ "appVersion": { "minVal": 1 } })", "12", AppState::NoNet,
     "NoConnectionPopup"},
    {"TimeFunctionFails", R"({ "appVersion": { "minVal": 1 } })", "12", AppState::NoNet,
     "NoConnectionPopup"},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, VersionGateTest, ::testing::ValuesIn(kGates),
                         [](const auto& info) { return std::string(info.param.name); });

// A backend that cannot start never gets ready: the gate ends as no connection instead of
// leaving the boot screen up for good.
TEST(GameManagerTest, ABackendThatCannotStartEndsTheGate) {
    ShippedGame game(testing_support::SeedTablesFile(), [](game::BackendSettings& s) {
        s.serviceUrl = "http://backend.example.com";  // plain http to another host is refused
    });
    game.world.ExpectError("Could not resolve all Backend dependencies: UnavailableInvalid");
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("NoConnectionPopup"); }));
    EXPECT_EQ(Gm().CurrAppState(), AppState::NoNet);
    EXPECT_FALSE(game.SceneLoaded("LoadingScreen"));
}

TEST(GameManagerTest, RateStateDecidesHasRated) {
    // No saved state and a saved 0 differ: nothing saved means not rated, while 0 and 2 both count
    // as rated and 1 does not.
    const std::pair<std::optional<int>, bool> cases[] = {
        {std::nullopt, false}, {0, true}, {1, false}, {2, true}};
    for (const auto& [state, rated] : cases) {
        BootWorld boot;  // the game manager starts with the next frame
        if (state) game::SaveManager::SaveData(*state, "rateState", false);
        boot.world.Step(2);
        EXPECT_EQ(Gm().HasRated(), rated) << (state ? *state : -1);
    }
}

TEST(GameManagerTest, RatingPopupCooldown) {
    BootWorld boot;
    boot.world.Step(2);
    auto* scenes = game::SceneController::Instance();
    Gm().ShowRatePopup();
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("RatingPopup")) << "the cooldown starts full";
    // Closed first, so that when the next call opens nothing the cause is the cooldown and not a
    // popup that is still up.
    scenes->CloseSceneAsync("RatingPopup");
    boot.world.Step(2);
    Gm().ShowRatePopup();
    boot.world.Step(2);
    EXPECT_FALSE(boot.Loaded("RatingPopup")) << "within the cooldown";
    // The cheat skips the cooldown but not the check for an open popup: the second call comes with
    // no frame in between and gets the warning.
    game::CheatManager::Instance()->ignoreRatingCooldown = true;
    Gm().ShowRatePopup();
    boot.world.ExpectWarning("RatingPopup is already active!");
    Gm().ShowRatePopup();
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("RatingPopup"));
}

TEST(GameManagerTest, ResolveGameEndsTheLevel) {
    BootWorld boot;
    boot.world.Step(2);
    auto* scenes = game::SceneController::Instance();
    std::vector<bool> ends;
    // Declared after ends, so the connection is dropped before the vector that its callback writes
    // to.
    engine::ScopedConnection onEnd =
        Gm().OnGameEnd.Sink().Connect([&](bool won) { ends.push_back(won); });
    scenes->OpenSceneAsync("Level1", false);
    boot.world.Step(2);
    Gm().ResolveGame(true);
    boot.world.Step(2);
    EXPECT_EQ(scenes->CurrScene(), "GameOver");
    EXPECT_FALSE(boot.Loaded("Level1"));
    // A win leaves the death count at 0; the loss below raises it to 1.
    EXPECT_EQ(Gm().CurrDeathCount(), 0);

    game::LevelManager::Instance()->ToggleEndless();
    game::LevelManager::Instance()->GameDoStart();  // a new run: its own result
    // With endless toggled, a loss opens the continue screen over the current scene, so CurrScene
    // stays at GameOver from the first run.
    Gm().ResolveGame(false);
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("Continue"));
    EXPECT_EQ(scenes->CurrScene(), "GameOver") << "the continue screen is a popup";
    EXPECT_EQ(Gm().CurrDeathCount(), 1);
    EXPECT_FALSE(Gm().IsWinResult());
    // Each ResolveGame raises the event once, also for the loss that still offers to continue.
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
}

TEST(GameManagerTest, TheBackKey) {
    BootWorld boot;
    engine::Engine& e = boot.GetEngine();
    // Holds the key for one frame and releases it, so that each call is a new press; the two
    // frames after it let a popup finish opening.
    auto pressBack = [&] {
        e.GetInput().KeyPress(engine::Key::Escape);
        boot.world.Step();
        e.GetInput().KeyRelease(engine::Key::Escape);
        boot.world.Step(2);
    };
    pressBack();
    EXPECT_FALSE(boot.Loaded("ExitPopup")) << "ignored before the first scene has loaded";
    // Set by hand, because the version check in this world keeps waiting and the loading screen
    // does not open.
    Gm().SetGameLoaded(true);
    pressBack();
    EXPECT_TRUE(boot.Loaded("ExitPopup"));
    pressBack();  // open already: nothing, and no warning

    engine::SceneObject* holder = e.Scenes().GetSceneByName("Boot")->CreateObject("Back");
    auto* button = holder->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    // From here the back key goes to the registered button and not to the exit popup.
    Gm().AddBackButton(button);
    // A button that is not interactable gets no click from the key, although it stays registered.
    button->interactable = false;
    pressBack();
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    pressBack();
    EXPECT_EQ(clicks, 1);
    Gm().RemoveBackButton(button);
    // With its one button removed the list is empty, and asking for the last one gives null.
    EXPECT_EQ(Gm().GetLastBackBtn(), nullptr);
}

TEST(GameManagerTest, PlayerSettingsSetTheMixer) {
    BootWorld boot;
    boot.GetEngine().Settings().SetInt("SFX", 0);
    Gm().ApplyPlayerSettings();
    // Both start at 1, which matches neither expected value, so a read that left them untouched
    // would fail the test.
    float sfx = 1, music = 1;
    ASSERT_TRUE(engine::GetAudio().Mixer().GetFloat("sfxVol", sfx));
    ASSERT_TRUE(engine::GetAudio().Mixer().GetFloat("musicVol", music));
    EXPECT_EQ(sfx, -80.0f);
    EXPECT_EQ(music, 0.0f) << "a missing key counts as on";
}

TEST(GameManagerTest, IconsAndMessagePopup) {
    BootWorld boot;
    EXPECT_EQ(Gm().GetIcon("checkIcon").name, "checkIcon");
    boot.world.ExpectError("spinIcon not found in IconDB!");
    // A missing icon logs an error and gives back an invalid sprite, which callers can test with
    // Valid.
    EXPECT_FALSE(Gm().GetIcon("spinIcon").Valid());

    Gm().SetMsgPopup("ERROR", "first", "default");
    boot.world.Step(2);
    boot.world.ExpectWarning("MessagePopup is already active!");
    Gm().SetMsgPopup("Login Success", "second", "checkIcon");
    // The second call cannot open another popup, yet it replaces the header, the text and the
    // icon, so the getters give the latest message.
    EXPECT_EQ(Gm().MsgPopupHeader(), "Login Success");
    EXPECT_EQ(Gm().MsgPopupContent(), "second");
    EXPECT_EQ(Gm().MsgPopupIcon(), "checkIcon");
}

}  // namespace
