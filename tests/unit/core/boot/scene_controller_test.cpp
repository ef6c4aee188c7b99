// Opening, closing and switching scenes; the main-menu interstitial; the shared spinner; the
// boot load behind the loading screen.
#include "game/core/scene_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_manager.h"
#include "game/core/loading_screen.h"
#include "game/gameplay/level_manager.h"
#include "tests/support/shipped_game.h"
#include "tests/unit/core/boot/boot_world.h"

using game::SceneController;
using testing_support::BootWorld;

namespace {

// The second open comes before any step has run, so it meets a scene whose load is still pending.
// It logs the warning and leaves one entry in activeScenes and one loaded copy.
TEST(SceneControllerTest, OpeningAnOpenSceneIsRefused) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    scenes->OpenSceneAsync("Settings", false);
    boot.world.ExpectWarning("Settings is already active!");
    scenes->OpenSceneAsync("Settings", false);
    boot.world.Step(2);
    EXPECT_EQ(scenes->activeScenes, std::vector<std::string>{"Settings"});
    EXPECT_EQ(scenes->CurrScene(), "Settings");
    // Opened scenes load beside the boot scene, which stays loaded but has no entry in
    // activeScenes.
    EXPECT_EQ(boot.GetEngine().Scenes().LoadedSceneNames(),
              (std::vector<std::string>{"Boot", "Settings"}));
}

TEST(SceneControllerTest, SwitchSceneReplacesTheCurrentScene) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    scenes->OpenSceneAsync("Level1", false);
    // The second argument marks a popup. MessagePopup is opened last, yet the switch below
    // replaces Level1, because a popup does not become the current scene.
    scenes->OpenSceneAsync("MessagePopup", true);
    boot.world.Step(2);
    scenes->SwitchScene("GameOver");
    boot.world.Step(2);
    EXPECT_FALSE(boot.Loaded("Level1"));
    EXPECT_TRUE(boot.Loaded("GameOver"));
    EXPECT_TRUE(boot.Loaded("MessagePopup")) << "popups stay";
    EXPECT_EQ(scenes->CurrScene(), "GameOver");
    // Level1 leaves the list and GameOver is appended, so {Level1, MessagePopup} becomes
    // {MessagePopup, GameOver}.
    EXPECT_EQ(scenes->activeScenes, (std::vector<std::string>{"MessagePopup", "GameOver"}));
}

// A close that arrives while the scene is still loading follows the load: the scene goes as
// soon as it is live, and can be opened again at once.
TEST(SceneControllerTest, AClosedSceneStillLoadingGoesOnceLoaded) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    // No step runs between the two calls, so the close meets a load that has not finished.
    scenes->SetLoadSpinnerActive(true);
    scenes->SetLoadSpinnerActive(false);
    // The list drops the name at once, before the scene itself has come and gone. That is what
    // lets the same name be opened again without the "already active" warning.
    EXPECT_TRUE(scenes->activeScenes.empty());
    // These steps give the load time to finish and the unload that follows it time to run.
    boot.world.Step(3);
    EXPECT_FALSE(boot.Loaded("LoadingSpinnerScene"));

    scenes->SetLoadSpinnerActive(true);
    scenes->SetLoadSpinnerActive(false);
    scenes->SetLoadSpinnerActive(true);  // opened again before the first load finished
    boot.world.Step(3);
    // LoadedSceneNames would show a leftover copy from the first open as a second entry, so the
    // exact list proves that one spinner remains.
    EXPECT_EQ(boot.GetEngine().Scenes().LoadedSceneNames(),
              (std::vector<std::string>{"Boot", "LoadingSpinnerScene"}));
    EXPECT_EQ(scenes->activeScenes, std::vector<std::string>{"LoadingSpinnerScene"});
}

TEST(SceneControllerTest, ClosingWhatIsNotOpenChangesNothing) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    scenes->OpenSceneAsync("Settings", true);
    boot.world.Step(2);
    // Neither an empty name nor the name of a scene that was not opened may disturb the one that
    // is open.
    scenes->CloseSceneAsync("");
    scenes->CloseSceneAsync("Level1");
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("Settings"));
    EXPECT_EQ(scenes->activeScenes, std::vector<std::string>{"Settings"});
}

