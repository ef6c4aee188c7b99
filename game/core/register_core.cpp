/*
 * Passes one registry to each core type's own Register function, which adds that type under the
 * name content uses for it; a type left out of this list is not registered by this call.
 */
#include "game/core/register_core.h"

#include "game/core/audio_manager.h"
#include "game/core/boot_screen.h"
#include "game/core/cheat_manager.h"
#include "game/core/game_manager.h"
#include "game/core/loading_screen.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/base_data.h"

namespace game {

void RegisterCoreTypes(engine::Registry& r) {
    IconData::Register(r);
    AppVersionData::Register(r);
    SaveManager::Register(r);
    GameManager::Register(r);
    CheatManager::Register(r);
    SceneController::Register(r);
    LoadingScreenController::Register(r);
    LoadingSpinner::Register(r);
    RestartGame::Register(r);
    BootScreen::Register(r);
    AudioFile::Register(r);
    AudioObject::Register(r);
    AudioManager::Register(r);
}

}  // namespace game
