#include "game/ui/add_as_back_button.h"

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"

namespace game {

void AddAsBackButton::Register(engine::Registry& r) {
    engine::RegisterComponent<AddAsBackButton>(r, "AddAsBackButton");
}

void AddAsBackButton::OnEnable() {
    backBtn = GetComponent<engine::Button>();
    if (!backBtn) {
        engine::Log::Error("No back button at {0}", Name());
        return;
    }
    if (GameManager* gm = GameManager::Instance()) {
        gm->AddBackButton(backBtn.Get());
        registered_ = true;
    }
}

void AddAsBackButton::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    if (GameManager::IsShuttingDown()) return;
    // Its own entry, not the top one: a popup may close under a newer one.
    if (GameManager* gm = GameManager::Instance()) gm->RemoveBackButton(backBtn.Get());
}

}  // namespace game