// The boot load holds the main menu back for a second at 100%; a popup opened meanwhile does not
// wait behind it.
TEST(SceneControllerTest, APopupOpensWhileTheBootLoadIsHeldBack) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    scenes->StartLoadingScreen();
    // A few steps bring the boot load under way before the spinner is asked for, so the popup
    // really arrives during the hold.
    boot.world.Step(3);
    scenes->SetLoadSpinnerActive(true);
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("LoadingSpinnerScene"));
    EXPECT_FALSE(boot.Loaded("MainMenu"));
    // The 1.2 seconds outlast the one-second hold, after which the menu goes live.
    boot.world.RunFor(1.2);
    EXPECT_TRUE(boot.Loaded("MainMenu"));
}

// A showing hides only itself: once someone else closed the spinner and put it up again, the
// first showing's hide leaves the new one alone.
TEST(SceneControllerTest, AShowingOfTheSpinnerHidesOnlyItself) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    // ShowLoadSpinner returns a number that stands for this one showing. Zero means the call put
    // nothing up, so a real showing must get a non-zero value.
    const int first = SceneController::ShowLoadSpinner();
    EXPECT_NE(first, 0);
    EXPECT_EQ(SceneController::ShowLoadSpinner(), 0) << "already up: shown once, no warning";
    // This close does not use the number of the first showing, which leaves `first` stale in the
    // hands of its holder.
    scenes->SetLoadSpinnerActive(false);  // someone else's close
    const int second = SceneController::ShowLoadSpinner();
    boot.world.Step(2);
    SceneController::HideLoadSpinner(first);
    // Zero is what a caller holds when the spinner was already up. Hiding it does nothing, so
    // callers can pass back whatever they were given without checking.
    SceneController::HideLoadSpinner(0);
    boot.world.Step(2);
    EXPECT_TRUE(boot.Loaded("LoadingSpinnerScene")) << "the second showing's";
    // Only the number of the current showing takes the spinner down.
    SceneController::HideLoadSpinner(second);
    boot.world.Step(2);
    EXPECT_FALSE(boot.Loaded("LoadingSpinnerScene"));
}

// Opens are not counted: after two SetLoadSpinnerActive(true) calls, a single close removes the
// spinner. Unlike ShowLoadSpinner, which quietly returns 0, the second open here logs a warning.
TEST(SceneControllerTest, TheSpinnerIsShared) {
    BootWorld boot;
    SceneController* scenes = SceneController::Instance();
    scenes->SetLoadSpinnerActive(true);
    boot.world.ExpectWarning("LoadingSpinnerScene is already active!");
    scenes->SetLoadSpinnerActive(true);
    boot.world.Step(2);
    scenes->SetLoadSpinnerActive(false);
    boot.world.Step(2);
    EXPECT_FALSE(boot.Loaded("LoadingSpinnerScene"));
    EXPECT_TRUE(scenes->activeScenes.empty());
}

// The test reads returnsBeforeAd only as zero or non-zero, and its scene sequence always makes
// three returns. A row with another trigger, such as 4, would need a different sequence and other
// expected counts.
struct TriggerCase {
    int trigger;
    int returnsBeforeAd;  // 0: never
};

TEST(SceneControllerTest, EveryNthReturnToTheMainMenuShowsAnInterstitial) {
    for (const TriggerCase c : {TriggerCase{3, 3}, TriggerCase{0, 0}}) {
        // Each case boots its own world, so no return count or running ad carries over. The last
        // argument is a fragment of JSON settings and starts with a comma because it continues an
        // existing object.
        BootWorld boot(testing_support::TimeAnswer("2026-12-23T13:45:07Z"), "",
                       R"(, "mainInterstatialTrigger": )" + std::to_string(c.trigger));
        SceneController* scenes = SceneController::Instance();
        auto* sdk = boot.GetEngine().GetSystem<game::AdServices>()->Simulated();
        boot.world.RunFor(5);                       // the ad services fill their placements
        scenes->OpenSceneAsync("MainMenu", false);  // return 1
        boot.world.Step(2);
        scenes->OpenSceneAsync("Settings", true);
        boot.world.Step(2);
        scenes->CloseSceneAsync("Settings");  // return 2: a popup over the menu closed
        boot.world.Step(2);
        // With trigger 3 the count stands at 2 here, one short of the ad.
        EXPECT_FALSE(sdk->Showing()) << "trigger " << c.trigger;
        scenes->OpenSceneAsync("Settings", true);
        boot.world.Step(2);
        // Opening the popup is not a return; closing it over the menu is. The third return brings
        // the count to the trigger.
        scenes->CloseSceneAsync("Settings");  // return 3
        boot.world.Step();
        if (c.returnsBeforeAd) {
            ASSERT_TRUE(sdk->Showing());
            EXPECT_EQ(sdk->Showing()->placementId, "interstatial");
            // The count starts over when the ad is shown: 1, 2, 3, then back to 0, so the next ad
            // needs three more returns.
            EXPECT_EQ(scenes->mainReturnCount, 0);
        } else {
            // A trigger of 0 turns the feature off: after the same three returns there is no ad
            // and the count is still 0, not 3.
            EXPECT_FALSE(sdk->Showing());
            EXPECT_EQ(scenes->mainReturnCount, 0) << "nothing is counted";
        }
    }
}

