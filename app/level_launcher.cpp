/*
 * Holds a level chosen at startup until the game can take it, then starts it once through the
 * level manager. LateFrame checks every frame, so the scene controller, game manager and level
 * manager may appear in any order.
 */
#include "app/level_launcher.h"

#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/utilities.h"
#include "game/gameplay/level_manager.h"

namespace app {
namespace {

constexpr const char* kEndless = "endless";
constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kLevelTable = "levels";  // the table the boot scene's level manager holds

}  // namespace

bool LevelLauncher::IsKnownLevel(engine::Engine& engine, const std::string& level) {
    if (level == kEndless) return true;
    const auto* table = engine.Content().GetAsset<game::LevelDatabase>(kLevelTable);
    return table && table->GetFile(level) != nullptr;
}

void LevelLauncher::LateFrame(engine::Engine& engine) {
    if (started_) return;
    auto* scenes = engine.FindObjectOfType<game::SceneController>();
    auto* gm = engine.FindObjectOfType<game::GameManager>();
    auto* levels = engine.FindObjectOfType<game::LevelManager>();
    if (!scenes || !gm || !levels || !gm->GameLoaded() || scenes->CurrScene() != kMainMenu ||
        !engine.Scenes().IsLoaded(kMainMenu))
        return;
    // Set before the launch, so a later return to the main menu does not start the level again.
    started_ = true;
    engine::Log::Info("Starting level {0} from the command line", level_);
    if (level_ == kEndless) {
        // The guard keeps a manager already in endless mode from being toggled out of it.
        if (!levels->IsEndless()) levels->ToggleEndless();
    } else {
        levels->SetCurrLevel(game::Utilities::StringToInt(level_));
    }
    levels->RetryLevel();
}

}  // namespace app
