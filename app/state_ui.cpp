#include "app/state_ui.h"

#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "platform/android.h"

namespace app {

void DescribeUi(engine::Engine& engine, platform::Json& state) {
    const platform::DesktopAppLauncher* launcher = platform::Android::DesktopLauncher();
    state["launchedApps"] = launcher ? launcher->LaunchedApps() : std::vector<std::string>{};
    state["openedUrls"] = launcher ? launcher->OpenedUrls() : std::vector<std::string>{};
    platform::Json stack = platform::Json::array();
    if (const auto* gm = engine.FindObjectOfType<game::GameManager>()) {
        for (const auto& button : gm->backButtons) {
            if (button) stack.push_back(button->Name());
        }
    }
    state["backStack"] = stack;
    state["highscore"] =
        game::SaveManager::HasFile("highscore")
            ? platform::Json(game::SaveManager::LoadFile<float>("highscore", false))
            : platform::Json();
}

}  // namespace app
