/*
 * Shows or hides the boot visuals by polling the game manager and the scene controller in each
 * update. An open loading screen or a loaded game switches the whole object off; until then the
 * app state decides whether the spinner and title show.
 */
#include "game/core/boot_screen.h"

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"

namespace game {

void BootScreen::Update() {
    SceneController* sceneController = scenes.Get();
    GameManager* gm = gameManager.Get();
    if ((sceneController && sceneController->IsSceneOpen("LoadingScreen")) ||
        (gm && gm->GameLoaded())) {
        GetObject().SetActive(false);  // the loading screen and the screens after it take over
        return;
    }
    // Without a game manager there is no app state to read, so the visuals stay as they are.
    if (!gm) return;
    // This is read anew in each update, so the spinner and title come back if the state returns to
    // Valid.
    const bool starting = gm->CurrAppState() == AppState::Valid;
    if (engine::SceneObject* wheel = spinner.Get()) wheel->SetActive(starting);
    for (const auto& ref : title) {
        if (engine::SceneObject* o = ref.Get(); o && o->ActiveSelf() != starting)
            o->SetActive(starting);
    }
}

void BootScreen::Register(engine::Registry& r) {
    engine::RegisterComponent<BootScreen>(r, "BootScreen")
        .Field("spinner", &BootScreen::spinner)
        .Field("title", &BootScreen::title);
}

}  // namespace game
