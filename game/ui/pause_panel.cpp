/*
 * Ties a time hold to the object's active state: Open and Close only switch the object, while the
 * enable and disable callbacks take and release the hold, keyed by this component.
 */
#include "game/ui/pause_panel.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace game {

void PausePanel::Register(engine::Registry& r) {
    engine::RegisterComponent<PausePanel>(r, "PausePanel")
        .Method("Open", &PausePanel::Open)
        .Method("Close", &PausePanel::Close);
}

void PausePanel::Open() {
    GetObject().SetActive(true);
}

void PausePanel::Close() {
    GetObject().SetActive(false);
}

void PausePanel::OnEnable() {
    engine::Engine::Current().HoldTime(this);
}

void PausePanel::OnDisable() {
    engine::Engine::Current().ReleaseTime(this);
}

}  // namespace game