TEST(SceneControllerTest, LoadFromGameBootsIntoTheFirstLevel) {
    BootWorld boot(testing_support::TimeAnswer("2026-12-23T13:45:07Z"),
                   R"(, "loadFromGameScene": true)");
    SceneController* scenes = SceneController::Instance();
    scenes->StartLoadingScreen();
    // Two seconds cover the load as well as the second for which 100% is held.
    boot.world.RunFor(2);
    // The setting changes which scene the loading screen loads: Level1 takes the place of the main
    // menu.
    EXPECT_EQ(scenes->sceneToLoad, "Level1");
    EXPECT_EQ(scenes->CurrScene(), "Level1");
    EXPECT_TRUE(boot.Loaded("Level1"));
    // Starting a level moves the counter on, so a boot path that did so twice would leave 1 here.
    EXPECT_EQ(game::LevelManager::Instance()->currLevel, 0) << "the level counter advanced once";
}

TEST(LoadingSpinnerTest, ShowsItsCaptionAndTurns) {
    testing_support::TestWorld world;
    // The spinner finds its image and caption by object path. The caption has no text in the scene
    // data, so the "Loading..." checked below comes from the component.
    world.AddScene(
        "Spin",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Ring", "components": [ { "type": "Image" } ] }, { "name": "Caption", "components": [ { "type": "Text" } ] } ] },
      { "name": "Spinner", "components": [ { "type": "LoadingSpinner", "spinImage": "Canvas/Ring",
        "loadingText": "Canvas/Caption", "spinSpeed": 90 } ] } ] })");
    engine::Scene& scene = world.LoadScene("Spin");
    world.Step(60);
    EXPECT_EQ(scene.Find("Canvas/Caption")->GetComponent<engine::Text>()->text, "Loading...");
    // Sixty steps make one second, so each step turns the ring by 90 / 60 = 1.5 degrees. The
    // tolerance of 2 leaves room for one frame more or less.
    EXPECT_NEAR(scene.Find("Canvas/Ring")->GetTransform().EulerAngles().z, 90.0f, 2.0f)
        << "one second at 90 degrees a second";
}

TEST(RestartGameTest, ReloadsTheBootSceneAsTheOnlyScene) {
    BootWorld boot;
    boot.world.AddScene(
        "Restart",
        R"({ "objects": [ { "name": "Restart", "components": [ { "type": "RestartGame" } ] } ] })");
    boot.world.AddScene(
        "_PersistentScene",
        R"({ "objects": [ { "name": "Fresh", "components": [ { "type": "SceneController" } ] } ] })");
    // This pointer is good only until the restart, which unloads the boot scene together with its
    // controller. Below, Instance() has to be asked again.
    SceneController* before = SceneController::Instance();
    before->OpenSceneAsync("Settings", true);
    before->SwitchScene("Restart");
    // The steps cover two loads in a row: first the switch to Restart, then the reload that its
    // component asks for.
    boot.world.Step(4);
    EXPECT_EQ(boot.GetEngine().Scenes().LoadedSceneNames(),
              std::vector<std::string>{"_PersistentScene"});
    SceneController* after = SceneController::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->activeScenes.empty()) << "a new scene controller with empty state";
}

