/*
 * Polls the scene controller and game manager on each update, hiding the boot object or matching
 * the spinner to the gate's state.
 */
#include "game/core/boot_screen.h"

#include "engine/reflect.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"

namespace game {

void BootScreen::Update() {
    SceneController* sceneController = scenes.Get();
    GameManager* gm = gameManager.Get();
    // Either sign is enough: a loaded game hides this object even when the loading screen is not
    // open.
    if ((sceneController && sceneController->IsSceneOpen("LoadingScreen")) ||
        (gm && gm->GameLoaded())) {
        GetObject().SetActive(false);  // the loading screen and the screens after it take over
        return;
    }
    if (engine::SceneObject* wheel = spinner.Get(); wheel && gm)
        wheel->SetActive(gm->CurrAppState() == AppState::Valid);
}

void BootScreen::Register(engine::Registry& r) {
    engine::RegisterComponent<BootScreen>(r, "BootScreen").Field("spinner", &BootScreen::spinner);
}

}  // namespace game
