#include "app/state_ui.h"

#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/gameplay/continue_display.h"
#include "game/gameplay/game_over_display.h"
#include "platform/android.h"

namespace app {
namespace {

// An unset label reads as an empty string, so callers can pass any reference unchecked.
std::string TextOf(const engine::Ref<engine::Text>& label) {
    const engine::Text* text = label.Get();
    return text ? text->text : "";
}

// What the end screen on view shows, as the player reads it; null when none is open.
platform::Json EndScreen(engine::Engine& engine) {
    // The continue screen is looked for first, so it wins if both screens are found.
    if (const auto* c = engine.FindObjectOfType<game::ContinueDisplay>()) {
        int stars = 0;
        // Each set and active star adds 1: with three entries, two active and one inactive, the
        // count is 2.
        for (const auto& star : c->stars) stars += star && star->ActiveSelf();
        return {{"screen", "Continue"},
                {"panel", c->timedOut ? "gameOver" : "continue"},
                {"countdown", TextOf(c->continueTimerText)},
                {"score", TextOf(c->currScoreText)},
                {"best", TextOf(c->bestScoreText)},
                {"bestHeader", TextOf(c->headerBestScoreText)},
                {"stars", stars}};
    }
    if (const auto* g = engine.FindObjectOfType<game::GameOverDisplay>()) {
        // The label is reported only while its button is active, so an empty nextLevel can mean
        // that the button is hidden or missing.
        const engine::SceneObject* next = g->nextLevelBtn.Get();
        return {{"screen", "GameOver"},
                {"result", TextOf(g->resultText)},
                {"retry", TextOf(g->retryText)},
                {"nextLevel", next && next->ActiveSelf() ? TextOf(g->nextLevelText) : ""}};
    }
    return nullptr;
}

}  // namespace

void DescribeUi(engine::Engine& engine, platform::Json& state) {
    const platform::DesktopAppLauncher* launcher = platform::Android::DesktopLauncher();
    state["launchedApps"] = launcher ? launcher->LaunchedApps() : std::vector<std::string>{};
    state["openedUrls"] = launcher ? launcher->OpenedUrls() : std::vector<std::string>{};
    platform::Json stack = platform::Json::array();
    if (const auto* gm = engine.FindObjectOfType<game::GameManager>()) {
        for (const auto& button : gm->backButtons.Buttons()) {
            if (button) stack.push_back(button->Name());
        }
    }
    state["backStack"] = stack;
    state["endScreen"] = EndScreen(engine);
    state["highscore"] =
        game::SaveManager::HasFile("highscore")
            ? platform::Json(game::SaveManager::LoadFile<float>("highscore", false))
            : platform::Json();
}

}  // namespace app