// The shipped boot, against the backend stand-in: the progress text climbs, shows 100% for a
// second, then the menu goes live, the music starts and the loading screen goes away.
TEST(BootTest, TheLoadingScreenLoadsTheMainMenuBehindIt) {
    testing_support::ShippedGame game;
    std::vector<std::pair<double, float>> progress;
    SceneController* scenes = SceneController::Instance();
    // The lambda holds references to `progress` and `game`. Both are declared before the
    // connection, so the connection is cut before either is destroyed.
    engine::ScopedConnection onProgress = scenes->OnProgress.Sink().Connect(
        [&](float p) { progress.emplace_back(game.world.GetEngine().GetTime().time, p); });
    std::string shownText;
    std::vector<float> barFills;  // the bar as drawn, frame by frame
    // The condition runs once a frame and also does the sampling, since the text and the bar
    // vanish with the loading screen. When it ends, shownText holds the last text that was up.
    ASSERT_TRUE(game.StepUntil([&] {
        if (auto* loader = game.world.GetEngine().FindObjectOfType<game::LoadingScreenController>())
            shownText = loader->loadingProg->text;
        for (const engine::DrawItem& item : engine::BuildDrawList(game.world.GetEngine())) {
            // The scene name is compared as well as the path, so an object at the same path in
            // another scene is not taken for the bar.
            if (item.object && item.object->GetScene()->Name() == "LoadingScreen" &&
                item.object->Path() == "Canvas/Bar/Fill")
                barFills.push_back(item.fillAmount);
        }
        return game.SceneLoaded("MainMenu") && !game.SceneLoaded("LoadingScreen");
    }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(shownText, "Loading: 100%");
    ASSERT_FALSE(barFills.empty()) << "the loading bar is drawn";
    // Equal neighbours pass, because the bar may stand still for some frames, as it does while
    // 100% is held.
    EXPECT_TRUE(std::is_sorted(barFills.begin(), barFills.end()));
    EXPECT_EQ(barFills.back(), 1.0f) << "the bar fills with the text's percentage";
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].second, progress[i - 1].second);
    // Finds the first report of exactly 1.0. The hold is measured from there to the frame in which
    // the loading screen was gone.
    const auto full = std::find_if(progress.begin(), progress.end(),
                                   [](const auto& p) { return p.second == 1.0f; });
    ASSERT_NE(full, progress.end());
    // The small allowance absorbs rounding in the summed frame times.
    EXPECT_GE(game.world.GetEngine().GetTime().time - full->first, 1.0 - 1e-6)
        << "100% stays up a second";
    EXPECT_EQ(scenes->CurrScene(), "MainMenu");
    EXPECT_FALSE(scenes->IsSceneOpen("MainMenu")) << "the boot loads it around the scene list";
    EXPECT_TRUE(game::GameManager::Instance()->GameLoaded());
    auto* recorder = engine::GetAudio().Recorder();
    ASSERT_NE(recorder, nullptr);
    // A count of 1 shows that the music was started, and not started again when the loading screen
    // closed.
    EXPECT_EQ(recorder->PlayCount("BGM"), 1);
}

// While the gate runs, the boot scene shows the title and a spinner, and no progress; once the
// loading screen has opened, the boot scene's own screen is gone.
TEST(BootTest, TheBootSceneShowsTheTitleAndASpinnerDuringTheGate) {
    // The server time is held back for a few seconds of real time, so the gate is still
    // running while the test looks, however slowly a loaded machine steps the frames.
    testing_support::RunningEmulator clock;
    // The delay applies to requests whose path begins with /GetTime, and it lasts 5000 ms.
    clock.SetFault({{"prefix", "/GetTime"}, {"latencyMs", 5000}});
    // Only the address of the time server is redirected to the slowed emulator. `clock` is
    // declared before `game`, so it outlives the game that sends requests to it.
    testing_support::ShippedGame game(
        testing_support::SeedTablesFile(),
        [&](game::BackendSettings& settings) { settings.serverTimeUrl = clock.Get().TimeUrl(); });
    game.world.Step(2);
    // Guards the checks that follow: if the loading screen were already open, they would be
    // looking at the wrong screen.
    ASSERT_FALSE(game.SceneLoaded("LoadingScreen"));
    auto list = engine::BuildDrawList(game.world.GetEngine());
    // The list must match exactly, so a progress text on this screen would fail the test.
    EXPECT_EQ(engine::VisibleTexts(list),
              (std::vector<std::string>{"Gale Run", "Get yellow stuff, dont touch the red stuff"}));
    const engine::DrawItem* spinner = engine::FindDrawItem(list, "BootCanvas/Spinner");
    ASSERT_TRUE(spinner);
    // The angle is copied out because `spinner` points into `list`, and rebuilding the list below
    // leaves that pointer dangling.
    const float angle = spinner->AngleDegrees();
    game.world.Step(10);
    list = engine::BuildDrawList(game.world.GetEngine());
    ASSERT_TRUE(engine::FindDrawItem(list, "BootCanvas/Spinner"));
    EXPECT_NE(engine::FindDrawItem(list, "BootCanvas/Spinner")->AngleDegrees(), angle)
        << "it turns";

    // Steps on until the delayed time answer has arrived and the boot has run through to the menu.
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    list = engine::BuildDrawList(game.world.GetEngine());
    EXPECT_FALSE(engine::FindDrawItem(list, "BootCanvas/Title", engine::DrawItem::Kind::Text));
    EXPECT_FALSE(engine::FindDrawItem(list, "BootCanvas/Spinner"));
}

}  // namespace
