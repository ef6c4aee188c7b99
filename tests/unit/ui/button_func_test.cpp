// The generic button actions, bound in content and tapped as a player would.
#include "game/ui/button_func.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/draw_list.h"
#include "engine/core/scene.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_services.h"
#include "platform/android.h"
#include "tests/support/shipped_game.h"
#include "tests/unit/ui/ui_world.h"

using testing_support::UiWorld;

namespace {

// A button on a "Buttons" scene calling one ButtonFunc action.
engine::Button& AddActionButton(UiWorld& ui, const std::string& call, const std::string& arg = "") {
    // The scene is named after the action, so one test can load several of these side by side.
    const std::string scene = "Buttons" + call;
    // The argument is pasted in as raw JSON, so a string must bring its own quotes: "OpenPopup"
    // with "\"PopupA\"" yields "call": "ButtonFunc.OpenPopup", "arg": "PopupA". An empty argument
    // leaves the "arg" key out altogether.
    ui.boot.world.AddScene(
        scene, R"({ "objects": [ { "name": "B", "components": [ { "type": "ButtonFunc" },
        { "type": "Button", "onClick": [ { "target": "B", "call": "ButtonFunc.)" +
                   call + "\"" + (arg.empty() ? "" : ", \"arg\": " + arg) + R"( } ] } ] } ] })");
    engine::Scene& s = ui.boot.world.LoadScene(scene);
    return *s.Roots().front()->GetComponent<engine::Button>();
}

TEST(ButtonFuncTest, ExitAppRunsTheQuitHooksAndEndsTheRun) {
    UiWorld ui;
    engine::Button& exit = AddActionButton(ui, "ExitApp");
    ASSERT_TRUE(exit.Click());
    ui.boot.world.Step();
    EXPECT_FALSE(ui.GetEngine().IsRunning());
    EXPECT_TRUE(game::GameManager::IsShuttingDown()) << "the managers heard the quit";
}

TEST(ButtonFuncTest, TheDeathInterstitialComesAfterTheTriggerCountOfLosses) {
    UiWorld ui;               // the ad manager's death trigger is 3 here
    ui.boot.world.RunFor(2);  // the ads load
    game::AdManager::Instance()->deathInterstatialTrigger = 3;
    engine::Button& check = AddActionButton(ui, "CheckDeathInterstatial");
    auto* sdk = game::AdServices::Of(ui.GetEngine()).Simulated();
    // Two losses are one short of the trigger: no ad is requested and the count is kept, so the
    // player still needs just one more.
    ui.Gm().SetCurrDeathCount(2);
    check.Click();
    EXPECT_TRUE(sdk->ShowRequests().empty());
    EXPECT_EQ(ui.Gm().CurrDeathCount(), 2);
    ui.Gm().SetCurrDeathCount(3);
    check.Click();
    EXPECT_EQ(sdk->ShowRequests(), std::vector<std::string>{"interstatial"});
    // Showing the ad starts the count over, so a tap right after it would be below the trigger
    // again.
    EXPECT_EQ(ui.Gm().CurrDeathCount(), 0);
}

TEST(ButtonFuncTest, SceneActionsOpenAndCloseThroughTheSceneController) {
    UiWorld ui;
    AddActionButton(ui, "OpenPopup", "\"PopupA\"").Click();
    // Scenes open and close asynchronously, so each result is read only after the world has
    // stepped.
    ui.boot.world.Step(2);
    EXPECT_TRUE(ui.Loaded("PopupA"));
    // A popup does not become the current scene; only the switch below changes that name.
    EXPECT_EQ(ui.Scenes().CurrScene(), "");
    AddActionButton(ui, "SwitchScene", "\"MainMenu\"").Click();
    ui.boot.world.Step(2);
    EXPECT_EQ(ui.Scenes().CurrScene(), "MainMenu");
    AddActionButton(ui, "CloseScene", "\"PopupA\"").Click();
    ui.boot.world.Step(2);
    EXPECT_FALSE(ui.Loaded("PopupA"));
}

TEST(ButtonFuncTest, TheGameStoreButtonOpensThisAppsStoreLink) {
    // The test keeps its own share of the launcher so that it can read the opened links
    // afterwards.
    auto launcher = std::make_shared<platform::DesktopAppLauncher>();
    platform::Android::SetLauncher(launcher);
    UiWorld ui;
    AddActionButton(ui, "OpenGameStore").Click();
    EXPECT_EQ(launcher->OpenedUrls(),
              std::vector<std::string>{"market://details?id=" + platform::Android::PackageName()});
    // The launcher is static state, so it is taken out again before other tests run.
    platform::Android::SetLauncher(nullptr);
}

TEST(ButtonFuncTest, RequestPermissionAsksOnlyWhenNotHeld) {
    UiWorld ui;
    const char* storage = "android.permission.READ_EXTERNAL_STORAGE";
    platform::Android::SetPermission(storage, false);
    // Sets what the simulated player will answer when asked.
    platform::Android::SetPermissionAnswer(false);
    engine::Button& ask = AddActionButton(ui, "RequestPermission");
    ask.Click();
    EXPECT_FALSE(platform::Android::HasPermission(storage)) << "the player said no";
    platform::Android::SetPermissionAnswer(true);
    // The earlier refusal is not final: the permission is still not held, so a second tap asks
    // again and now gets a yes.
    ask.Click();
    EXPECT_TRUE(platform::Android::HasPermission(storage));
}

// The popups as they ship: none of them traps the player.
TEST(ShippedPopupsTest, EveryPopupCanBeLeftByItsButtonsOrTheBackKey) {
    testing_support::ShippedGame game;
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    game::GameManager& gm = *game::GameManager::Instance();
    // The key goes down and up in separate steps, so every call is one full press. The three steps
    // after it give the scene it opens or closes time to do so.
    auto pressBack = [&] {
        game.world.GetEngine().GetInput().KeyPress(engine::Key::Escape);
        game.world.Step();
        game.world.GetEngine().GetInput().KeyRelease(engine::Key::Escape);
        game.world.Step(3);
    };
    gm.SetMsgPopup("ERROR", "Something went wrong", "default");
    game.world.Step(3);
    ASSERT_TRUE(game.SceneLoaded("MessagePopup"));
    pressBack();
    EXPECT_FALSE(game.SceneLoaded("MessagePopup"));

    game::SceneController::Instance()->OpenSceneAsync("RatingPopup", true);
    game.world.Step(3);
    pressBack();
    EXPECT_FALSE(game.SceneLoaded("RatingPopup"));

    // The two popups are gone and the main menu is showing, so this press opens the exit popup;
    // the next one closes it, and the game goes on.
    pressBack();
    ASSERT_TRUE(game.SceneLoaded("ExitPopup"));
    pressBack();
    EXPECT_FALSE(game.SceneLoaded("ExitPopup")) << "back is Stay";
    // Opened once more, this time to leave through its quit button.
    pressBack();
    engine::Scene* exitPopup = game.world.GetEngine().Scenes().GetSceneByName("ExitPopup");
    ASSERT_NE(exitPopup, nullptr);
    engine::SceneObject* quit = exitPopup->Find("Canvas/Panel/QuitButton");
    ASSERT_NE(quit, nullptr);
    quit->GetComponent<engine::Button>()->Click();
    game.world.Step();
    EXPECT_FALSE(game.world.GetEngine().IsRunning());
}

}  // namespace

namespace {

// The wheel's Back button is held back a moment by the banner view; a popup opened in that
// moment stays above it, so the next back press closes the popup, then the wheel.
TEST(ShippedPopupsTest, AHeldBackButtonComesBackUnderAPopupOpenedMeanwhile) {
    testing_support::ShippedGame game;
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    game.world.RunFor(2);
    // One complete press and release, followed by steps for the closing scene.
    auto pressBack = [&] {
        game.world.GetEngine().GetInput().KeyPress(engine::Key::Escape);
        game.world.Step();
        game.world.GetEngine().GetInput().KeyRelease(engine::Key::Escape);
        game.world.Step(3);
    };
    game::SceneController::Instance()->SwitchScene("SpinWheel");
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("SpinWheel"); }));
    game::GameManager::Instance()->SetMsgPopup("Note", "Opened while the Back was held", "default");
    game.world.RunFor(1);  // the message is up, and the wheel's Back is back
    ASSERT_TRUE(game.SceneLoaded("MessagePopup"));
    pressBack();
    EXPECT_FALSE(game.SceneLoaded("MessagePopup")) << "back closes the newer popup first";
    EXPECT_TRUE(game.SceneLoaded("SpinWheel"));
    pressBack();
    // Leaving the wheel may take more frames than a popup does, so this waits for it rather than
    // stepping a fixed number.
    EXPECT_TRUE(game.StepUntil([&] { return !game.SceneLoaded("SpinWheel"); })) << "then the wheel";
    // Had either press found the stack empty, it would have opened the exit popup; its absence
    // shows that both entries were there.
    EXPECT_FALSE(game.SceneLoaded("ExitPopup"));
}

// "Try again" on the no-connection popup restarts the app, and the start-up gate runs again;
// the reference clock then counts from the new server time, not from the first start.
TEST(ShippedPopupsTest, TryAgainRestartsTheBootAndTheGateRunsAgain) {
    testing_support::ShippedGame game;
    // The start-up gate needs the server time, so failing this one request is enough to hold the
    // boot at the no-connection popup.
    game.emulator.SetFault({{"prefix", "/GetTime"}, {"status", 503}, {"body", "down"}});
    game.world.ExpectError("HTTP status 503");
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("NoConnectionPopup"); }));
    // Four times the 30 second limits at the end, so a clock that carried this wait over would
    // clearly miss them.
    game.world.RunFor(120);  // two minutes on the popup
    // Nothing behind the popup shows cut off at its panel's edge: what is drawn there is
    // wholly on the panel or wholly off it.
    const engine::DrawList drawn = engine::BuildDrawList(game.world.GetEngine());
    const engine::DrawItem* panel = engine::FindDrawItem(drawn, "Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    const engine::ScreenRect onPanel = panel->Bounds();
    for (const engine::DrawItem& item : drawn) {
        // Only text from other scenes matters here: the popup's own text belongs on the panel, and
        // items without an object have no scene to ask.
        if (item.kind != engine::DrawItem::Kind::Text || !item.object ||
            item.object->GetScene()->Name() == "NoConnectionPopup")
            continue;
        const engine::ScreenRect box = item.Bounds();
        // A box passes if it misses the panel or if its overlap is the box itself. With a panel
        // starting at x 200, text from 210 to 300 passes, while text from 100 to 300 overlaps only
        // from 200 on and fails.
        EXPECT_TRUE(!box.Overlaps(onPanel) || onPanel.Intersect(box) == box)
            << item.text << " peeks out at the panel's edge";
    }
    // Naming the prefix without a status lifts the failure, so the next request gets a real
    // answer.
    game.emulator.SetFault({{"prefix", "/GetTime"}});  // the connection is back
    engine::Scene* popup = game.world.GetEngine().Scenes().GetSceneByName("NoConnectionPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->Find("Canvas/Panel/NoConnectDisplay/ReconnectButton")
                    ->GetComponent<engine::Button>()
                    ->Click());
    ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
    EXPECT_FALSE(game.SceneLoaded("NoConnectionPopup"));
    // Fetched after the restart, so the checks below look at the manager that is current now.
    const game::GameManager& gm = *game::GameManager::Instance();
    EXPECT_EQ(gm.CurrAppState(), game::AppState::Valid);
    EXPECT_LT(gm.CurrTime().SecondsSince(gm.ServerTimeStart()), 30.0)
        << "the time on the popup is not added to the new server time";
    // The check above compares the clock with its own start; this one compares it with real time,
    // so a wrong starting point would show as well.
    EXPECT_LT(std::abs(gm.CurrTime().SecondsSince(platform::DateTime::NowUtc())), 30.0);
}

}  // namespace
